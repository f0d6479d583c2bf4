//! The deserialization half of the data model.
//!
//! A [`Deserializer`] drives a [`Visitor`]: the type being built says what it
//! expects (`deserialize_struct`, `deserialize_str`, …) and the format calls
//! back the visitor method that matches what the input holds. Formats that
//! know the type of every value (self-describing ones) only need to provide
//! [`Deserializer::deserialize_any`]; every typed hint forwards to it.

use core::fmt::{self, Debug, Display};
use core::marker::PhantomData;

mod ignored_any;
mod impls;
pub mod value;

pub use self::ignored_any::IgnoredAny;

/// A value that can be built from any [`Deserializer`].
///
/// An impl asks the deserializer for the shape it expects (one
/// `deserialize_*` call with a [`Visitor`]) and builds itself in the
/// visitor. `'de` is the lifetime of the input: an impl may keep `&'de str`
/// and `&'de [u8]` that the deserializer lends through
/// `visit_borrowed_str` and `visit_borrowed_bytes`, and must copy anything
/// handed to it for a shorter time.
pub trait Deserialize<'de>: Sized {
    /// Builds a value from `deserializer`.
    fn deserialize<D>(deserializer: D) -> Result<Self, D::Error>
    where
        D: Deserializer<'de>;
}

/// A value that can be deserialized without borrowing from the input.
pub trait DeserializeOwned: for<'de> Deserialize<'de> {}

impl<T> DeserializeOwned for T where T: for<'de> Deserialize<'de> {}

/// Stateful deserialization: `Deserialize` with a value that carries context.
///
/// Access traits take seeds so that a reader can pass state (a tag name,
/// an already-read identifier) into the value it reads next.
/// `PhantomData<T>` is the seed of a plain `T: Deserialize`.
pub trait DeserializeSeed<'de>: Sized {
    /// The value produced.
    type Value;
    /// Builds the value from `deserializer`.
    fn deserialize<D>(self, deserializer: D) -> Result<Self::Value, D::Error>
    where
        D: Deserializer<'de>;
}

impl<'de, T: Deserialize<'de>> DeserializeSeed<'de> for PhantomData<T> {
    type Value = T;
    #[inline]
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<T, D::Error> {
        T::deserialize(deserializer)
    }
}

/// The error type of a [`Deserializer`].
///
/// Only `custom` is required; the other constructors give each kind of
/// mistake its own wording, built on `custom`, and a format may override
/// them to keep the kind. Visitors and impls create errors through this
/// trait without knowing the format; the format may attach where in the
/// input the error arose as it passes back out.
pub trait Error: Sized + Debug + Display {
    /// Builds an error from a message.
    fn custom<T: Display>(msg: T) -> Self;

    /// The input held a value of the wrong type.
    fn invalid_type(unexp: Unexpected<'_>, exp: &dyn Expected) -> Self {
        Self::custom(format_args!("invalid type: {}, expected {}", unexp, exp))
    }

    /// The input held a value of the right type but an unacceptable value.
    fn invalid_value(unexp: Unexpected<'_>, exp: &dyn Expected) -> Self {
        Self::custom(format_args!("invalid value: {}, expected {}", unexp, exp))
    }

    /// A sequence or map held the wrong number of elements.
    fn invalid_length(len: usize, exp: &dyn Expected) -> Self {
        Self::custom(format_args!("invalid length {}, expected {}", len, exp))
    }

    /// An enum variant name matched none of `expected`.
    fn unknown_variant(variant: &str, expected: &'static [&'static str]) -> Self {
        Self::custom(format_args!(
            "unknown variant `{}`, {}",
            variant,
            OneOf {
                names: expected,
                none: "there are no variants"
            }
        ))
    }

    /// A struct field name matched none of `expected`.
    fn unknown_field(field: &str, expected: &'static [&'static str]) -> Self {
        Self::custom(format_args!(
            "unknown field `{}`, {}",
            field,
            OneOf {
                names: expected,
                none: "there are no fields"
            }
        ))
    }

    /// A required struct field was absent.
    fn missing_field(field: &'static str) -> Self {
        Self::custom(format_args!("missing field `{}`", field))
    }

    /// A struct field appeared twice.
    fn duplicate_field(field: &'static str) -> Self {
        Self::custom(format_args!("duplicate field `{}`", field))
    }
}

