//! An owned record of serializer calls, for values that must be buffered
//! before the calls that write them can be made (the fields of a variant that
//! becomes the value of a map entry).

use crate::ser::{
    self, Serialize, SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant,
    SerializeTuple, SerializeTupleStruct, SerializeTupleVariant, Serializer,
};
use crate::size_hint::cautious;
use core::marker::PhantomData;

/// One recorded value; replaying it makes the same calls in the same order.
#[derive(Debug, Clone, PartialEq)]
pub enum Content {
    Bool(bool),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    I128(i128),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    U128(u128),
    F32(f32),
    F64(f64),
    Char(char),
    String(String),
    Bytes(Vec<u8>),
    None,
    Some(Box<Content>),
    Unit,
    UnitStruct(&'static str),
    UnitVariant(&'static str, u32, &'static str),
    NewtypeStruct(&'static str, Box<Content>),
    NewtypeVariant(&'static str, u32, &'static str, Box<Content>),
    Seq(Vec<Content>),
    Tuple(Vec<Content>),
    TupleStruct(&'static str, Vec<Content>),
    TupleVariant(&'static str, u32, &'static str, Vec<Content>),
    Map(Vec<(Content, Content)>),
    Struct(&'static str, Vec<(&'static str, Content)>),
    StructVariant(
        &'static str,
        u32,
        &'static str,
        Vec<(&'static str, Content)>,
    ),
}

impl Serialize for Content {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self {
            Content::Bool(v) => serializer.serialize_bool(*v),
            Content::I8(v) => serializer.serialize_i8(*v),
            Content::I16(v) => serializer.serialize_i16(*v),
            Content::I32(v) => serializer.serialize_i32(*v),
            Content::I64(v) => serializer.serialize_i64(*v),
            Content::I128(v) => serializer.serialize_i128(*v),
            Content::U8(v) => serializer.serialize_u8(*v),
            Content::U16(v) => serializer.serialize_u16(*v),
            Content::U32(v) => serializer.serialize_u32(*v),
            Content::U64(v) => serializer.serialize_u64(*v),
            Content::U128(v) => serializer.serialize_u128(*v),
            Content::F32(v) => serializer.serialize_f32(*v),
            Content::F64(v) => serializer.serialize_f64(*v),
            Content::Char(v) => serializer.serialize_char(*v),
            Content::String(v) => serializer.serialize_str(v),
            Content::Bytes(v) => serializer.serialize_bytes(v),
            Content::None => serializer.serialize_none(),
            Content::Some(v) => serializer.serialize_some(&**v),
            Content::Unit => serializer.serialize_unit(),
            Content::UnitStruct(name) => serializer.serialize_unit_struct(name),
            Content::UnitVariant(name, index, variant) => {
                serializer.serialize_unit_variant(name, *index, variant)
            }
            Content::NewtypeStruct(name, v) => serializer.serialize_newtype_struct(name, &**v),
            Content::NewtypeVariant(name, index, variant, v) => {
                serializer.serialize_newtype_variant(name, *index, variant, &**v)
            }
            Content::Seq(items) => {
                let mut seq = serializer.serialize_seq(Some(items.len()))?;
                for item in items {
                    seq.serialize_element(item)?;
                }
                seq.end()
            }
            Content::Tuple(items) => {
                let mut tuple = serializer.serialize_tuple(items.len())?;
                for item in items {
                    tuple.serialize_element(item)?;
                }
                tuple.end()
            }
            Content::TupleStruct(name, items) => {
                let mut state = serializer.serialize_tuple_struct(name, items.len())?;
                for item in items {
                    state.serialize_field(item)?;
                }
                state.end()
            }
            Content::TupleVariant(name, index, variant, items) => {
                let mut state =
                    serializer.serialize_tuple_variant(name, *index, variant, items.len())?;
                for item in items {
                    state.serialize_field(item)?;
                }
                state.end()
            }
            Content::Map(entries) => {
                let mut map = serializer.serialize_map(Some(entries.len()))?;
                for (key, value) in entries {
                    map.serialize_entry(key, value)?;
                }
                map.end()
            }
            Content::Struct(name, fields) => {
                let mut state = serializer.serialize_struct(name, fields.len())?;
                for (key, value) in fields {
                    state.serialize_field(key, value)?;
                }
                state.end()
            }
            Content::StructVariant(name, index, variant, fields) => {
                let mut state =
                    serializer.serialize_struct_variant(name, *index, variant, fields.len())?;
                for (key, value) in fields {
                    state.serialize_field(key, value)?;
                }
                state.end()
            }
        }
    }
}

/// Records a value as [`Content`]; `E` is the error of the serializer the
/// content will be replayed into.
pub struct ContentSerializer<E> {
    error: PhantomData<E>,
}

impl<E> ContentSerializer<E> {
    pub fn new() -> Self {
        ContentSerializer { error: PhantomData }
    }
}

/// Records `value`.
pub fn to_content<T: ?Sized + Serialize, E: ser::Error>(value: &T) -> Result<Content, E> {
    value.serialize(ContentSerializer::<E>::new())
}

impl<E: ser::Error> Serializer for ContentSerializer<E> {
    type Ok = Content;
    type Error = E;
    type SerializeSeq = SerializeSeqContent<E>;
    type SerializeTuple = SerializeSeqContent<E>;
    type SerializeTupleStruct = SerializeSeqContent<E>;
    type SerializeTupleVariant = SerializeSeqContent<E>;
    type SerializeMap = SerializeMapContent<E>;
    type SerializeStruct = SerializeStructContent<E>;
    type SerializeStructVariant = SerializeStructContent<E>;

    fn serialize_bool(self, v: bool) -> Result<Content, E> {
        Ok(Content::Bool(v))
    }
    fn serialize_i8(self, v: i8) -> Result<Content, E> {
        Ok(Content::I8(v))
    }
    fn serialize_i16(self, v: i16) -> Result<Content, E> {
        Ok(Content::I16(v))
    }
    fn serialize_i32(self, v: i32) -> Result<Content, E> {
        Ok(Content::I32(v))
    }
    fn serialize_i64(self, v: i64) -> Result<Content, E> {
        Ok(Content::I64(v))
    }
    fn serialize_i128(self, v: i128) -> Result<Content, E> {
        Ok(Content::I128(v))
    }
    fn serialize_u8(self, v: u8) -> Result<Content, E> {
        Ok(Content::U8(v))
    }
    fn serialize_u16(self, v: u16) -> Result<Content, E> {
        Ok(Content::U16(v))
    }
    fn serialize_u32(self, v: u32) -> Result<Content, E> {
        Ok(Content::U32(v))
    }
    fn serialize_u64(self, v: u64) -> Result<Content, E> {
        Ok(Content::U64(v))
    }
    fn serialize_u128(self, v: u128) -> Result<Content, E> {
        Ok(Content::U128(v))
    }
    fn serialize_f32(self, v: f32) -> Result<Content, E> {
        Ok(Content::F32(v))
    }
    fn serialize_f64(self, v: f64) -> Result<Content, E> {
        Ok(Content::F64(v))
    }
    fn serialize_char(self, v: char) -> Result<Content, E> {
        Ok(Content::Char(v))
    }
    fn serialize_str(self, v: &str) -> Result<Content, E> {
        Ok(Content::String(v.to_owned()))
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<Content, E> {
        Ok(Content::Bytes(v.to_vec()))
    }
    fn serialize_none(self) -> Result<Content, E> {
        Ok(Content::None)
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<Content, E> {
        Ok(Content::Some(Box::new(to_content(value)?)))
    }
    fn serialize_unit(self) -> Result<Content, E> {
        Ok(Content::Unit)
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<Content, E> {
        Ok(Content::UnitStruct(name))
    }
    fn serialize_unit_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
    ) -> Result<Content, E> {
        Ok(Content::UnitVariant(name, variant_index, variant))
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        value: &T,
    ) -> Result<Content, E> {
        Ok(Content::NewtypeStruct(name, Box::new(to_content(value)?)))
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Content, E> {
        Ok(Content::NewtypeVariant(
            name,
            variant_index,
            variant,
            Box::new(to_content(value)?),
        ))
    }
    fn serialize_seq(self, len: Option<usize>) -> Result<SerializeSeqContent<E>, E> {
        Ok(SerializeSeqContent::new(SeqKind::Seq, len.unwrap_or(0)))
    }
    fn serialize_tuple(self, len: usize) -> Result<SerializeSeqContent<E>, E> {
        Ok(SerializeSeqContent::new(SeqKind::Tuple, len))
    }
    fn serialize_tuple_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<SerializeSeqContent<E>, E> {
        Ok(SerializeSeqContent::new(SeqKind::TupleStruct(name), len))
    }
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<SerializeSeqContent<E>, E> {
        Ok(SerializeSeqContent::new(
            SeqKind::TupleVariant(name, variant_index, variant),
            len,
        ))
    }
    fn serialize_map(self, len: Option<usize>) -> Result<SerializeMapContent<E>, E> {
        Ok(SerializeMapContent {
            entries: Vec::with_capacity(cautious::<(Content, Content)>(len)),
            key: None,
            error: PhantomData,
        })
    }
    fn serialize_struct(
        self,
        name: &'static str,
        len: usize,
    ) -> Result<SerializeStructContent<E>, E> {
        Ok(SerializeStructContent::new(StructKind::Struct(name), len))
    }
    fn serialize_struct_variant(
        self,
        name: &'static str,
        variant_index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<SerializeStructContent<E>, E> {
        Ok(SerializeStructContent::new(
            StructKind::Variant(name, variant_index, variant),
            len,
        ))
    }
}

enum SeqKind {
    Seq,
    Tuple,
    TupleStruct(&'static str),
    TupleVariant(&'static str, u32, &'static str),
}

/// Records the elements of any sequence-like form.
pub struct SerializeSeqContent<E> {
    kind: SeqKind,
    items: Vec<Content>,
    error: PhantomData<E>,
}

impl<E: ser::Error> SerializeSeqContent<E> {
    fn new(kind: SeqKind, len: usize) -> Self {
        SerializeSeqContent {
            kind,
            items: Vec::with_capacity(cautious::<Content>(Some(len))),
            error: PhantomData,
        }
    }

    fn push<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), E> {
        self.items.push(to_content(value)?);
        Ok(())
    }

    fn finish(self) -> Result<Content, E> {
        Ok(match self.kind {
            SeqKind::Seq => Content::Seq(self.items),
            SeqKind::Tuple => Content::Tuple(self.items),
            SeqKind::TupleStruct(name) => Content::TupleStruct(name, self.items),
            SeqKind::TupleVariant(name, index, variant) => {
                Content::TupleVariant(name, index, variant, self.items)
            }
        })
    }
}

macro_rules! seq_content {
    ($($trait:ident::$method:ident,)*) => {$(
        impl<E: ser::Error> $trait for SerializeSeqContent<E> {
            type Ok = Content;
            type Error = E;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), E> {
                self.push(value)
            }
            fn end(self) -> Result<Content, E> {
                self.finish()
            }
        }
    )*};
}

seq_content! {
    SerializeSeq::serialize_element,
    SerializeTuple::serialize_element,
    SerializeTupleStruct::serialize_field,
    SerializeTupleVariant::serialize_field,
}

/// Records the entries of a map.
pub struct SerializeMapContent<E> {
    entries: Vec<(Content, Content)>,
    key: Option<Content>,
    error: PhantomData<E>,
}

impl<E: ser::Error> SerializeMap for SerializeMapContent<E> {
    type Ok = Content;
    type Error = E;
    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), E> {
        if self.key.is_some() {
            return Err(E::custom(
                "serialize_key called twice without serialize_value",
            ));
        }
        self.key = Some(to_content(key)?);
        Ok(())
    }
    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), E> {
        match self.key.take() {
            Some(key) => {
                self.entries.push((key, to_content(value)?));
                Ok(())
            }
            None => Err(E::custom("serialize_value called before serialize_key")),
        }
    }
    fn end(self) -> Result<Content, E> {
        match self.key {
            Some(_) => Err(E::custom("map ended after a key without its value")),
            None => Ok(Content::Map(self.entries)),
        }
    }
}

enum StructKind {
    Struct(&'static str),
    Variant(&'static str, u32, &'static str),
}

/// Records the fields of a struct or struct variant.
pub struct SerializeStructContent<E> {
    kind: StructKind,
    fields: Vec<(&'static str, Content)>,
    error: PhantomData<E>,
}

impl<E: ser::Error> SerializeStructContent<E> {
    fn new(kind: StructKind, len: usize) -> Self {
        SerializeStructContent {
            kind,
            fields: Vec::with_capacity(cautious::<(&'static str, Content)>(Some(len))),
            error: PhantomData,
        }
    }

    fn push<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<(), E> {
        self.fields.push((key, to_content(value)?));
        Ok(())
    }

    fn finish(self) -> Content {
        match self.kind {
            StructKind::Struct(name) => Content::Struct(name, self.fields),
            StructKind::Variant(name, index, variant) => {
                Content::StructVariant(name, index, variant, self.fields)
            }
        }
    }
}

impl<E: ser::Error> SerializeStruct for SerializeStructContent<E> {
    type Ok = Content;
    type Error = E;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), E> {
        self.push(key, value)
    }
    fn end(self) -> Result<Content, E> {
        Ok(self.finish())
    }
}

impl<E: ser::Error> SerializeStructVariant for SerializeStructContent<E> {
    type Ok = Content;
    type Error = E;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), E> {
        self.push(key, value)
    }
    fn end(self) -> Result<Content, E> {
        Ok(self.finish())
    }
}
