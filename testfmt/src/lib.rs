//! A small self-describing format for testing korvo derives.
//!
//! Serializing a value gives a [`Value`] tree that keeps everything the
//! `Serializer` calls said: integer widths, container and variant names,
//! variant indices, and entry order. The tree prints as a deterministic
//! JSON-like text for assertions and examples:
//!
//! ```text
//! Point {"x": 1, "y": -2}      a struct        [1, 2]         a sequence
//! Id(7)                        newtype struct  (1, "a")       a tuple
//! Shape::Circle {"r": 1.5}     struct variant  {"k": true}    a map
//! ```
//!
//! The serializer is strict: a compound value must write exactly the number
//! of elements or fields it announced, and map keys and values must pair up.
//! That turns a wrong length expression in generated code into an error.

#![deny(missing_docs)]

mod error;
mod ser;
mod text;
mod value;

pub use error::Error;
pub use ser::Serializer;
pub use value::Value;

use korvo::Serialize;

/// Serializes `value` into a [`Value`] tree.
pub fn to_value<T: ?Sized + Serialize>(value: &T) -> Result<Value, Error> {
    value.serialize(Serializer::new())
}

/// Serializes `value` and also returns the fields its `Serialize` impl
/// reported as skipped (`skip_field`), each as `Container.field` or
/// `Enum::Variant.field`, in the order they were skipped.
pub fn to_value_with_skips<T: ?Sized + Serialize>(
    value: &T,
) -> Result<(Value, Vec<String>), Error> {
    let serializer = Serializer::new();
    let skips = serializer.skip_log();
    let value = value.serialize(serializer)?;
    let skipped = skips.take();
    Ok((value, skipped))
}

/// Serializes `value` and renders it as one line of text.
pub fn to_text<T: ?Sized + Serialize>(value: &T) -> Result<String, Error> {
    Ok(to_value(value)?.to_string())
}

/// Serializes `value` and renders it indented, one element per line.
pub fn to_text_pretty<T: ?Sized + Serialize>(value: &T) -> Result<String, Error> {
    Ok(format!("{:#}", to_value(value)?))
}
