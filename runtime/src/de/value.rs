//! Deserializers over a single plain value, for handing a key, an index or a
//! name that is already in hand to a `Deserialize` impl.
//!
//! Each one answers every hint with the one visitor call its value maps to;
//! the string forms also read as a unit variant of that name.

use super::{
    DeserializeSeed, Deserializer, EnumAccess, Error, IntoDeserializer, Unexpected, VariantAccess,
    Visitor,
};
use core::marker::PhantomData;

macro_rules! scalar_deserializer {
    ($($(#[$doc:meta])* $name:ident($ty:ty) => $visit:ident;)*) => {$(
        $(#[$doc])*
        pub struct $name<E> {
            value: $ty,
            error: PhantomData<E>,
        }

        impl<E> $name<E> {
            /// Wraps `value`.
            pub fn new(value: $ty) -> Self {
                $name { value, error: PhantomData }
            }
        }

        impl<E> Clone for $name<E> {
            fn clone(&self) -> Self {
                *self
            }
        }

        impl<E> Copy for $name<E> {}

        impl<'de, E: Error> Deserializer<'de> for $name<E> {
            type Error = E;
            fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
                visitor.$visit(self.value)
            }
        }

        impl<'de, E: Error> IntoDeserializer<'de, E> for $ty {
            type Deserializer = $name<E>;
            fn into_deserializer(self) -> $name<E> {
                $name::new(self)
            }
        }
    )*};
}

scalar_deserializer! {
    /// Hands a `bool` to `visit_bool`.
    BoolDeserializer(bool) => visit_bool;
    /// Hands an `i8` to `visit_i8`.
    I8Deserializer(i8) => visit_i8;
    /// Hands an `i16` to `visit_i16`.
    I16Deserializer(i16) => visit_i16;
    /// Hands an `i32` to `visit_i32`.
    I32Deserializer(i32) => visit_i32;
    /// Hands an `i64` to `visit_i64`.
    I64Deserializer(i64) => visit_i64;
    /// Hands a `u8` to `visit_u8`.
    U8Deserializer(u8) => visit_u8;
    /// Hands a `u16` to `visit_u16`.
    U16Deserializer(u16) => visit_u16;
    /// Hands a `u32` to `visit_u32`.
    U32Deserializer(u32) => visit_u32;
    /// Hands a `u64` to `visit_u64`.
    U64Deserializer(u64) => visit_u64;
    /// Hands an `f32` to `visit_f32`.
    F32Deserializer(f32) => visit_f32;
    /// Hands an `f64` to `visit_f64`.
    F64Deserializer(f64) => visit_f64;
    /// Hands a `char` to `visit_char`.
    CharDeserializer(char) => visit_char;
}

/// Calls `visit_unit`.
pub struct UnitDeserializer<E> {
    error: PhantomData<E>,
}

impl<E> UnitDeserializer<E> {
    /// The unit value.
    pub fn new() -> Self {
        UnitDeserializer { error: PhantomData }
    }
}

impl<E> Default for UnitDeserializer<E> {
    fn default() -> Self {
        Self::new()
    }
}

impl<'de, E: Error> Deserializer<'de> for UnitDeserializer<E> {
    type Error = E;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_none()
    }
}

impl<'de, E: Error> IntoDeserializer<'de, E> for () {
    type Deserializer = UnitDeserializer<E>;
    fn into_deserializer(self) -> UnitDeserializer<E> {
        UnitDeserializer::new()
    }
}

/// The content side of a variant read from a bare name: only a unit variant.
pub struct UnitOnly<E> {
    error: PhantomData<E>,
}

impl<'de, E: Error> VariantAccess<'de> for UnitOnly<E> {
    type Error = E;
    fn unit_variant(self) -> Result<(), E> {
        Ok(())
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, _: T) -> Result<T::Value, E> {
        Err(E::invalid_type(Unexpected::UnitVariant, &"newtype variant"))
    }
    fn tuple_variant<V: Visitor<'de>>(self, _: usize, _: V) -> Result<V::Value, E> {
        Err(E::invalid_type(Unexpected::UnitVariant, &"tuple variant"))
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _: &'static [&'static str],
        _: V,
    ) -> Result<V::Value, E> {
        Err(E::invalid_type(Unexpected::UnitVariant, &"struct variant"))
    }
}