/// What a visitor expected, for error messages ("expected struct Point").
pub trait Expected {
    /// Writes the expectation.
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result;
}

impl<'de, T: Visitor<'de>> Expected for T {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        self.expecting(formatter)
    }
}

impl Expected for &str {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str(self)
    }
}

impl Display for dyn Expected + '_ {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        Expected::fmt(self, formatter)
    }
}

struct OneOf {
    names: &'static [&'static str],
    none: &'static str,
}

impl Display for OneOf {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self.names {
            [] => formatter.write_str(self.none),
            [only] => write!(formatter, "expected `{}`", only),
            [first, second] => write!(formatter, "expected `{}` or `{}`", first, second),
            names => {
                formatter.write_str("expected one of ")?;
                for (i, name) in names.iter().enumerate() {
                    if i > 0 {
                        formatter.write_str(", ")?;
                    }
                    write!(formatter, "`{}`", name)?;
                }
                Ok(())
            }
        }
    }
}

/// The kind of value an input held where something else was expected.
#[derive(Clone, Copy, Debug, PartialEq)]
pub enum Unexpected<'a> {
    /// A boolean.
    Bool(bool),
    /// An unsigned integer.
    Unsigned(u64),
    /// A signed integer.
    Signed(i64),
    /// A floating-point number.
    Float(f64),
    /// A character.
    Char(char),
    /// A string.
    Str(&'a str),
    /// A byte string.
    Bytes(&'a [u8]),
    /// `()`.
    Unit,
    /// An optional value.
    Option,
    /// A newtype struct.
    NewtypeStruct,
    /// A sequence.
    Seq,
    /// A map.
    Map,
    /// An enum.
    Enum,
    /// A unit variant.
    UnitVariant,
    /// A newtype variant.
    NewtypeVariant,
    /// A tuple variant.
    TupleVariant,
    /// A struct variant.
    StructVariant,
    /// Anything else, described by the text.
    Other(&'a str),
}

impl Display for Unexpected<'_> {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        match *self {
            Unexpected::Bool(v) => write!(formatter, "boolean `{}`", v),
            Unexpected::Unsigned(v) => write!(formatter, "integer `{}`", v),
            Unexpected::Signed(v) => write!(formatter, "integer `{}`", v),
            Unexpected::Float(v) => write!(formatter, "floating point `{:?}`", v),
            Unexpected::Char(v) => write!(formatter, "character `{}`", v),
            Unexpected::Str(v) => write!(formatter, "string {:?}", v),
            Unexpected::Bytes(_) => formatter.write_str("byte array"),
            Unexpected::Unit => formatter.write_str("unit value"),
            Unexpected::Option => formatter.write_str("Option value"),
            Unexpected::NewtypeStruct => formatter.write_str("newtype struct"),
            Unexpected::Seq => formatter.write_str("sequence"),
            Unexpected::Map => formatter.write_str("map"),
            Unexpected::Enum => formatter.write_str("enum"),
            Unexpected::UnitVariant => formatter.write_str("unit variant"),
            Unexpected::NewtypeVariant => formatter.write_str("newtype variant"),
            Unexpected::TupleVariant => formatter.write_str("tuple variant"),
            Unexpected::StructVariant => formatter.write_str("struct variant"),
            Unexpected::Other(v) => formatter.write_str(v),
        }
    }
}

