//! The deserializer: hands a parsed or borrowed tree to visitors.
//!
//! The format describes itself, so most hints are ignored and the node says
//! which visitor method is called. Enum variants read as enums under
//! `deserialize_enum` and `deserialize_identifier`, and otherwise as a bare
//! name (unit variants) or a one-entry map `{variant: content}`, which is
//! how buffered content sees them. Every error is placed at the deepest
//! node it arose under.

use crate::node::{Kind, Node};
use crate::Error;
use korvo::de::value::{BorrowedStrDeserializer, StrDeserializer};
use korvo::de::{
    self, DeserializeSeed, EnumAccess, Error as _, Expected, MapAccess, SeqAccess, Unexpected,
    VariantAccess, Visitor,
};
use std::borrow::Cow;
use std::fmt;

/// A deserializer over one node of a [`Document`](crate::Document).
pub struct Deserializer<'n, 'de> {
    node: &'n Node<'de>,
}

impl<'n, 'de> Deserializer<'n, 'de> {
    pub(crate) fn new(node: &'n Node<'de>) -> Self {
        Deserializer { node }
    }

    fn locate<T>(&self, result: Result<T, Error>) -> Result<T, Error> {
        result.map_err(|e| e.or_at(|| self.node.at.describe()))
    }

    fn unexpected(&self) -> Unexpected<'n> {
        unexpected(&self.node.kind)
    }
}

/// Reads `node` with `seed`. Errors raised after the node's own
/// deserializer returned (a tagged enum reading its buffered content, say)
/// are placed at the node here.
fn read<'n, 'de, T: DeserializeSeed<'de>>(seed: T, node: &'n Node<'de>) -> Result<T::Value, Error> {
    seed.deserialize(Deserializer::new(node))
        .map_err(|e| e.or_at(|| node.at.describe()))
}

fn unexpected<'n>(kind: &'n Kind<'_>) -> Unexpected<'n> {
    match kind {
        Kind::Unit => Unexpected::Unit,
        Kind::Bool(v) => Unexpected::Bool(*v),
        Kind::I8(v) => Unexpected::Signed(i64::from(*v)),
        Kind::I16(v) => Unexpected::Signed(i64::from(*v)),
        Kind::I32(v) => Unexpected::Signed(i64::from(*v)),
        Kind::I64(v) => Unexpected::Signed(*v),
        Kind::U8(v) => Unexpected::Unsigned(u64::from(*v)),
        Kind::U16(v) => Unexpected::Unsigned(u64::from(*v)),
        Kind::U32(v) => Unexpected::Unsigned(u64::from(*v)),
        Kind::U64(v) => Unexpected::Unsigned(*v),
        Kind::I128(_) | Kind::U128(_) => Unexpected::Other("128-bit integer"),
        Kind::F32(v) => Unexpected::Float(f64::from(*v)),
        Kind::F64(v) => Unexpected::Float(*v),
        Kind::Char(v) => Unexpected::Char(*v),
        Kind::Str(v) => Unexpected::Str(v),
        Kind::Bytes(v) => Unexpected::Bytes(v),
        Kind::None | Kind::Some(_) => Unexpected::Option,
        Kind::Seq(_) => Unexpected::Seq,
        Kind::Map(_) => Unexpected::Map,
        Kind::UnitStruct => Unexpected::Other("unit struct"),
        Kind::NewtypeStruct(_) => Unexpected::NewtypeStruct,
        Kind::Variant { content: None, .. } => Unexpected::UnitVariant,
        Kind::Variant { .. } => Unexpected::Enum,
    }
}

struct ExpectedLen(usize, &'static str);

impl Expected for ExpectedLen {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self.0 {
            1 => write!(formatter, "1 element in {}", self.1),
            n => write!(formatter, "{} elements in {}", n, self.1),
        }
    }
}

