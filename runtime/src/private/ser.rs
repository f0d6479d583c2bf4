//! Serialize-side helpers named by generated code.

use super::content::{to_content, Content};
use crate::ser::{
    Error, Impossible, Serialize, SerializeMap, SerializeStruct, SerializeStructVariant,
    SerializeTupleVariant, Serializer,
};
use crate::size_hint::cautious;
use core::fmt::{self, Display};

/// Returns its argument; generated code calls it to pin a remote field's
/// type, so a getter that returns anything else fails to compile.
#[inline]
pub fn constrain<T: ?Sized>(t: &T) -> &T {
    t
}

/// The message for a variant of a non-exhaustive remote enum that the
/// derive did not know about. Prints a fixed text, so `T` needs no bounds.
pub struct CannotSerializeVariant<T>(pub T);

impl<T> Display for CannotSerializeVariant<T> {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str("cannot serialize an unknown variant of a non_exhaustive remote enum")
    }
}

/// The tag of an adjacently tagged enum: written as the unit variant it names.
#[derive(Clone, Copy, Debug)]
pub struct AdjacentlyTaggedEnumVariant {
    /// The enum's serialize name.
    pub enum_name: &'static str,
    /// The variant's position in the enum.
    pub variant_index: u32,
    /// The variant's serialize name.
    pub variant_name: &'static str,
}

impl Serialize for AdjacentlyTaggedEnumVariant {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_unit_variant(self.enum_name, self.variant_index, self.variant_name)
    }
}

/// What a value turned out to be, for errors about values that cannot be
/// flattened or tagged.
#[derive(Clone, Copy)]
enum Kind {
    Bool,
    Integer,
    Float,
    Char,
    String,
    Bytes,
    Option,
    Sequence,
    Tuple,
    TupleStruct,
}

impl Display for Kind {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str(match self {
            Kind::Bool => "a boolean",
            Kind::Integer => "an integer",
            Kind::Float => "a float",
            Kind::Char => "a char",
            Kind::String => "a string",
            Kind::Bytes => "a byte array",
            Kind::Option => "an Option",
            Kind::Sequence => "a sequence",
            Kind::Tuple => "a tuple",
            Kind::TupleStruct => "a tuple struct",
        })
    }
}

// Serializer methods that every value of one `Kind` reaches, all answered
// with the same rejection.
macro_rules! reject_scalars {
    ($reject:ident) => {
        fn serialize_bool(self, _: bool) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Bool))
        }
        fn serialize_i8(self, _: i8) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_i16(self, _: i16) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_i32(self, _: i32) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_i64(self, _: i64) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_i128(self, _: i128) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_u8(self, _: u8) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_u16(self, _: u16) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_u32(self, _: u32) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_u64(self, _: u64) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_u128(self, _: u128) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Integer))
        }
        fn serialize_f32(self, _: f32) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Float))
        }
        fn serialize_f64(self, _: f64) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Float))
        }
        fn serialize_char(self, _: char) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Char))
        }
        fn serialize_str(self, _: &str) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::String))
        }
        fn serialize_bytes(self, _: &[u8]) -> Result<Self::Ok, Self::Error> {
            Err(self.$reject(Kind::Bytes))
        }
        fn serialize_seq(self, _: Option<usize>) -> Result<Self::SerializeSeq, Self::Error> {
            Err(self.$reject(Kind::Sequence))
        }
        fn serialize_tuple(self, _: usize) -> Result<Self::SerializeTuple, Self::Error> {
            Err(self.$reject(Kind::Tuple))
        }
        fn serialize_tuple_struct(
            self,
            _: &'static str,
            _: usize,
        ) -> Result<Self::SerializeTupleStruct, Self::Error> {
            Err(self.$reject(Kind::TupleStruct))
        }
    };
}

/// Writes a flattened field's entries into the map of the struct around it.
///
/// Structs and maps give their fields or entries; an externally tagged enum
/// variant gives its one `variant: content` entry; unit values and `None`
/// give nothing; `Some` and newtype structs give what they hold. Anything
/// else cannot become map entries and is an error.
pub struct FlatMapSerializer<'a, M: 'a>(pub &'a mut M);

impl<'a, M: SerializeMap + 'a> FlatMapSerializer<'a, M> {
    fn cannot_flatten(&self, kind: Kind) -> M::Error {
        M::Error::custom(format_args!(
            "can only flatten structs and maps (got {})",
            kind
        ))
    }
}

