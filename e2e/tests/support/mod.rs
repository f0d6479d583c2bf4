//! What the end-to-end test files share: an exact rendering of a value tree
//! that keeps integer widths and variant indices, so a table of cases can
//! compare one line per value; and round trips and error checks through the
//! test format's tree and text forms.

#![allow(dead_code)]

use korvo::de::DeserializeOwned;
use korvo::Serialize;
use korvo_testfmt::{to_value, to_value_with_skips, Error, Serializer, Value};
use std::fmt::{Debug, Write};

/// Serializes `value` and reads it back through the tree, the one-line text
/// and the indented text, asserting each time that the same value returns.
/// Returns the one-line text.
pub fn round_trip<T>(value: &T) -> String
where
    T: Serialize + DeserializeOwned + PartialEq + Debug,
{
    let tree = to_value(value).unwrap_or_else(|e| panic!("{value:?} does not serialize: {e}"));
    let back: T = korvo_testfmt::from_value(&tree)
        .unwrap_or_else(|e| panic!("{value:?} does not read back from its tree {tree}: {e}"));
    assert_eq!(&back, value, "through the tree {tree}");
    let text = tree.to_string();
    let back: T = korvo_testfmt::from_text(&text)
        .unwrap_or_else(|e| panic!("{value:?} does not read back from {text}: {e}"));
    assert_eq!(&back, value, "through the text {text}");
    let pretty = format!("{tree:#}");
    let back: T = korvo_testfmt::from_text(&pretty)
        .unwrap_or_else(|e| panic!("{value:?} does not read back from\n{pretty}\n{e}"));
    assert_eq!(&back, value, "through the text\n{pretty}");
    text
}

/// Serializes `value` and reads the tree back as a `U` (for types whose
/// Deserialize side reads another shape, or to read a value as another type).
pub fn read_as<T: ?Sized + Serialize, U: DeserializeOwned>(value: &T) -> Result<U, String> {
    let tree = to_value(value).map_err(|e| format!("serialize: {e}"))?;
    korvo_testfmt::from_value(&tree).map_err(|e| e.to_string())
}

/// Deserializes `text`; an error comes back as its message and location.
pub fn from_text<T: DeserializeOwned>(text: &str) -> Result<T, String> {
    korvo_testfmt::from_text(text).map_err(|e| e.to_string())
}

/// Deserializes `tree`; an error comes back as its message and location.
pub fn from_value<T: DeserializeOwned>(tree: &Value) -> Result<T, String> {
    korvo_testfmt::from_value(tree).map_err(|e| e.to_string())
}

/// The error (message and location) of deserializing `text` as a `T`;
/// panics if it deserializes.
pub fn text_error<T: DeserializeOwned + Debug>(text: &str) -> String {
    match korvo_testfmt::from_text::<T>(text) {
        Ok(value) => panic!("{text} read as {value:?}, expected an error"),
        Err(e) => e.to_string(),
    }
}

/// The error message, without location, of deserializing `text` as a `T`.
pub fn text_error_message<T: DeserializeOwned + Debug>(text: &str) -> String {
    match korvo_testfmt::from_text::<T>(text) {
        Ok(value) => panic!("{text} read as {value:?}, expected an error"),
        Err(e) => e.message().to_owned(),
    }
}

/// Round-trips each value (the failure names the value and its text).
#[macro_export]
macro_rules! round_trips {
    ($($value:expr;)*) => {$(
        $crate::support::round_trip(&$value);
    )*};
}

/// Round-trips a value of a type that borrows from its input, through the
/// tree and the text, reading it back as `$ty` (with `'_` lifetimes).
#[macro_export]
macro_rules! round_trip_borrowed {
    ($value:expr, $ty:ty) => {{
        let value = &$value;
        let tree = korvo_testfmt::to_value(value).expect("serializes");
        let back: $ty = korvo_testfmt::from_value(&tree)
            .unwrap_or_else(|e| panic!("from the tree {tree}: {e}"));
        assert_eq!(&back, value, "through the tree {tree}");
        let text = tree.to_string();
        let back: $ty =
            korvo_testfmt::from_text(&text).unwrap_or_else(|e| panic!("from {text}: {e}"));
        assert_eq!(&back, value, "through the text {text}");
    }};
}

/// Has no `Serialize` or `Deserialize` impl: a field of this type compiles
/// only if the derives never write or read it. Its default is what a
/// skipped field reads back as.
#[derive(Debug, Default, PartialEq)]
pub struct Opaque;

pub fn is_zero(n: &u32) -> bool {
    *n == 0
}

pub fn as_hex<S: korvo::Serializer>(n: &u32, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&format!("{n:#x}"))
}

/// A whole-variant writer for two fields.
pub fn joined<S: korvo::Serializer>(a: &u8, b: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str(&format!("{a}-{b}"))
}

/// A whole-variant writer for a unit variant.
pub fn unit_text<S: korvo::Serializer>(serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_str("unit")
}

/// A whole-variant writer that makes a map of two fields.
pub fn as_map<S: korvo::Serializer>(x: &u8, y: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    use korvo::ser::SerializeMap;
    let mut map = serializer.serialize_map(Some(2))?;
    map.serialize_entry("x", x)?;
    map.serialize_entry("y", y)?;
    map.end()
}

pub mod upper {
    pub fn serialize<S: korvo::Serializer>(s: &str, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_str(&s.to_uppercase())
    }
}

#[derive(korvo_derive::Serialize, korvo_derive::Deserialize, Debug, PartialEq)]
pub struct Inner {
    pub a: u8,
    pub b: u8,
}

