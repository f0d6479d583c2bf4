//! Deserialize-side helpers that only generated code names.

mod content;
mod flatten;
mod identifier;
mod shared;
mod tagged;

pub(crate) use self::content::buffer;
pub use self::content::{Content, ContentDeserializer, ContentRefDeserializer};
pub use self::flatten::FlatMapDeserializer;
pub use self::identifier::{Borrowed, IdentifierDeserializer};
pub use self::tagged::{
    AdjacentlyTaggedEnumVariantSeed, InternallyTaggedUnitVisitor, TagContentOtherField,
    TagContentOtherFieldVisitor, TagOrContentField, TagOrContentFieldVisitor, TaggedContentVisitor,
    UntaggedUnitVisitor,
};

use crate::de::{Deserialize, Deserializer, Error, Unexpected, Visitor};
use core::fmt;
use core::marker::PhantomData;
use std::borrow::Cow;

/// The value of a field absent from the input: `None` for an optional
/// field, the error `missing_field` for any other.
pub fn missing_field<'de, V, E>(field: &'static str) -> Result<V, E>
where
    V: Deserialize<'de>,
    E: Error,
{
    V::deserialize(MissingFieldDeserializer(field, PhantomData))
}

struct MissingFieldDeserializer<E>(&'static str, PhantomData<E>);

impl<'de, E: Error> Deserializer<'de> for MissingFieldDeserializer<E> {
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(self, _: V) -> Result<V::Value, E> {
        Err(E::missing_field(self.0))
    }
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_none()
    }
}

/// Reads a `Cow<str>` field marked `borrow`: borrowed when the input lends
/// the string for `'de`, owned otherwise.
pub fn borrow_cow_str<'de: 'a, 'a, D, R>(deserializer: D) -> Result<R, D::Error>
where
    D: Deserializer<'de>,
    R: From<Cow<'a, str>>,
{
    struct CowStrVisitor;

    impl<'a> Visitor<'a> for CowStrVisitor {
        type Value = Cow<'a, str>;
        fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
            formatter.write_str("a string")
        }
        fn visit_borrowed_str<E: Error>(self, v: &'a str) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v))
        }
        fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.to_owned()))
        }
        fn visit_string<E: Error>(self, v: String) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v))
        }
        fn visit_borrowed_bytes<E: Error>(self, v: &'a [u8]) -> Result<Self::Value, E> {
            core::str::from_utf8(v)
                .map(Cow::Borrowed)
                .map_err(|_| E::invalid_value(Unexpected::Bytes(v), &self))
        }
        fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
            core::str::from_utf8(v)
                .map(|s| Cow::Owned(s.to_owned()))
                .map_err(|_| E::invalid_value(Unexpected::Bytes(v), &self))
        }
        fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Self::Value, E> {
            String::from_utf8(v)
                .map(Cow::Owned)
                .map_err(|e| E::invalid_value(Unexpected::Bytes(e.as_bytes()), &self))
        }
    }

    deserializer.deserialize_str(CowStrVisitor).map(From::from)
}

/// Reads a `Cow<[u8]>` field marked `borrow`, like [`borrow_cow_str`].
pub fn borrow_cow_bytes<'de: 'a, 'a, D, R>(deserializer: D) -> Result<R, D::Error>
where
    D: Deserializer<'de>,
    R: From<Cow<'a, [u8]>>,
{
    struct CowBytesVisitor;

    impl<'a> Visitor<'a> for CowBytesVisitor {
        type Value = Cow<'a, [u8]>;
        fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
            formatter.write_str("a byte array")
        }
        fn visit_borrowed_bytes<E: Error>(self, v: &'a [u8]) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v))
        }
        fn visit_borrowed_str<E: Error>(self, v: &'a str) -> Result<Self::Value, E> {
            Ok(Cow::Borrowed(v.as_bytes()))
        }
        fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.to_vec()))
        }
        fn visit_byte_buf<E: Error>(self, v: Vec<u8>) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v))
        }
        fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.as_bytes().to_vec()))
        }
        fn visit_string<E: Error>(self, v: String) -> Result<Self::Value, E> {
            Ok(Cow::Owned(v.into_bytes()))
        }
    }

    deserializer
        .deserialize_bytes(CowBytesVisitor)
        .map(From::from)
}

/// A remote getter's result as the field's own value: a getter may return
/// the field's type or a reference to it, which is cloned. The two impls
/// cannot overlap, since `T` never unifies with `&T`.
pub trait Owned<T> {
    fn owned(self) -> T;
}

impl<T> Owned<T> for T {
    #[inline]
    fn owned(self) -> T {
        self
    }
}

impl<T: Clone> Owned<T> for &T {
    #[inline]
    fn owned(self) -> T {
        self.clone()
    }
}