impl<'a, M: SerializeMap + 'a> Serializer for FlatMapSerializer<'a, M> {
    type Ok = ();
    type Error = M::Error;
    type SerializeSeq = Impossible<(), M::Error>;
    type SerializeTuple = Impossible<(), M::Error>;
    type SerializeTupleStruct = Impossible<(), M::Error>;
    type SerializeTupleVariant = TupleVariantEntry<FlatMapSerializeMap<'a, M>>;
    type SerializeMap = FlatMapSerializeMap<'a, M>;
    type SerializeStruct = FlatMapSerializeStruct<'a, M>;
    type SerializeStructVariant = StructVariantEntry<FlatMapSerializeMap<'a, M>>;

    reject_scalars!(cannot_flatten);

    fn serialize_none(self) -> Result<(), M::Error> {
        Ok(())
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<(), M::Error> {
        value.serialize(self)
    }
    fn serialize_unit(self) -> Result<(), M::Error> {
        Ok(())
    }
    fn serialize_unit_struct(self, _: &'static str) -> Result<(), M::Error> {
        Ok(())
    }
    fn serialize_unit_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
    ) -> Result<(), M::Error> {
        self.0.serialize_entry(variant, &())
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        value.serialize(self)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        self.0.serialize_entry(variant, value)
    }
    fn serialize_tuple_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleVariant, M::Error> {
        TupleVariantEntry::open(FlatMapSerializeMap(self.0), variant, len)
    }
    fn serialize_map(self, _: Option<usize>) -> Result<Self::SerializeMap, M::Error> {
        Ok(FlatMapSerializeMap(self.0))
    }
    fn serialize_struct(
        self,
        _: &'static str,
        _: usize,
    ) -> Result<Self::SerializeStruct, M::Error> {
        Ok(FlatMapSerializeStruct(self.0))
    }
    fn serialize_struct_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStructVariant, M::Error> {
        StructVariantEntry::open(FlatMapSerializeMap(self.0), variant, len)
    }
}

/// A flattened map: its entries go straight into the outer map, which stays
/// open when this one ends.
pub struct FlatMapSerializeMap<'a, M: 'a>(&'a mut M);

impl<'a, M: SerializeMap + 'a> SerializeMap for FlatMapSerializeMap<'a, M> {
    type Ok = ();
    type Error = M::Error;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), M::Error> {
        self.0.serialize_key(key)
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), M::Error> {
        self.0.serialize_value(value)
    }
    fn serialize_entry<K, V>(&mut self, key: &K, value: &V) -> Result<(), M::Error>
    where
        K: ?Sized + Serialize,
        V: ?Sized + Serialize,
    {
        self.0.serialize_entry(key, value)
    }
    fn end(self) -> Result<(), M::Error> {
        Ok(())
    }
}

/// A flattened struct: each field becomes an entry of the outer map.
pub struct FlatMapSerializeStruct<'a, M: 'a>(&'a mut M);

impl<'a, M: SerializeMap + 'a> SerializeStruct for FlatMapSerializeStruct<'a, M> {
    type Ok = ();
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        self.0.serialize_entry(key, value)
    }
    fn end(self) -> Result<(), M::Error> {
        Ok(())
    }
}

/// A tuple variant written as the entry `variant: (fields…)` of a map whose
/// key is already written; the fields are buffered until the variant ends.
pub struct TupleVariantEntry<M> {
    map: M,
    fields: Vec<Content>,
}

impl<M: SerializeMap> TupleVariantEntry<M> {
    fn open(mut map: M, variant: &'static str, len: usize) -> Result<Self, M::Error> {
        map.serialize_key(variant)?;
        Ok(TupleVariantEntry {
            map,
            fields: Vec::with_capacity(cautious::<Content>(Some(len))),
        })
    }
}

impl<M: SerializeMap> SerializeTupleVariant for TupleVariantEntry<M> {
    type Ok = M::Ok;
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), M::Error> {
        self.fields.push(to_content(value)?);
        Ok(())
    }
    fn end(mut self) -> Result<M::Ok, M::Error> {
        self.map.serialize_value(&Content::Tuple(self.fields))?;
        self.map.end()
    }
}