/// Serializes `value` and renders the tree exactly, or `error: …`.
pub fn exact<T: ?Sized + Serialize>(value: &T) -> String {
    render(to_value(value))
}

/// Renders what `serialize` (an inherent remote `serialize` fn, say) made of
/// a fresh test serializer.
pub fn exact_with(serialize: impl FnOnce(Serializer) -> Result<Value, Error>) -> String {
    render(serialize(Serializer::new()))
}

/// The fields the value's impl reported through `skip_field`.
pub fn skips<T: ?Sized + Serialize>(value: &T) -> Vec<String> {
    to_value_with_skips(value).expect("serializes").1
}

fn render(result: Result<Value, Error>) -> String {
    match result {
        Ok(value) => {
            let mut out = String::new();
            write_value(&mut out, &value);
            out
        }
        Err(e) => format!("error: {}", e.message()),
    }
}

/// `1u8`, `E::V@2(..)`: suffixes and `@index` where the plain text form
/// drops them; a one-element tuple-like list keeps a trailing comma.
fn write_value(out: &mut String, value: &Value) {
    match value {
        Value::Unit => out.push_str("()"),
        Value::Bool(v) => write!(out, "{v}").unwrap(),
        Value::I8(v) => write!(out, "{v}i8").unwrap(),
        Value::I16(v) => write!(out, "{v}i16").unwrap(),
        Value::I32(v) => write!(out, "{v}i32").unwrap(),
        Value::I64(v) => write!(out, "{v}i64").unwrap(),
        Value::I128(v) => write!(out, "{v}i128").unwrap(),
        Value::U8(v) => write!(out, "{v}u8").unwrap(),
        Value::U16(v) => write!(out, "{v}u16").unwrap(),
        Value::U32(v) => write!(out, "{v}u32").unwrap(),
        Value::U64(v) => write!(out, "{v}u64").unwrap(),
        Value::U128(v) => write!(out, "{v}u128").unwrap(),
        Value::F32(v) => write!(out, "{v:?}f32").unwrap(),
        Value::F64(v) => write!(out, "{v:?}f64").unwrap(),
        Value::Char(v) => write!(out, "{v:?}").unwrap(),
        Value::String(v) => write!(out, "{v:?}").unwrap(),
        Value::Bytes(v) => write!(out, "b\"{}\"", v.escape_ascii()).unwrap(),
        Value::None => out.push_str("None"),
        Value::Some(v) => {
            out.push_str("Some(");
            write_value(out, v);
            out.push(')');
        }
        Value::Seq(items) => list(out, "[", "]", items, false),
        // `()` is the unit value.
        Value::Tuple(items) if items.is_empty() => out.push_str("(,)"),
        Value::Tuple(items) => list(out, "(", ")", items, true),
        Value::Map(entries) => {
            out.push('{');
            for (i, (k, v)) in entries.iter().enumerate() {
                if i > 0 {
                    out.push_str(", ");
                }
                write_value(out, k);
                out.push_str(": ");
                write_value(out, v);
            }
            out.push('}');
        }
        Value::UnitStruct(name) => out.push_str(name),
        Value::NewtypeStruct(name, v) => {
            write!(out, "{name}(").unwrap();
            write_value(out, v);
            out.push(')');
        }
        Value::TupleStruct(name, items) => {
            out.push_str(name);
            list(out, "(", ")", items, true);
        }
        Value::Struct(name, fields) => {
            out.push_str(name);
            out.push(' ');
            struct_fields(out, fields);
        }
        Value::UnitVariant {
            name,
            index,
            variant,
        } => write!(out, "{name}::{variant}@{index}").unwrap(),
        Value::NewtypeVariant {
            name,
            index,
            variant,
            value,
        } => {
            write!(out, "{name}::{variant}@{index}(").unwrap();
            write_value(out, value);
            out.push(')');
        }
        Value::TupleVariant {
            name,
            index,
            variant,
            fields,
        } => {
            write!(out, "{name}::{variant}@{index}").unwrap();
            list(out, "(", ")", fields, true);
        }
        Value::StructVariant {
            name,
            index,
            variant,
            fields,
        } => {
            write!(out, "{name}::{variant}@{index} ").unwrap();
            struct_fields(out, fields);
        }
    }
}

fn list(out: &mut String, open: &str, close: &str, items: &[Value], tuple_like: bool) {
    out.push_str(open);
    for (i, item) in items.iter().enumerate() {
        if i > 0 {
            out.push_str(", ");
        }
        write_value(out, item);
    }
    if tuple_like && items.len() == 1 {
        out.push(',');
    }
    out.push_str(close);
}

fn struct_fields(out: &mut String, fields: &[(&'static str, Value)]) {
    out.push('{');
    for (i, (key, v)) in fields.iter().enumerate() {
        if i > 0 {
            out.push_str(", ");
        }
        write!(out, "{key:?}: ").unwrap();
        write_value(out, v);
    }
    out.push('}');
}

/// Asserts each `value => "exact rendering"` pair, naming the failing value.
#[macro_export]
macro_rules! expect {
    ($($value:expr => $want:expr;)*) => {$(
        assert_eq!($crate::support::exact(&$value), $want, "{}", stringify!($value));
    )*};
}

/// Asserts each `value => "exact rendering"` pair, and that each value
/// reads back equal through the tree and both texts.
#[macro_export]
macro_rules! expect_round_trip {
    ($($value:expr => $want:expr;)*) => {$(
        {
            let value = $value;
            assert_eq!($crate::support::exact(&value), $want, "{}", stringify!($value));
            $crate::support::round_trip(&value);
        }
    )*};
}