macro_rules! forward_to_any {
    ($($(#[$doc:meta])* $method:ident($($arg:ident: $ty:ty),*);)*) => {$(
        $(#[$doc])*
        fn $method<V: Visitor<'de>>(self, $($arg: $ty,)* visitor: V) -> Result<V::Value, Self::Error> {
            $(let _ = $arg;)*
            self.deserialize_any(visitor)
        }
    )*};
}

/// A data format that can deserialize any value of the data model.
///
/// Contract: each `deserialize_*` method reads exactly one value and makes
/// exactly one call on the visitor (or none, returning an error); the
/// visitor's answer, or its error, is returned unchanged. The method names
/// a hint of what the caller expects. A self-describing format may ignore
/// the hint and call the visitor method matching what the input holds (the
/// visitor rejects what it cannot take); a format that does not describe
/// its values must follow the hint. The hints mean:
///
/// - `deserialize_option`: call `visit_none` or `visit_some`;
/// - `deserialize_newtype_struct`: call `visit_newtype_struct` with a
///   deserializer of the content (or, lacking a wrapper in the input, with
///   `self`);
/// - `deserialize_enum`: call `visit_enum` when the input holds a variant;
/// - `deserialize_identifier`: a struct field or enum variant name is
///   expected; call `visit_str`/`visit_borrowed_str`, `visit_bytes` or
///   `visit_u64` (an index);
/// - `deserialize_ignored_any`: the value will be discarded; the format may
///   skip it without visiting it in detail.
///
/// Every typed hint forwards to `deserialize_any` unless the format
/// overrides it. Input the format lends for `'de` should be handed over with
/// the `visit_borrowed_*` methods, so that borrowing types can keep it.
/// A format must bound how deep it lets input nest.
pub trait Deserializer<'de>: Sized {
    /// The error of a failed deserialization.
    type Error: Error;

    /// Calls the visitor method that matches whatever the input holds next.
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Self::Error>;

    forward_to_any! {
        /// Hint: a `bool` is expected.
        deserialize_bool();
        /// Hint: an `i8` is expected.
        deserialize_i8();
        /// Hint: an `i16` is expected.
        deserialize_i16();
        /// Hint: an `i32` is expected.
        deserialize_i32();
        /// Hint: an `i64` is expected.
        deserialize_i64();
        /// Hint: an `i128` is expected.
        deserialize_i128();
        /// Hint: a `u8` is expected.
        deserialize_u8();
        /// Hint: a `u16` is expected.
        deserialize_u16();
        /// Hint: a `u32` is expected.
        deserialize_u32();
        /// Hint: a `u64` is expected.
        deserialize_u64();
        /// Hint: a `u128` is expected.
        deserialize_u128();
        /// Hint: an `f32` is expected.
        deserialize_f32();
        /// Hint: an `f64` is expected.
        deserialize_f64();
        /// Hint: a `char` is expected.
        deserialize_char();
        /// Hint: a string is expected; borrowing is welcome.
        deserialize_str();
        /// Hint: an owned string is expected.
        deserialize_string();
        /// Hint: a byte string is expected; borrowing is welcome.
        deserialize_bytes();
        /// Hint: an owned byte string is expected.
        deserialize_byte_buf();
        /// Hint: an optional value is expected (`visit_none` or `visit_some`).
        deserialize_option();
        /// Hint: `()` is expected.
        deserialize_unit();
        /// Hint: the unit struct `name` is expected.
        deserialize_unit_struct(name: &'static str);
        /// Hint: the newtype struct `name` is expected.
        deserialize_newtype_struct(name: &'static str);
        /// Hint: a sequence is expected.
        deserialize_seq();
        /// Hint: a tuple of `len` elements is expected.
        deserialize_tuple(len: usize);
        /// Hint: the tuple struct `name` of `len` fields is expected.
        deserialize_tuple_struct(name: &'static str, len: usize);
        /// Hint: a map is expected.
        deserialize_map();
        /// Hint: the struct `name` with `fields` is expected.
        deserialize_struct(name: &'static str, fields: &'static [&'static str]);
        /// Hint: the enum `name` with `variants` is expected.
        deserialize_enum(name: &'static str, variants: &'static [&'static str]);
        /// Hint: a field or variant name (or index) is expected.
        deserialize_identifier();
        /// Hint: the value will be thrown away.
        deserialize_ignored_any();
    }

    /// Whether the format is meant to be read by people; types with a
    /// compact and a readable form pick by it.
    fn is_human_readable(&self) -> bool {
        true
    }

    /// Buffers the value for a type that must look at it before it knows
    /// how to read it. A deserializer over content that is already
    /// buffered hands that over instead of letting it be copied again,
    /// which at every level of nesting would copy all it holds.
    #[doc(hidden)]
    fn __private_deserialize_content(
        self,
    ) -> Result<crate::__private::de::Content<'de>, Self::Error> {
        crate::__private::de::buffer(self)
    }
}

/// Turns a plain value into a [`Deserializer`] that hands it to a visitor,
/// with `E` as the error type.
pub trait IntoDeserializer<'de, E: Error> {
    /// The deserializer produced.
    type Deserializer: Deserializer<'de, Error = E>;
    /// Wraps `self`.
    fn into_deserializer(self) -> Self::Deserializer;
}

macro_rules! visit_widen {
    ($($(#[$doc:meta])* $method:ident($ty:ty) => $target:ident($wide:ty);)*) => {$(
        $(#[$doc])*
        fn $method<E>(self, v: $ty) -> Result<Self::Value, E>
        where
            E: Error,
        {
            self.$target(<$wide>::from(v))
        }
    )*};
}

/// Receives the value a [`Deserializer`] found in the input.
///
/// A visitor implements the methods for the kinds of value it accepts.
/// Every method but `expecting` has a default: the narrower integers
/// forward to `visit_i64`/`visit_u64` (`visit_f32` to `visit_f64`, 128-bit
/// integers to the 64-bit methods when they fit); borrowed and owned
/// strings and bytes forward to the transient `visit_str`/`visit_bytes`
/// (so accepting `visit_str` accepts every string, and overriding
/// `visit_borrowed_str` lets a visitor keep what the input lends);
/// `visit_char` forwards to `visit_str`; everything else rejects the value
/// with [`Error::invalid_type`], naming `expecting`.
pub trait Visitor<'de>: Sized {
    /// The value produced.
    type Value;

    /// Describes what this visitor accepts ("struct Point").
    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result;

    /// The input held a `bool`.
    fn visit_bool<E>(self, v: bool) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Bool(v), &self))
    }

    visit_widen! {
        /// The input held an `i8`.
        visit_i8(i8) => visit_i64(i64);
        /// The input held an `i16`.
        visit_i16(i16) => visit_i64(i64);
        /// The input held an `i32`.
        visit_i32(i32) => visit_i64(i64);
        /// The input held a `u8`.
        visit_u8(u8) => visit_u64(u64);
        /// The input held a `u16`.
        visit_u16(u16) => visit_u64(u64);
        /// The input held a `u32`.
        visit_u32(u32) => visit_u64(u64);
        /// The input held an `f32`.
        visit_f32(f32) => visit_f64(f64);
    }

    /// The input held an `i64`.
    fn visit_i64<E>(self, v: i64) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Signed(v), &self))
    }

    /// The input held an `i128`.
    fn visit_i128<E>(self, v: i128) -> Result<Self::Value, E>
    where
        E: Error,
    {
        match i64::try_from(v) {
            Ok(v) => self.visit_i64(v),
            Err(_) => Err(E::invalid_type(Unexpected::Other("i128"), &self)),
        }
    }

    /// The input held a `u64`.
    fn visit_u64<E>(self, v: u64) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Unsigned(v), &self))
    }

    /// The input held a `u128`.
    fn visit_u128<E>(self, v: u128) -> Result<Self::Value, E>
    where
        E: Error,
    {
        match u64::try_from(v) {
            Ok(v) => self.visit_u64(v),
            Err(_) => Err(E::invalid_type(Unexpected::Other("u128"), &self)),
        }
    }

    /// The input held an `f64`.
    fn visit_f64<E>(self, v: f64) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Float(v), &self))
    }

    /// The input held a `char`; forwards its text to `visit_str`.
    fn visit_char<E>(self, v: char) -> Result<Self::Value, E>
    where
        E: Error,
    {
        self.visit_str(v.encode_utf8(&mut [0u8; 4]))
    }

    /// The input held a string that lives only as long as this call.
    fn visit_str<E>(self, v: &str) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Str(v), &self))
    }

    /// The input held a string borrowed for `'de`; defaults to `visit_str`.
    fn visit_borrowed_str<E>(self, v: &'de str) -> Result<Self::Value, E>
    where
        E: Error,
    {
        self.visit_str(v)
    }

    /// The input held an owned string; defaults to `visit_str`.
    fn visit_string<E>(self, v: String) -> Result<Self::Value, E>
    where
        E: Error,
    {
        self.visit_str(&v)
    }

    /// The input held bytes that live only as long as this call.
    fn visit_bytes<E>(self, v: &[u8]) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Bytes(v), &self))
    }

    /// The input held bytes borrowed for `'de`; defaults to `visit_bytes`.
    fn visit_borrowed_bytes<E>(self, v: &'de [u8]) -> Result<Self::Value, E>
    where
        E: Error,
    {
        self.visit_bytes(v)
    }

    /// The input held an owned byte string.
    fn visit_byte_buf<E>(self, v: Vec<u8>) -> Result<Self::Value, E>
    where
        E: Error,
    {
        self.visit_bytes(&v)
    }

    /// The input held an absent optional value.
    fn visit_none<E>(self) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Option, &self))
    }

    /// The input held a present optional value, to be read from `deserializer`.
    fn visit_some<D>(self, deserializer: D) -> Result<Self::Value, D::Error>
    where
        D: Deserializer<'de>,
    {
        let _ = deserializer;
        Err(D::Error::invalid_type(Unexpected::Option, &self))
    }

    /// The input held `()`.
    fn visit_unit<E>(self) -> Result<Self::Value, E>
    where
        E: Error,
    {
        Err(E::invalid_type(Unexpected::Unit, &self))
    }

    /// The input held a newtype struct, whose content `deserializer` reads.
    fn visit_newtype_struct<D>(self, deserializer: D) -> Result<Self::Value, D::Error>
    where
        D: Deserializer<'de>,
    {
        let _ = deserializer;
        Err(D::Error::invalid_type(Unexpected::NewtypeStruct, &self))
    }

    /// The input held a sequence.
    fn visit_seq<A>(self, seq: A) -> Result<Self::Value, A::Error>
    where
        A: SeqAccess<'de>,
    {
        let _ = seq;
        Err(A::Error::invalid_type(Unexpected::Seq, &self))
    }

    /// The input held a map.
    fn visit_map<A>(self, map: A) -> Result<Self::Value, A::Error>
    where
        A: MapAccess<'de>,
    {
        let _ = map;
        Err(A::Error::invalid_type(Unexpected::Map, &self))
    }

    /// The input held an enum variant.
    fn visit_enum<A>(self, data: A) -> Result<Self::Value, A::Error>
    where
        A: EnumAccess<'de>,
    {
        let _ = data;
        Err(A::Error::invalid_type(Unexpected::Enum, &self))
    }

    /// A value that may or may not be in the input, with nothing marking
    /// which (a flattened `Option`): `Option`'s visitor tries to read the
    /// value and hands itself back if it cannot, so the caller can undo the
    /// attempt and call `visit_none`; every other visitor hands itself back
    /// at once.
    #[doc(hidden)]
    fn __private_visit_untagged_option<D>(self, deserializer: D) -> Result<Self::Value, Self>
    where
        D: Deserializer<'de>,
    {
        let _ = deserializer;
        Err(self)
    }
}

