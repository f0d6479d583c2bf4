use korvo::ser::{
    SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant, SerializeTuple,
    SerializeTupleStruct, SerializeTupleVariant,
};
use korvo::{Serialize, Serializer};

/// One value of the data model, as a `Serializer` described it.
///
/// Names are the `&'static str` the serializer calls carried; maps and
/// struct fields keep the order they were written in.
#[derive(Clone, Debug, PartialEq)]
pub enum Value {
    /// `()`.
    Unit,
    /// A boolean.
    Bool(bool),
    /// An `i8`.
    I8(i8),
    /// An `i16`.
    I16(i16),
    /// An `i32`.
    I32(i32),
    /// An `i64`.
    I64(i64),
    /// An `i128`.
    I128(i128),
    /// A `u8`.
    U8(u8),
    /// A `u16`.
    U16(u16),
    /// A `u32`.
    U32(u32),
    /// A `u64`.
    U64(u64),
    /// A `u128`.
    U128(u128),
    /// An `f32`.
    F32(f32),
    /// An `f64`.
    F64(f64),
    /// A `char`.
    Char(char),
    /// A string.
    String(String),
    /// A byte string.
    Bytes(Vec<u8>),
    /// An absent optional value.
    None,
    /// A present optional value.
    Some(Box<Value>),
    /// A sequence.
    Seq(Vec<Value>),
    /// A tuple.
    Tuple(Vec<Value>),
    /// A map, entries in the order written.
    Map(Vec<(Value, Value)>),
    /// A unit struct: its name.
    UnitStruct(&'static str),
    /// A newtype struct: its name and content.
    NewtypeStruct(&'static str, Box<Value>),
    /// A tuple struct: its name and fields.
    TupleStruct(&'static str, Vec<Value>),
    /// A struct: its name and fields, in the order written.
    Struct(&'static str, Vec<(&'static str, Value)>),
    /// A unit variant.
    UnitVariant {
        /// The enum's name.
        name: &'static str,
        /// The variant's position.
        index: u32,
        /// The variant's name.
        variant: &'static str,
    },
    /// A newtype variant.
    NewtypeVariant {
        /// The enum's name.
        name: &'static str,
        /// The variant's position.
        index: u32,
        /// The variant's name.
        variant: &'static str,
        /// The variant's content.
        value: Box<Value>,
    },
    /// A tuple variant.
    TupleVariant {
        /// The enum's name.
        name: &'static str,
        /// The variant's position.
        index: u32,
        /// The variant's name.
        variant: &'static str,
        /// The variant's fields.
        fields: Vec<Value>,
    },
    /// A struct variant.
    StructVariant {
        /// The enum's name.
        name: &'static str,
        /// The variant's position.
        index: u32,
        /// The variant's name.
        variant: &'static str,
        /// The variant's fields, in the order written.
        fields: Vec<(&'static str, Value)>,
    },
}

impl Value {
    /// A string value.
    pub fn string(s: impl Into<String>) -> Value {
        Value::String(s.into())
    }

    /// A sequence of `items`.
    pub fn seq(items: impl IntoIterator<Item = Value>) -> Value {
        Value::Seq(items.into_iter().collect())
    }

    /// A map of `entries`, in order.
    pub fn map(entries: impl IntoIterator<Item = (Value, Value)>) -> Value {
        Value::Map(entries.into_iter().collect())
    }

    /// A struct named `name` with `fields`, in order.
    pub fn structure(
        name: &'static str,
        fields: impl IntoIterator<Item = (&'static str, Value)>,
    ) -> Value {
        Value::Struct(name, fields.into_iter().collect())
    }

    /// A present optional value.
    pub fn some(value: Value) -> Value {
        Value::Some(Box::new(value))
    }

    /// Whether the value holds other values: one level of nesting, counted
    /// against [`MAX_DEPTH`](crate::MAX_DEPTH) on every path that recurses.
    pub(crate) fn nests(&self) -> bool {
        !matches!(
            self,
            Value::Unit
                | Value::Bool(_)
                | Value::I8(_)
                | Value::I16(_)
                | Value::I32(_)
                | Value::I64(_)
                | Value::I128(_)
                | Value::U8(_)
                | Value::U16(_)
                | Value::U32(_)
                | Value::U64(_)
                | Value::U128(_)
                | Value::F32(_)
                | Value::F64(_)
                | Value::Char(_)
                | Value::String(_)
                | Value::Bytes(_)
                | Value::None
                | Value::UnitStruct(_)
                | Value::UnitVariant { .. }
        )
    }
}

macro_rules! from_scalar {
    ($($ty:ty => $variant:ident,)*) => {$(
        impl From<$ty> for Value {
            fn from(v: $ty) -> Value {
                Value::$variant(v)
            }
        }
    )*};
}

from_scalar! {
    bool => Bool,
    i8 => I8, i16 => I16, i32 => I32, i64 => I64, i128 => I128,
    u8 => U8, u16 => U16, u32 => U32, u64 => U64, u128 => U128,
    f32 => F32, f64 => F64,
    char => Char,
    String => String,
}

impl From<&str> for Value {
    fn from(v: &str) -> Value {
        Value::String(v.to_owned())
    }
}

/// Replays the tree: serializing a `Value` makes the calls that built it.
impl Serialize for Value {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        match self {
            Value::Unit => serializer.serialize_unit(),
            Value::Bool(v) => serializer.serialize_bool(*v),
            Value::I8(v) => serializer.serialize_i8(*v),
            Value::I16(v) => serializer.serialize_i16(*v),
            Value::I32(v) => serializer.serialize_i32(*v),
            Value::I64(v) => serializer.serialize_i64(*v),
            Value::I128(v) => serializer.serialize_i128(*v),
            Value::U8(v) => serializer.serialize_u8(*v),
            Value::U16(v) => serializer.serialize_u16(*v),
            Value::U32(v) => serializer.serialize_u32(*v),
            Value::U64(v) => serializer.serialize_u64(*v),
            Value::U128(v) => serializer.serialize_u128(*v),
            Value::F32(v) => serializer.serialize_f32(*v),
            Value::F64(v) => serializer.serialize_f64(*v),
            Value::Char(v) => serializer.serialize_char(*v),
            Value::String(v) => serializer.serialize_str(v),
            Value::Bytes(v) => serializer.serialize_bytes(v),
            Value::None => serializer.serialize_none(),
            Value::Some(v) => serializer.serialize_some(&**v),
            Value::Seq(items) => {
                let mut seq = serializer.serialize_seq(Some(items.len()))?;
                for item in items {
                    seq.serialize_element(item)?;
                }
                seq.end()
            }
            Value::Tuple(items) => {
                let mut tuple = serializer.serialize_tuple(items.len())?;
                for item in items {
                    tuple.serialize_element(item)?;
                }
                tuple.end()
            }
            Value::Map(entries) => {
                let mut map = serializer.serialize_map(Some(entries.len()))?;
                for (key, value) in entries {
                    map.serialize_entry(key, value)?;
                }
                map.end()
            }
            Value::UnitStruct(name) => serializer.serialize_unit_struct(name),
            Value::NewtypeStruct(name, v) => serializer.serialize_newtype_struct(name, &**v),
            Value::TupleStruct(name, items) => {
                let mut state = serializer.serialize_tuple_struct(name, items.len())?;
                for item in items {
                    state.serialize_field(item)?;
                }
                state.end()
            }
            Value::Struct(name, fields) => {
                let mut state = serializer.serialize_struct(name, fields.len())?;
                for (key, value) in fields {
                    state.serialize_field(key, value)?;
                }
                state.end()
            }
            Value::UnitVariant {
                name,
                index,
                variant,
            } => serializer.serialize_unit_variant(name, *index, variant),
            Value::NewtypeVariant {
                name,
                index,
                variant,
                value,
            } => serializer.serialize_newtype_variant(name, *index, variant, &**value),
            Value::TupleVariant {
                name,
                index,
                variant,
                fields,
            } => {
                let mut state =
                    serializer.serialize_tuple_variant(name, *index, variant, fields.len())?;
                for field in fields {
                    state.serialize_field(field)?;
                }
                state.end()
            }
            Value::StructVariant {
                name,
                index,
                variant,
                fields,
            } => {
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
