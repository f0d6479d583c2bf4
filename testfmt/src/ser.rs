use crate::node::{too_deep, MAX_DEPTH};
use crate::{Error, Value};
use korvo::ser::{
    SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant, SerializeTuple,
    SerializeTupleStruct, SerializeTupleVariant,
};
use korvo::Serialize;
use std::cell::RefCell;
use std::rc::Rc;

type SkipLog = Rc<RefCell<Vec<String>>>;

/// Builds a [`Value`] from the calls a `Serialize` impl makes.
///
/// Checks the protocol as it goes: announced lengths must match what is
/// written, and every map key must be followed by exactly one value. A
/// compound value nested past [`MAX_DEPTH`] is an error, as it is when read.
#[derive(Default)]
pub struct Serializer {
    skips: SkipLog,
    /// How many compound values enclose the one this writes.
    depth: usize,
}

impl Serializer {
    /// A serializer with an empty skip log.
    pub fn new() -> Self {
        Serializer::default()
    }

    /// A handle on the log of `skip_field` calls this serializer and the
    /// serializers of nested values will record.
    pub fn skip_log(&self) -> Rc<RefCell<Vec<String>>> {
        Rc::clone(&self.skips)
    }

    fn nested(&self) -> Serializer {
        Serializer {
            skips: Rc::clone(&self.skips),
            depth: self.depth + 1,
        }
    }

    /// Checked before a compound value writes its content, so that a deep
    /// `Serialize` recursion stops at the limit instead of the stack's end.
    fn open(&self) -> Result<(), Error> {
        if self.depth >= MAX_DEPTH {
            Err(too_deep())
        } else {
            Ok(())
        }
    }
}

fn check_len(
    what: &dyn Fn() -> String,
    unit: &str,
    announced: usize,
    wrote: usize,
) -> Result<(), Error> {
    if announced == wrote {
        Ok(())
    } else {
        Err(Error::new(format!(
            "{} announced {} {} but wrote {}",
            what(),
            announced,
            unit,
            wrote
        )))
    }
}

impl korvo::Serializer for Serializer {
    type Ok = Value;
    type Error = Error;
    type SerializeSeq = SeqState;
    type SerializeTuple = SeqState;
    type SerializeTupleStruct = SeqState;
    type SerializeTupleVariant = SeqState;
    type SerializeMap = MapState;
    type SerializeStruct = StructState;
    type SerializeStructVariant = StructState;