fn visit_seq<'n, 'de, V: Visitor<'de>>(
    items: &'n [Node<'de>],
    visitor: V,
) -> Result<V::Value, Error> {
    let mut seq = Seq {
        iter: items.iter(),
        read: 0,
    };
    let value = visitor.visit_seq(&mut seq)?;
    if seq.iter.len() == 0 {
        Ok(value)
    } else {
        Err(Error::invalid_length(
            items.len(),
            &ExpectedLen(seq.read, "sequence"),
        ))
    }
}

fn visit_map<'n, 'de, V: Visitor<'de>>(
    entries: &'n [(Node<'de>, Node<'de>)],
    visitor: V,
) -> Result<V::Value, Error> {
    let mut map = Map {
        iter: entries.iter(),
        value: None,
        read: 0,
    };
    let value = visitor.visit_map(&mut map)?;
    if map.iter.len() == 0 {
        Ok(value)
    } else {
        Err(Error::invalid_length(
            entries.len(),
            &ExpectedLen(map.read, "map"),
        ))
    }
}

impl<'n, 'de> Deserializer<'n, 'de> {
    fn any<V: Visitor<'de>>(&self, visitor: V) -> Result<V::Value, Error> {
        match &self.node.kind {
            Kind::Unit | Kind::UnitStruct => visitor.visit_unit(),
            Kind::Bool(v) => visitor.visit_bool(*v),
            Kind::I8(v) => visitor.visit_i8(*v),
            Kind::I16(v) => visitor.visit_i16(*v),
            Kind::I32(v) => visitor.visit_i32(*v),
            Kind::I64(v) => visitor.visit_i64(*v),
            Kind::I128(v) => visitor.visit_i128(*v),
            Kind::U8(v) => visitor.visit_u8(*v),
            Kind::U16(v) => visitor.visit_u16(*v),
            Kind::U32(v) => visitor.visit_u32(*v),
            Kind::U64(v) => visitor.visit_u64(*v),
            Kind::U128(v) => visitor.visit_u128(*v),
            Kind::F32(v) => visitor.visit_f32(*v),
            Kind::F64(v) => visitor.visit_f64(*v),
            Kind::Char(v) => visitor.visit_char(*v),
            Kind::Str(v) => visit_text(v, visitor),
            Kind::Bytes(Cow::Borrowed(v)) => visitor.visit_borrowed_bytes(v),
            Kind::Bytes(Cow::Owned(v)) => visitor.visit_bytes(v),
            Kind::None => visitor.visit_none(),
            Kind::Some(v) => visitor.visit_some(Deserializer::new(v)),
            Kind::NewtypeStruct(v) => visitor.visit_newtype_struct(Deserializer::new(v)),
            Kind::Seq(items) => visit_seq(items, visitor),
            Kind::Map(entries) => visit_map(entries, visitor),
            Kind::Variant {
                variant,
                content: None,
            } => visit_text(variant, visitor),
            Kind::Variant {
                variant,
                content: Some(content),
            } => visitor.visit_map(VariantEntry {
                variant: Some(variant),
                content,
            }),
        }
    }

    fn option<V: Visitor<'de>>(&self, visitor: V) -> Result<V::Value, Error> {
        match &self.node.kind {
            Kind::None => visitor.visit_none(),
            Kind::Some(v) => visitor.visit_some(Deserializer::new(v)),
            Kind::Unit => visitor.visit_unit(),
            _ => visitor.visit_some(Deserializer::new(self.node)),
        }
    }

    fn newtype<V: Visitor<'de>>(&self, visitor: V) -> Result<V::Value, Error> {
        match &self.node.kind {
            Kind::NewtypeStruct(v) => visitor.visit_newtype_struct(Deserializer::new(v)),
            _ => visitor.visit_newtype_struct(Deserializer::new(self.node)),
        }
    }

    fn enumeration<V: Visitor<'de>>(&self, visitor: V) -> Result<V::Value, Error> {
        let access = match &self.node.kind {
            Kind::Variant { variant, content } => Enum {
                variant: VariantName::Name(variant),
                content: content.as_deref(),
            },
            Kind::Str(_) => Enum {
                variant: VariantName::Node(self.node),
                content: None,
            },
            Kind::Map(entries) if entries.len() == 1 => Enum {
                variant: VariantName::Node(&entries[0].0),
                content: Some(&entries[0].1),
            },
            _ => return Err(Error::invalid_type(self.unexpected(), &visitor)),
        };
        visitor.visit_enum(access)
    }

    fn identifier<V: Visitor<'de>>(&self, visitor: V) -> Result<V::Value, Error> {
        match &self.node.kind {
            Kind::Variant {
                variant,
                content: None,
            } => visit_text(variant, visitor),
            _ => self.any(visitor),
        }
    }
}