/// The `Deserializer` and `EnumAccess` impls of a text or bytes deserializer:
/// `deserialize_any` runs `$visit` on the value, and an enum reads the value
/// as the name of a unit variant.
macro_rules! unit_variant_text {
    ([$($gen:tt)*] $ty:ty, |$v:ident, $visitor:ident| $visit:expr) => {
        impl<'de, $($gen)*> Deserializer<'de> for $ty
        where
            E: Error,
        {
            type Error = E;
            fn deserialize_any<V: Visitor<'de>>(self, $visitor: V) -> Result<V::Value, E> {
                let $v = self.value;
                $visit
            }
            fn deserialize_enum<V: Visitor<'de>>(
                self,
                _: &'static str,
                _: &'static [&'static str],
                visitor: V,
            ) -> Result<V::Value, E> {
                visitor.visit_enum(self)
            }
        }

        impl<'de, $($gen)*> EnumAccess<'de> for $ty
        where
            E: Error,
        {
            type Error = E;
            type Variant = UnitOnly<E>;
            fn variant_seed<T: DeserializeSeed<'de>>(
                self,
                seed: T,
            ) -> Result<(T::Value, UnitOnly<E>), E> {
                Ok((seed.deserialize(self)?, UnitOnly { error: PhantomData }))
            }
        }
    };
}

macro_rules! text_deserializer {
    ($($(#[$doc:meta])* $name:ident<$lt:lifetime>($ty:ty) => |$v:ident, $visitor:ident| $visit:expr;)*) => {$(
        $(#[$doc])*
        pub struct $name<$lt, E> {
            value: $ty,
            error: PhantomData<E>,
        }

        impl<$lt, E> $name<$lt, E> {
            /// Wraps `value`.
            pub fn new(value: $ty) -> Self {
                $name { value, error: PhantomData }
            }
        }

        impl<$lt, E> Clone for $name<$lt, E> {
            fn clone(&self) -> Self {
                *self
            }
        }

        impl<$lt, E> Copy for $name<$lt, E> {}

        unit_variant_text!([$lt, E] $name<$lt, E>, |$v, $visitor| $visit);
    )*};
}

text_deserializer! {
    /// Hands a string that lives only for the call to `visit_str`.
    StrDeserializer<'a>(&'a str) => |v, visitor| visitor.visit_str(v);
    /// Hands bytes that live only for the call to `visit_bytes`.
    BytesDeserializer<'a>(&'a [u8]) => |v, visitor| visitor.visit_bytes(v);
}

/// Hands a string borrowed for `'de` to `visit_borrowed_str`.
pub struct BorrowedStrDeserializer<'de, E> {
    value: &'de str,
    error: PhantomData<E>,
}

/// Hands bytes borrowed for `'de` to `visit_borrowed_bytes`.
pub struct BorrowedBytesDeserializer<'de, E> {
    value: &'de [u8],
    error: PhantomData<E>,
}

/// Hands an owned string to `visit_string`.
pub struct StringDeserializer<E> {
    value: String,
    error: PhantomData<E>,
}

/// Hands an owned byte string to `visit_byte_buf`.
pub struct ByteBufDeserializer<E> {
    value: Vec<u8>,
    error: PhantomData<E>,
}

macro_rules! owned_text {
    ($($name:ident<$($lt:lifetime)?>($ty:ty) => $visit:ident;)*) => {$(
        impl<$($lt,)? E> $name<$($lt,)? E> {
            /// Wraps `value`.
            pub fn new(value: $ty) -> Self {
                $name { value, error: PhantomData }
            }
        }

        unit_variant_text!([E] $name<$($lt,)? E>, |v, visitor| visitor.$visit(v));
    )*};
}

owned_text! {
    BorrowedStrDeserializer<'de>(&'de str) => visit_borrowed_str;
    BorrowedBytesDeserializer<'de>(&'de [u8]) => visit_borrowed_bytes;
    StringDeserializer<>(String) => visit_string;
    ByteBufDeserializer<>(Vec<u8>) => visit_byte_buf;
}

impl<'a, E: Error> IntoDeserializer<'_, E> for &'a str {
    type Deserializer = StrDeserializer<'a, E>;
    fn into_deserializer(self) -> StrDeserializer<'a, E> {
        StrDeserializer::new(self)
    }
}

impl<'a, E: Error> IntoDeserializer<'_, E> for &'a [u8] {
    type Deserializer = BytesDeserializer<'a, E>;
    fn into_deserializer(self) -> BytesDeserializer<'a, E> {
        BytesDeserializer::new(self)
    }
}

impl<E: Error> IntoDeserializer<'_, E> for String {
    type Deserializer = StringDeserializer<E>;
    fn into_deserializer(self) -> StringDeserializer<E> {
        StringDeserializer::new(self)
    }
}

impl<E: Error> IntoDeserializer<'_, E> for Vec<u8> {
    type Deserializer = ByteBufDeserializer<E>;
    fn into_deserializer(self) -> ByteBufDeserializer<E> {
        ByteBufDeserializer::new(self)
    }
}
