//! The serialization half of the data model.
//!
//! A type describes itself to a [`Serializer`] by calling exactly one of its
//! methods; compound values (sequences, maps, structs, variants) open a state
//! with one call, feed it their parts and close it with `end`.

use core::fmt::{Debug, Display};

mod impls;
mod impossible;

pub use self::impossible::Impossible;

/// A value that can describe itself to any [`Serializer`].
pub trait Serialize {
    /// Serializes `self` through `serializer`.
    fn serialize<S>(&self, serializer: S) -> Result<S::Ok, S::Error>
    where
        S: Serializer;
}

/// The error type of a [`Serializer`].
pub trait Error: Sized + Debug + Display {
    /// Builds an error from a message; used by `Serialize` impls for failures
    /// that are theirs rather than the format's.
    fn custom<T: Display>(msg: T) -> Self;
}

/// A data format that can serialize any value of the data model.
///
/// Every method consumes the serializer: one serializer writes one value.
pub trait Serializer: Sized {
    /// The result of a successful serialization.
    type Ok;
    /// The error of a failed serialization.
    type Error: Error;
    /// State returned by [`Serializer::serialize_seq`].
    type SerializeSeq: SerializeSeq<Ok = Self::Ok, Error = Self::Error>;
    /// State returned by [`Serializer::serialize_tuple`].
    type SerializeTuple: SerializeTuple<Ok = Self::Ok, Error = Self::Error>;
    /// State returned by [`Serializer::serialize_tuple_struct`].
    type SerializeTupleStruct: SerializeTupleStruct<Ok = Self::Ok, Error = Self::Error>;
    /// State returned by [`Serializer::serialize_tuple_variant`].
    type SerializeTupleVariant: SerializeTupleVariant<Ok = Self::Ok, Error = Self::Error>;
    /// State returned by [`Serializer::serialize_map`].
    type SerializeMap: SerializeMap<Ok = Self::Ok, Error = Self::Error>;
    /// State returned by [`Serializer::serialize_struct`].
    type SerializeStruct: SerializeStruct<Ok = Self::Ok, Error = Self::Error>;
    /// State returned by [`Serializer::serialize_struct_variant`].
    type SerializeStructVariant: SerializeStructVariant<Ok = Self::Ok, Error = Self::Error>;