macro_rules! forward {
    ($($method:ident($($arg:ident: $ty:ty),*) => $to:ident;)*) => {$(
        fn $method<V: Visitor<'de>>(self, $($arg: $ty,)* visitor: V) -> Result<V::Value, Error> {
            $(let _ = $arg;)*
            self.locate(self.$to(visitor))
        }
    )*};
}

impl<'n, 'de> de::Deserializer<'de> for Deserializer<'n, 'de> {
    type Error = Error;

    forward! {
        deserialize_any() => any;
        deserialize_bool() => any;
        deserialize_i8() => any;
        deserialize_i16() => any;
        deserialize_i32() => any;
        deserialize_i64() => any;
        deserialize_i128() => any;
        deserialize_u8() => any;
        deserialize_u16() => any;
        deserialize_u32() => any;
        deserialize_u64() => any;
        deserialize_u128() => any;
        deserialize_f32() => any;
        deserialize_f64() => any;
        deserialize_char() => any;
        deserialize_str() => any;
        deserialize_string() => any;
        deserialize_bytes() => any;
        deserialize_byte_buf() => any;
        deserialize_unit() => any;
        deserialize_unit_struct(name: &'static str) => any;
        deserialize_seq() => any;
        deserialize_tuple(len: usize) => any;
        deserialize_tuple_struct(name: &'static str, len: usize) => any;
        deserialize_map() => any;
        deserialize_struct(name: &'static str, fields: &'static [&'static str]) => any;
        deserialize_option() => option;
        deserialize_newtype_struct(name: &'static str) => newtype;
        deserialize_enum(name: &'static str, variants: &'static [&'static str]) => enumeration;
        deserialize_identifier() => identifier;
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Error> {
        visitor.visit_unit()
    }
}

struct Seq<'n, 'de> {
    iter: std::slice::Iter<'n, Node<'de>>,
    read: usize,
}

impl<'n, 'de> SeqAccess<'de> for Seq<'n, 'de> {
    type Error = Error;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, Error> {
        match self.iter.next() {
            Some(node) => {
                self.read += 1;
                read(seed, node).map(Some)
            }
            None => Ok(None),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct Map<'n, 'de> {
    iter: std::slice::Iter<'n, (Node<'de>, Node<'de>)>,
    value: Option<&'n Node<'de>>,
    read: usize,
}

impl<'n, 'de> MapAccess<'de> for Map<'n, 'de> {
    type Error = Error;
    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        match self.iter.next() {
            Some((key, value)) => {
                self.read += 1;
                self.value = Some(value);
                read(seed, key).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        match self.value.take() {
            Some(value) => read(seed, value),
            None => Err(Error::custom("a map value was read before its key")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

/// Hands a string or a variant's name to `visitor`, lent when the input
/// holds it unescaped.
fn visit_text<'de, V: Visitor<'de>>(name: &Cow<'de, str>, visitor: V) -> Result<V::Value, Error> {
    match name {
        Cow::Borrowed(name) => visitor.visit_borrowed_str(name),
        Cow::Owned(name) => visitor.visit_str(name),
    }
}

/// Reads a variant's name with `seed`, lent as [`visit_text`] lends it.
fn read_text<'de, T: DeserializeSeed<'de>>(
    seed: T,
    name: &Cow<'de, str>,
) -> Result<T::Value, Error> {
    match name {
        Cow::Borrowed(name) => seed.deserialize(BorrowedStrDeserializer::<Error>::new(name)),
        Cow::Owned(name) => seed.deserialize(StrDeserializer::<Error>::new(name)),
    }
}

/// A variant with content seen as the map `{variant: content}`.
struct VariantEntry<'n, 'de> {
    variant: Option<&'n Cow<'de, str>>,
    content: &'n Node<'de>,
}

impl<'n, 'de> MapAccess<'de> for VariantEntry<'n, 'de> {
    type Error = Error;
    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        seed: K,
    ) -> Result<Option<K::Value>, Error> {
        match self.variant.take() {
            Some(variant) => read_text(seed, variant).map(Some),
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, Error> {
        read(seed, self.content)
    }
    fn size_hint(&self) -> Option<usize> {
        Some(usize::from(self.variant.is_some()))
    }
}

enum VariantName<'n, 'de> {
    Name(&'n Cow<'de, str>),
    Node(&'n Node<'de>),
}

struct Enum<'n, 'de> {
    variant: VariantName<'n, 'de>,
    content: Option<&'n Node<'de>>,
}

impl<'n, 'de> EnumAccess<'de> for Enum<'n, 'de> {
    type Error = Error;
    type Variant = Variant<'n, 'de>;
    fn variant_seed<V: DeserializeSeed<'de>>(
        self,
        seed: V,
    ) -> Result<(V::Value, Variant<'n, 'de>), Error> {
        let variant = match self.variant {
            VariantName::Name(name) => read_text(seed, name),
            VariantName::Node(node) => read(seed, node),
        }?;
        Ok((
            variant,
            Variant {
                content: self.content,
            },
        ))
    }
}

struct Variant<'n, 'de> {
    content: Option<&'n Node<'de>>,
}

impl<'n, 'de> VariantAccess<'de> for Variant<'n, 'de> {
    type Error = Error;
    fn unit_variant(self) -> Result<(), Error> {
        match self.content.map(|node| (node, &node.kind)) {
            None | Some((_, Kind::Unit)) => Ok(()),
            Some((node, kind)) => {
                Err(Error::invalid_type(unexpected(kind), &"unit variant")
                    .or_at(|| node.at.describe()))
            }
        }
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, Error> {
        match self.content {
            Some(node) => read(seed, node),
            None => Err(Error::invalid_type(
                Unexpected::UnitVariant,
                &"newtype variant",
            )),
        }
    }
    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, Error> {
        match self.content {
            Some(
                node @ Node {
                    kind: Kind::Seq(items),
                    ..
                },
            ) => Deserializer::new(node).locate(visit_seq(items, visitor)),
            Some(node) => Err(
                Error::invalid_type(unexpected(&node.kind), &"tuple variant")
                    .or_at(|| node.at.describe()),
            ),
            None => Err(Error::invalid_type(
                Unexpected::UnitVariant,
                &"tuple variant",
            )),
        }
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, Error> {
        match self.content {
            Some(
                node @ Node {
                    kind: Kind::Map(entries),
                    ..
                },
            ) => Deserializer::new(node).locate(visit_map(entries, visitor)),
            Some(
                node @ Node {
                    kind: Kind::Seq(items),
                    ..
                },
            ) => Deserializer::new(node).locate(visit_seq(items, visitor)),
            Some(node) => Err(
                Error::invalid_type(unexpected(&node.kind), &"struct variant")
                    .or_at(|| node.at.describe()),
            ),
            None => Err(Error::invalid_type(
                Unexpected::UnitVariant,
                &"struct variant",
            )),
        }
    }
}