/// The elements of a sequence, handed to [`Visitor::visit_seq`].
///
/// Contract: `next_element_seed` reads the next element, or returns `None`
/// once the sequence is exhausted (and keeps returning `None`). A visitor
/// may stop before the end; the format then decides whether the unread
/// elements are an error (the test format says so with `invalid_length`).
pub trait SeqAccess<'de> {
    /// The error of the underlying deserializer.
    type Error: Error;

    /// Reads the next element with `seed`, or `None` at the end.
    fn next_element_seed<T>(&mut self, seed: T) -> Result<Option<T::Value>, Self::Error>
    where
        T: DeserializeSeed<'de>;

    /// Reads the next element, or `None` at the end.
    fn next_element<T>(&mut self) -> Result<Option<T>, Self::Error>
    where
        T: Deserialize<'de>,
    {
        self.next_element_seed(PhantomData)
    }

    /// The number of elements left, if known.
    fn size_hint(&self) -> Option<usize> {
        None
    }
}

impl<'de, A: ?Sized + SeqAccess<'de>> SeqAccess<'de> for &mut A {
    type Error = A::Error;
    fn next_element_seed<T>(&mut self, seed: T) -> Result<Option<T::Value>, Self::Error>
    where
        T: DeserializeSeed<'de>,
    {
        (**self).next_element_seed(seed)
    }
    fn size_hint(&self) -> Option<usize> {
        (**self).size_hint()
    }
}