    /// Writes a `bool`.
    fn serialize_bool(self, v: bool) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i8`.
    fn serialize_i8(self, v: i8) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i16`.
    fn serialize_i16(self, v: i16) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i32`.
    fn serialize_i32(self, v: i32) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i64`.
    fn serialize_i64(self, v: i64) -> Result<Self::Ok, Self::Error>;
    /// Writes an `i128`.
    fn serialize_i128(self, v: i128) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u8`.
    fn serialize_u8(self, v: u8) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u16`.
    fn serialize_u16(self, v: u16) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u32`.
    fn serialize_u32(self, v: u32) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u64`.
    fn serialize_u64(self, v: u64) -> Result<Self::Ok, Self::Error>;
    /// Writes a `u128`.
    fn serialize_u128(self, v: u128) -> Result<Self::Ok, Self::Error>;
    /// Writes an `f32`.
    fn serialize_f32(self, v: f32) -> Result<Self::Ok, Self::Error>;
    /// Writes an `f64`.
    fn serialize_f64(self, v: f64) -> Result<Self::Ok, Self::Error>;
    /// Writes a `char`.
    fn serialize_char(self, v: char) -> Result<Self::Ok, Self::Error>;
    /// Writes a string.
    fn serialize_str(self, v: &str) -> Result<Self::Ok, Self::Error>;
    /// Writes a byte string.
    fn serialize_bytes(self, v: &[u8]) -> Result<Self::Ok, Self::Error>;
    /// Writes an absent optional value.
    fn serialize_none(self) -> Result<Self::Ok, Self::Error>;
    /// Writes a present optional value.
    fn serialize_some<T>(self, value: &T) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes `()`.
    fn serialize_unit(self) -> Result<Self::Ok, Self::Error>;
    /// Writes a struct without fields, such as `struct Unit;`.
    fn serialize_unit_struct(self, name: &'static str) -> Result<Self::Ok, Self::Error>;
    /// Writes a variant without fields, such as `E::A`.
    fn serialize_unit_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
    ) -> Result<Self::Ok, Self::Error>;
    /// Writes a struct with one unnamed field, such as `struct Id(u64);`.
    fn serialize_newtype_struct<T>(
        self,
        name: &'static str,
        value: &T,
    ) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes a variant with one unnamed field, such as `E::B(u8)`.
    fn serialize_newtype_variant<T>(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Serialize;
    /// Opens a sequence; `len` is the element count when it is known up front.
    fn serialize_seq(self, len: Option<usize>) -> Result<Self::SerializeSeq, Self::Error>;
    /// Opens a tuple of exactly `len` elements.
    fn serialize_tuple(self, len: usize) -> Result<Self::SerializeTuple, Self::Error>;
    /// Opens a tuple struct of `len` written fields.
    fn serialize_tuple_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleStruct, Self::Error>;
    /// Opens a tuple variant of `len` written fields.
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleVariant, Self::Error>;
    /// Opens a map; `len` is the entry count when it is known up front.
    fn serialize_map(self, len: Option<usize>) -> Result<Self::SerializeMap, Self::Error>;
    /// Opens a struct of `len` written fields (skipped fields not counted).
    fn serialize_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStruct, Self::Error>;
    /// Opens a struct variant of `len` written fields.
    fn serialize_struct_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStructVariant, Self::Error>;

    /// Writes every item of `iter` as one sequence.
    fn collect_seq<I>(self, iter: I) -> Result<Self::Ok, Self::Error>
    where
        I: IntoIterator,
        I::Item: Serialize,
    {
        let iter = iter.into_iter();
        let mut seq = self.serialize_seq(exact_len(iter.size_hint()))?;
        for item in iter {
            seq.serialize_element(&item)?;
        }
        seq.end()
    }

    /// Writes every pair of `iter` as one map.
    fn collect_map<K, V, I>(self, iter: I) -> Result<Self::Ok, Self::Error>
    where
        K: Serialize,
        V: Serialize,
        I: IntoIterator<Item = (K, V)>,
    {
        let iter = iter.into_iter();
        let mut map = self.serialize_map(exact_len(iter.size_hint()))?;
        for (key, value) in iter {
            map.serialize_entry(&key, &value)?;
        }
        map.end()
    }

    /// Writes the `Display` form of `value` as a string.
    fn collect_str<T>(self, value: &T) -> Result<Self::Ok, Self::Error>
    where
        T: ?Sized + Display,
    {
        self.serialize_str(&value.to_string())
    }
}

/// The length an iterator promises, if it promises one exactly.
fn exact_len((lower, upper): (usize, Option<usize>)) -> Option<usize> {
    match upper {
        Some(upper) if upper == lower => Some(upper),
        _ => None,
    }
}

/// State of a sequence opened by [`Serializer::serialize_seq`].
pub trait SerializeSeq {
    /// Must equal the serializer's `Ok`.
    type Ok;
    /// Must equal the serializer's `Error`.
    type Error: Error;
    /// Writes the next element.
    fn serialize_element<T>(&mut self, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Closes the sequence.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// State of a tuple opened by [`Serializer::serialize_tuple`].
pub trait SerializeTuple {
    /// Must equal the serializer's `Ok`.
    type Ok;
    /// Must equal the serializer's `Error`.
    type Error: Error;
    /// Writes the next element.
    fn serialize_element<T>(&mut self, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Closes the tuple.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// State of a tuple struct opened by [`Serializer::serialize_tuple_struct`].
pub trait SerializeTupleStruct {
    /// Must equal the serializer's `Ok`.
    type Ok;
    /// Must equal the serializer's `Error`.
    type Error: Error;
    /// Writes the next field.
    fn serialize_field<T>(&mut self, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Closes the tuple struct.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// State of a tuple variant opened by [`Serializer::serialize_tuple_variant`].
pub trait SerializeTupleVariant {
    /// Must equal the serializer's `Ok`.
    type Ok;
    /// Must equal the serializer's `Error`.
    type Error: Error;
    /// Writes the next field.
    fn serialize_field<T>(&mut self, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Closes the tuple variant.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// State of a map opened by [`Serializer::serialize_map`].
///
/// Entries are written either whole with `serialize_entry` or as a key
/// followed by its value.
pub trait SerializeMap {
    /// Must equal the serializer's `Ok`.
    type Ok;
    /// Must equal the serializer's `Error`.
    type Error: Error;
    /// Writes the key of the next entry.
    fn serialize_key<T>(&mut self, key: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes the value for the key written last.
    fn serialize_value<T>(&mut self, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Writes one whole entry.
    fn serialize_entry<K, V>(&mut self, key: &K, value: &V) -> Result<(), Self::Error>
    where
        K: ?Sized + Serialize,
        V: ?Sized + Serialize,
    {
        self.serialize_key(key)?;
        self.serialize_value(value)
    }
    /// Closes the map.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// State of a struct opened by [`Serializer::serialize_struct`].
pub trait SerializeStruct {
    /// Must equal the serializer's `Ok`.
    type Ok;
    /// Must equal the serializer's `Error`.
    type Error: Error;
    /// Writes one field.
    fn serialize_field<T>(&mut self, key: &'static str, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Tells the format that the field `key` was left out; formats that
    /// write fixed layouts can use it to write a placeholder. Derived impls
    /// call it for a field that its `skip_serializing_if` leaves out at run
    /// time, never for fields marked `skip` or `skip_serializing`.
    fn skip_field(&mut self, key: &'static str) -> Result<(), Self::Error> {
        let _ = key;
        Ok(())
    }
    /// Closes the struct.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}

/// State of a struct variant opened by [`Serializer::serialize_struct_variant`].
pub trait SerializeStructVariant {
    /// Must equal the serializer's `Ok`.
    type Ok;
    /// Must equal the serializer's `Error`.
    type Error: Error;
    /// Writes one field.
    fn serialize_field<T>(&mut self, key: &'static str, value: &T) -> Result<(), Self::Error>
    where
        T: ?Sized + Serialize;
    /// Tells the format that the field `key` was left out; derived impls call
    /// it as [`SerializeStruct::skip_field`] says.
    fn skip_field(&mut self, key: &'static str) -> Result<(), Self::Error> {
        let _ = key;
        Ok(())
    }
    /// Closes the struct variant.
    fn end(self) -> Result<Self::Ok, Self::Error>;
}