    fn serialize_bool(self, v: bool) -> Result<Value, Error> {
        Ok(Value::Bool(v))
    }
    fn serialize_i8(self, v: i8) -> Result<Value, Error> {
        Ok(Value::I8(v))
    }
    fn serialize_i16(self, v: i16) -> Result<Value, Error> {
        Ok(Value::I16(v))
    }
    fn serialize_i32(self, v: i32) -> Result<Value, Error> {
        Ok(Value::I32(v))
    }
    fn serialize_i64(self, v: i64) -> Result<Value, Error> {
        Ok(Value::I64(v))
    }
    fn serialize_i128(self, v: i128) -> Result<Value, Error> {
        Ok(Value::I128(v))
    }
    fn serialize_u8(self, v: u8) -> Result<Value, Error> {
        Ok(Value::U8(v))
    }
    fn serialize_u16(self, v: u16) -> Result<Value, Error> {
        Ok(Value::U16(v))
    }
    fn serialize_u32(self, v: u32) -> Result<Value, Error> {
        Ok(Value::U32(v))
    }
    fn serialize_u64(self, v: u64) -> Result<Value, Error> {
        Ok(Value::U64(v))
    }
    fn serialize_u128(self, v: u128) -> Result<Value, Error> {
        Ok(Value::U128(v))
    }
    fn serialize_f32(self, v: f32) -> Result<Value, Error> {
        Ok(Value::F32(v))
    }
    fn serialize_f64(self, v: f64) -> Result<Value, Error> {
        Ok(Value::F64(v))
    }
    fn serialize_char(self, v: char) -> Result<Value, Error> {
        Ok(Value::Char(v))
    }
    fn serialize_str(self, v: &str) -> Result<Value, Error> {
        Ok(Value::String(v.to_owned()))
    }
    fn serialize_bytes(self, v: &[u8]) -> Result<Value, Error> {
        Ok(Value::Bytes(v.to_vec()))
    }
    fn serialize_none(self) -> Result<Value, Error> {
        Ok(Value::None)
    }
    fn serialize_some<T: ?Sized + Serialize>(self, value: &T) -> Result<Value, Error> {
        self.open()?;
        Ok(Value::Some(Box::new(value.serialize(self.nested())?)))
    }
    fn serialize_unit(self) -> Result<Value, Error> {
        Ok(Value::Unit)
    }
    fn serialize_unit_struct(self, name: &'static str) -> Result<Value, Error> {
        Ok(Value::UnitStruct(name))
    }
    fn serialize_unit_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
    ) -> Result<Value, Error> {
        Ok(Value::UnitVariant {
            name,
            index,
            variant,
        })
    }
    fn serialize_newtype_struct<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        value: &T,
    ) -> Result<Value, Error> {
        self.open()?;
        Ok(Value::NewtypeStruct(
            name,
            Box::new(value.serialize(self.nested())?),
        ))
    }
    fn serialize_newtype_variant<T: ?Sized + Serialize>(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        value: &T,
    ) -> Result<Value, Error> {
        self.open()?;
        let value = Box::new(value.serialize(self.nested())?);
        Ok(Value::NewtypeVariant {
            name,
            index,
            variant,
            value,
        })
    }
    fn serialize_seq(self, len: Option<usize>) -> Result<SeqState, Error> {
        self.open()?;
        Ok(SeqState::new(self, SeqKind::Seq, len))
    }
    fn serialize_tuple(self, len: usize) -> Result<SeqState, Error> {
        self.open()?;
        Ok(SeqState::new(self, SeqKind::Tuple, Some(len)))
    }
    fn serialize_tuple_struct(self, name: &'static str, len: usize) -> Result<SeqState, Error> {
        self.open()?;
        Ok(SeqState::new(self, SeqKind::TupleStruct(name), Some(len)))
    }
    fn serialize_tuple_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<SeqState, Error> {
        self.open()?;
        Ok(SeqState::new(
            self,
            SeqKind::TupleVariant {
                name,
                index,
                variant,
            },
            Some(len),
        ))
    }
    fn serialize_map(self, len: Option<usize>) -> Result<MapState, Error> {
        self.open()?;
        Ok(MapState {
            serializer: self,
            announced: len,
            entries: Vec::new(),
            key: None,
        })
    }
    fn serialize_struct(self, name: &'static str, len: usize) -> Result<StructState, Error> {
        self.open()?;
        Ok(StructState::new(self, StructKind::Struct(name), len))
    }
    fn serialize_struct_variant(
        self,
        name: &'static str,
        index: u32,
        variant: &'static str,
        len: usize,
    ) -> Result<StructState, Error> {
        self.open()?;
        Ok(StructState::new(
            self,
            StructKind::Variant {
                name,
                index,
                variant,
            },
            len,
        ))
    }
}

enum SeqKind {
    Seq,
    Tuple,
    TupleStruct(&'static str),
    TupleVariant {
        name: &'static str,
        index: u32,
        variant: &'static str,
    },
}

impl SeqKind {
    fn describe(&self) -> String {
        match self {
            SeqKind::Seq => "sequence".to_owned(),
            SeqKind::Tuple => "tuple".to_owned(),
            SeqKind::TupleStruct(name) => format!("tuple struct {}", name),
            SeqKind::TupleVariant { name, variant, .. } => {
                format!("tuple variant {}::{}", name, variant)
            }
        }
    }
}

/// State of any sequence-like value: sequence, tuple, tuple struct or
/// tuple variant.
pub struct SeqState {
    serializer: Serializer,
    kind: SeqKind,
    announced: Option<usize>,
    items: Vec<Value>,
}

impl SeqState {
    fn new(serializer: Serializer, kind: SeqKind, announced: Option<usize>) -> Self {
        SeqState {
            serializer,
            kind,
            announced,
            items: Vec::new(),
        }
    }

    fn push<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        self.items.push(value.serialize(self.serializer.nested())?);
        Ok(())
    }

    fn finish(self) -> Result<Value, Error> {
        if let Some(announced) = self.announced {
            let unit = match self.kind {
                SeqKind::Seq | SeqKind::Tuple => "elements",
                _ => "fields",
            };
            check_len(&|| self.kind.describe(), unit, announced, self.items.len())?;
        }
        Ok(match self.kind {
            SeqKind::Seq => Value::Seq(self.items),
            SeqKind::Tuple => Value::Tuple(self.items),
            SeqKind::TupleStruct(name) => Value::TupleStruct(name, self.items),
            SeqKind::TupleVariant {
                name,
                index,
                variant,
            } => Value::TupleVariant {
                name,
                index,
                variant,
                fields: self.items,
            },
        })
    }
}