/// The entries of a map, handed to [`Visitor::visit_map`].
///
/// Contract: entries come in input order. After every key that is `Some`,
/// the caller reads that key's value exactly once (`next_value_seed`, or
/// `next_value::<IgnoredAny>` to skip it) before asking for the next key;
/// an implementation returns an error, never panics, when this is broken.
pub trait MapAccess<'de> {
    /// The error of the underlying deserializer.
    type Error: Error;

    /// Reads the next key with `seed`, or `None` at the end.
    fn next_key_seed<K>(&mut self, seed: K) -> Result<Option<K::Value>, Self::Error>
    where
        K: DeserializeSeed<'de>;

    /// Reads the value of the key read last with `seed`.
    fn next_value_seed<V>(&mut self, seed: V) -> Result<V::Value, Self::Error>
    where
        V: DeserializeSeed<'de>;

    /// Reads the next key, or `None` at the end.
    fn next_key<K>(&mut self) -> Result<Option<K>, Self::Error>
    where
        K: Deserialize<'de>,
    {
        self.next_key_seed(PhantomData)
    }

    /// Reads the value of the key read last.
    fn next_value<V>(&mut self) -> Result<V, Self::Error>
    where
        V: Deserialize<'de>,
    {
        self.next_value_seed(PhantomData)
    }

    /// Reads the next key and its value with two seeds, or `None` at the end.
    fn next_entry_seed<K, V>(
        &mut self,
        key: K,
        value: V,
    ) -> Result<Option<(K::Value, V::Value)>, Self::Error>
    where
        K: DeserializeSeed<'de>,
        V: DeserializeSeed<'de>,
    {
        match self.next_key_seed(key)? {
            Some(key) => Ok(Some((key, self.next_value_seed(value)?))),
            None => Ok(None),
        }
    }

    /// Reads the next key and its value, or `None` at the end.
    fn next_entry<K, V>(&mut self) -> Result<Option<(K, V)>, Self::Error>
    where
        K: Deserialize<'de>,
        V: Deserialize<'de>,
    {
        self.next_entry_seed(PhantomData, PhantomData)
    }

    /// The number of entries left, if known.
    fn size_hint(&self) -> Option<usize> {
        None
    }
}

