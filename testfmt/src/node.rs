//! The tree a deserializer reads: parsed text or a borrowed view of a
//! [`Value`], each node knowing where it came from.

use crate::{Error, Value};
use std::borrow::Cow;
use std::fmt::Write;

/// How deep values may nest, in the text and in a value tree. Deeper input
/// is an error rather than a stack overflow, and so is writing a deeper
/// value: the serializer writes nothing it could not read back.
pub const MAX_DEPTH: usize = 128;

/// Where a node came from.
#[derive(Clone, Debug)]
pub(crate) enum Loc {
    /// A line and column (both from 1) of the text.
    Text { line: u32, column: u32 },
    /// A path into a value tree.
    Path(String),
}

impl Loc {
    pub(crate) fn describe(&self) -> String {
        match self {
            Loc::Text { line, column } => format!("line {} column {}", line, column),
            Loc::Path(path) => path.clone(),
        }
    }
}

#[derive(Debug)]
pub(crate) struct Node<'de> {
    pub kind: Kind<'de>,
    pub at: Loc,
}

#[derive(Debug)]
pub(crate) enum Kind<'de> {
    Unit,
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
    Str(Cow<'de, str>),
    Bytes(Cow<'de, [u8]>),
    None,
    Some(Box<Node<'de>>),
    /// A sequence, tuple or tuple struct.
    Seq(Vec<Node<'de>>),
    /// A map or struct; struct keys are strings.
    Map(Vec<(Node<'de>, Node<'de>)>),
    UnitStruct,
    NewtypeStruct(Box<Node<'de>>),
    /// An enum variant; the content is `None` for a unit variant, the value
    /// of a newtype variant, a `Seq` for a tuple variant and a `Map` for a
    /// struct variant.
    Variant {
        variant: Cow<'de, str>,
        content: Option<Box<Node<'de>>>,
    },
}

impl<'de> Node<'de> {
    /// A borrowed view of `value`, or an error if it nests too deep.
    pub(crate) fn from_value(value: &'de Value) -> Result<Node<'de>, Error> {
        view(value, "$".to_owned(), 0)
    }
}

/// The error for a compound value past [`MAX_DEPTH`], wherever it is met.
pub(crate) fn too_deep() -> Error {
    Error::new(format!("nesting deeper than {} levels", MAX_DEPTH))
}

fn view<'de>(value: &'de Value, path: String, depth: usize) -> Result<Node<'de>, Error> {
    if value.nests() && depth >= MAX_DEPTH {
        return Err(too_deep().or_at(|| path));
    }
    let inner = depth + 1;
    let items = |items: &'de [Value], path: &str| -> Result<Vec<Node<'de>>, Error> {
        items
            .iter()
            .enumerate()
            .map(|(i, item)| view(item, format!("{}[{}]", path, i), inner))
            .collect()
    };
    let fields = |fields: &'de [(&'static str, Value)],
                  path: &str|
     -> Result<Vec<(Node<'de>, Node<'de>)>, Error> {
        fields
            .iter()
            .map(|(key, value)| {
                let at = format!("{}.{}", path, key);
                let key = Node {
                    kind: Kind::Str(Cow::Borrowed(key)),
                    at: Loc::Path(at.clone()),
                };
                Ok((key, view(value, at, inner)?))
            })
            .collect()
    };
    let kind = match value {
        Value::Unit => Kind::Unit,
        Value::Bool(v) => Kind::Bool(*v),
        Value::I8(v) => Kind::I8(*v),
        Value::I16(v) => Kind::I16(*v),
        Value::I32(v) => Kind::I32(*v),
        Value::I64(v) => Kind::I64(*v),
        Value::I128(v) => Kind::I128(*v),
        Value::U8(v) => Kind::U8(*v),
        Value::U16(v) => Kind::U16(*v),
        Value::U32(v) => Kind::U32(*v),
        Value::U64(v) => Kind::U64(*v),
        Value::U128(v) => Kind::U128(*v),
        Value::F32(v) => Kind::F32(*v),
        Value::F64(v) => Kind::F64(*v),
        Value::Char(v) => Kind::Char(*v),
        Value::String(v) => Kind::Str(Cow::Borrowed(v)),
        Value::Bytes(v) => Kind::Bytes(Cow::Borrowed(v)),
        Value::None => Kind::None,
        Value::Some(v) => Kind::Some(Box::new(view(v, path.clone(), inner)?)),
        Value::Seq(v) | Value::Tuple(v) | Value::TupleStruct(_, v) => Kind::Seq(items(v, &path)?),
        Value::Map(entries) => Kind::Map(
            entries
                .iter()
                .enumerate()
                .map(|(i, (key, value))| {
                    let mut at = path.clone();
                    match key {
                        Value::Seq(_)
                        | Value::Tuple(_)
                        | Value::Map(_)
                        | Value::Some(_)
                        | Value::NewtypeStruct(..)
                        | Value::TupleStruct(..)
                        | Value::Struct(..)
                        | Value::NewtypeVariant { .. }
                        | Value::TupleVariant { .. }
                        | Value::StructVariant { .. } => {
                            let _ = write!(at, "[#{}]", i);
                        }
                        _ => {
                            let _ = write!(at, "[{}]", key);
                        }
                    }
                    Ok((view(key, at.clone(), inner)?, view(value, at, inner)?))
                })
                .collect::<Result<_, Error>>()?,
        ),
        Value::UnitStruct(_) => Kind::UnitStruct,
        Value::NewtypeStruct(_, v) => Kind::NewtypeStruct(Box::new(view(v, path.clone(), inner)?)),
        Value::Struct(_, v) => Kind::Map(fields(v, &path)?),
        Value::UnitVariant { variant, .. } => Kind::Variant {
            variant: Cow::Borrowed(variant),
            content: None,
        },
        Value::NewtypeVariant { variant, value, .. } => Kind::Variant {
            variant: Cow::Borrowed(variant),
            content: Some(Box::new(view(value, path.clone(), inner)?)),
        },
        Value::TupleVariant {
            variant, fields: v, ..
        } => Kind::Variant {
            variant: Cow::Borrowed(variant),
            content: Some(Box::new(Node {
                kind: Kind::Seq(items(v, &path)?),
                at: Loc::Path(path.clone()),
            })),
        },
        Value::StructVariant {
            variant, fields: v, ..
        } => Kind::Variant {
            variant: Cow::Borrowed(variant),
            content: Some(Box::new(Node {
                kind: Kind::Map(fields(v, &path)?),
                at: Loc::Path(path.clone()),
            })),
        },
    };
    Ok(Node {
        kind,
        at: Loc::Path(path),
    })
}