macro_rules! seq_state {
    ($($trait:ident::$method:ident,)*) => {$(
        impl $trait for SeqState {
            type Ok = Value;
            type Error = Error;
            fn $method<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
                self.push(value)
            }
            fn end(self) -> Result<Value, Error> {
                self.finish()
            }
        }
    )*};
}

seq_state! {
    SerializeSeq::serialize_element,
    SerializeTuple::serialize_element,
    SerializeTupleStruct::serialize_field,
    SerializeTupleVariant::serialize_field,
}

/// State of a map.
pub struct MapState {
    serializer: Serializer,
    announced: Option<usize>,
    entries: Vec<(Value, Value)>,
    key: Option<Value>,
}

impl SerializeMap for MapState {
    type Ok = Value;
    type Error = Error;

    fn serialize_key<T: ?Sized + Serialize>(&mut self, key: &T) -> Result<(), Error> {
        if let Some(pending) = &self.key {
            return Err(Error::new(format!(
                "map key {} has no value before the next key",
                pending
            )));
        }
        self.key = Some(key.serialize(self.serializer.nested())?);
        Ok(())
    }

    fn serialize_value<T: ?Sized + Serialize>(&mut self, value: &T) -> Result<(), Error> {
        let key = self
            .key
            .take()
            .ok_or_else(|| Error::new("map value written before its key"))?;
        self.entries
            .push((key, value.serialize(self.serializer.nested())?));
        Ok(())
    }

    fn end(self) -> Result<Value, Error> {
        if let Some(pending) = self.key {
            return Err(Error::new(format!(
                "map ended after key {} without its value",
                pending
            )));
        }
        if let Some(announced) = self.announced {
            check_len(
                &|| "map".to_owned(),
                "entries",
                announced,
                self.entries.len(),
            )?;
        }
        Ok(Value::Map(self.entries))
    }
}

enum StructKind {
    Struct(&'static str),
    Variant {
        name: &'static str,
        index: u32,
        variant: &'static str,
    },
}

impl StructKind {
    fn path(&self) -> String {
        match self {
            StructKind::Struct(name) => (*name).to_owned(),
            StructKind::Variant { name, variant, .. } => format!("{}::{}", name, variant),
        }
    }
}

/// State of a struct or struct variant.
pub struct StructState {
    serializer: Serializer,
    kind: StructKind,
    announced: usize,
    fields: Vec<(&'static str, Value)>,
}

impl StructState {
    fn new(serializer: Serializer, kind: StructKind, announced: usize) -> Self {
        StructState {
            serializer,
            kind,
            announced,
            fields: Vec::new(),
        }
    }

    fn push<T: ?Sized + Serialize>(&mut self, key: &'static str, value: &T) -> Result<(), Error> {
        self.fields
            .push((key, value.serialize(self.serializer.nested())?));
        Ok(())
    }

    fn skip(&mut self, key: &'static str) -> Result<(), Error> {
        self.serializer
            .skips
            .borrow_mut()
            .push(format!("{}.{}", self.kind.path(), key));
        Ok(())
    }

    fn finish(self) -> Result<Value, Error> {
        let what = || match &self.kind {
            StructKind::Struct(name) => format!("struct {}", name),
            StructKind::Variant { name, variant, .. } => {
                format!("struct variant {}::{}", name, variant)
            }
        };
        check_len(&what, "fields", self.announced, self.fields.len())?;
        Ok(match self.kind {
            StructKind::Struct(name) => Value::Struct(name, self.fields),
            StructKind::Variant {
                name,
                index,
                variant,
            } => Value::StructVariant {
                name,
                index,
                variant,
                fields: self.fields,
            },
        })
    }
}

impl SerializeStruct for StructState {
    type Ok = Value;
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.push(key, value)
    }
    fn skip_field(&mut self, key: &'static str) -> Result<(), Error> {
        self.skip(key)
    }
    fn end(self) -> Result<Value, Error> {
        self.finish()
    }
}

impl SerializeStructVariant for StructState {
    type Ok = Value;
    type Error = Error;
    fn serialize_field<T: ?Sized + Serialize>(
        &mut self,
        key: &'static str,
        value: &T,
    ) -> Result<(), Error> {
        self.push(key, value)
    }
    fn skip_field(&mut self, key: &'static str) -> Result<(), Error> {
        self.skip(key)
    }
    fn end(self) -> Result<Value, Error> {
        self.finish()
    }
}