/// A struct variant written as the entry `variant: {fields…}` of a map whose
/// key is already written; the content is a struct named after the variant.
pub struct StructVariantEntry<M> {
    map: M,
    variant: &'static str,
    fields: Vec<(&'static str, Content)>,
}

impl<M: SerializeMap> StructVariantEntry<M> {
    fn open(mut map: M, variant: &'static str, len: usize) -> Result<Self, M::Error> {
        map.serialize_key(variant)?;
        Ok(StructVariantEntry {
            map,
            variant,
            fields: Vec::with_capacity(cautious::<(&'static str, Content)>(Some(len))),
        })
    }
}

impl<M: SerializeMap> SerializeStructVariant for StructVariantEntry<M> {
    type Ok = M::Ok;
    type Error = M::Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), M::Error> {
        self.fields.push((key, to_content(value)?));
        Ok(())
    }
    fn end(mut self) -> Result<M::Ok, M::Error> {
        self.map
            .serialize_value(&Content::Struct(self.variant, self.fields))?;
        self.map.end()
    }
}

/// Writes the newtype variant `type_ident::variant_ident` of an internally
/// tagged enum: `value` is written as usual, with the entry
/// `tag: variant_name` put first into the struct or map it opens.
///
/// A unit value becomes a map (a unit struct, a struct) holding only the
/// tag; an externally tagged enum variant becomes a map of the tag and the
/// variant's one entry. Values that open no map, such as numbers, strings
/// and sequences, cannot carry the tag and give an error naming the variant.
pub fn serialize_tagged_newtype<S, T>(
    serializer: S,
    type_ident: &'static str,
    variant_ident: &'static str,
    tag: &'static str,
    variant_name: &'static str,
    value: &T,
) -> Result<S::Ok, S::Error>
where
    S: Serializer,
    T: ?Sized + Serialize,
{
    value.serialize(TaggedSerializer {
        type_ident,
        variant_ident,
        tag,
        variant_name,
        delegate: serializer,
    })
}

struct TaggedSerializer<S> {
    type_ident: &'static str,
    variant_ident: &'static str,
    tag: &'static str,
    variant_name: &'static str,
    delegate: S,
}

impl<S: Serializer> TaggedSerializer<S> {
    fn cannot_tag(&self, kind: Kind) -> S::Error {
        S::Error::custom(format_args!(
            "cannot serialize tagged newtype variant {}::{} containing {}",
            self.type_ident, self.variant_ident, kind
        ))
    }

    /// Opens a map of `len` entries besides the tag and writes the tag.
    fn tagged_map(self, len: Option<usize>) -> Result<S::SerializeMap, S::Error> {
        let mut map = self.delegate.serialize_map(len.map(|len| len + 1))?;
        map.serialize_entry(self.tag, self.variant_name)?;
        Ok(map)
    }
}

impl<S: Serializer> Serializer for TaggedSerializer<S> {
    type Ok = S::Ok;
    type Error = S::Error;
    type SerializeSeq = Impossible<S::Ok, S::Error>;
    type SerializeTuple = Impossible<S::Ok, S::Error>;
    type SerializeTupleStruct = Impossible<S::Ok, S::Error>;
    type SerializeTupleVariant = TupleVariantEntry<S::SerializeMap>;
    type SerializeMap = S::SerializeMap;
    type SerializeStruct = S::SerializeStruct;
    type SerializeStructVariant = StructVariantEntry<S::SerializeMap>;

    reject_scalars!(cannot_tag);

    fn serialize_none(self) -> Result<S::Ok, S::Error> {
        Err(self.cannot_tag(Kind::Option))
    }
    fn serialize_some<T: ?Sized + Serialize>(self, _: &T) -> Result<S::Ok, S::Error> {
        Err(self.cannot_tag(Kind::Option))
    }
    fn serialize_unit(self) -> Result<S::Ok, S::Error> {
        self.tagged_map(Some(0))?.end()
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<S::Ok, S::Error> {
        let mut state = self.delegate.serialize_struct(name, 1)?;
        state.serialize_field(self.tag, self.variant_name)?;
        state.end()
    }
    fn serialize_unit_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
    ) -> Result<S::Ok, S::Error> {
        let mut map = self.tagged_map(Some(1))?;
        map.serialize_entry(variant, &())?;
        map.end()
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        value: &T,
    ) -> Result<S::Ok, S::Error> {
        value.serialize(self)
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<S::Ok, S::Error> {
        let mut map = self.tagged_map(Some(1))?;
        map.serialize_entry(variant, value)?;
        map.end()
    }
    fn serialize_tuple_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeTupleVariant, S::Error> {
        TupleVariantEntry::open(self.tagged_map(Some(1))?, variant, len)
    }
    fn serialize_map(self, len: Option<usize>) -> Result<S::SerializeMap, S::Error> {
        self.tagged_map(len)
    }
    fn serialize_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<S::SerializeStruct, S::Error> {
        let mut state = self.delegate.serialize_struct(name, len + 1)?;
        state.serialize_field(self.tag, self.variant_name)?;
        Ok(state)
    }
    fn serialize_struct_variant(
        self,
        _: &'static str,
        _: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<Self::SerializeStructVariant, S::Error> {
        StructVariantEntry::open(self.tagged_map(Some(1))?, variant, len)
    }
}