impl<'de, A: ?Sized + MapAccess<'de>> MapAccess<'de> for &mut A {
    type Error = A::Error;
    fn next_key_seed<K>(&mut self, seed: K) -> Result<Option<K::Value>, Self::Error>
    where
        K: DeserializeSeed<'de>,
    {
        (**self).next_key_seed(seed)
    }
    fn next_value_seed<V>(&mut self, seed: V) -> Result<V::Value, Self::Error>
    where
        V: DeserializeSeed<'de>,
    {
        (**self).next_value_seed(seed)
    }
    fn size_hint(&self) -> Option<usize> {
        (**self).size_hint()
    }
}

/// An enum value, handed to [`Visitor::visit_enum`]: first the variant's
/// identifier, then its content through [`VariantAccess`].
///
/// Contract: `variant_seed` reads the identifier with a seed that goes
/// through `deserialize_identifier` (so it sees a name or an index), then
/// returns the access to the variant's content.
pub trait EnumAccess<'de>: Sized {
    /// The error of the underlying deserializer.
    type Error: Error;
    /// Reads the variant's content.
    type Variant: VariantAccess<'de, Error = Self::Error>;

    /// Reads the variant identifier with `seed`.
    fn variant_seed<V>(self, seed: V) -> Result<(V::Value, Self::Variant), Self::Error>
    where
        V: DeserializeSeed<'de>;

    /// Reads the variant identifier.
    fn variant<V>(self) -> Result<(V, Self::Variant), Self::Error>
    where
        V: Deserialize<'de>,
    {
        self.variant_seed(PhantomData)
    }
}

/// The content of an enum variant, in the form the variant's style needs.
///
/// Contract: the caller calls exactly one method, the one of the variant's
/// style; the implementation fails with `invalid_type` when the input holds
/// content of another style (a unit variant's reader given a tuple, say).
pub trait VariantAccess<'de>: Sized {
    /// The error of the underlying deserializer.
    type Error: Error;

    /// The variant has no content.
    fn unit_variant(self) -> Result<(), Self::Error>;

    /// The variant holds one value, read with `seed`.
    fn newtype_variant_seed<T>(self, seed: T) -> Result<T::Value, Self::Error>
    where
        T: DeserializeSeed<'de>;

    /// The variant holds one value.
    fn newtype_variant<T>(self) -> Result<T, Self::Error>
    where
        T: Deserialize<'de>,
    {
        self.newtype_variant_seed(PhantomData)
    }

    /// The variant holds `len` unnamed fields, handed to `visitor` as a sequence.
    fn tuple_variant<V>(self, len: usize, visitor: V) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;

    /// The variant holds named `fields`, handed to `visitor` as a map or sequence.
    fn struct_variant<V>(
        self,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Self::Error>
    where
        V: Visitor<'de>;
}
