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
//! A container or variant name that is not an identifier, or a container
//! named like a value (`None`, `true`), prints in backquotes with a
//! string's escapes: `` `My Enum`::`My Variant`(1) ``.
//!
//! The serializer is strict: a compound value must write exactly the number
//! of elements or fields it announced, and map keys and values must pair up.
//! That turns a wrong length expression in generated code into an error.
//!
//! Both forms read back: [`from_value`] and [`from_text`] deserialize a
//! tree or a text, lending strings and bytes to borrowing types wherever the
//! input holds them unescaped, and placing every error in the input (a path
//! such as `$.items[2]`, or `line 3 column 7`). Values nest at most
//! [`MAX_DEPTH`] levels deep, when written as when read.

#![deny(missing_docs)]

mod de;
mod error;
mod node;
mod parse;
mod ser;
mod text;
mod value;

pub use de::Deserializer;
pub use error::Error;
pub use node::MAX_DEPTH;
pub use ser::Serializer;
pub use value::Value;

use korvo::{Deserialize, Serialize};
use node::Node;

/// Input made ready for deserializing: a parsed text or a view of a tree.
pub struct Document<'de> {
    root: Node<'de>,
}

impl<'de> Document<'de> {
    /// Parses the text form (one-line or indented).
    pub fn parse(text: &'de str) -> Result<Self, Error> {
        parse::parse(text).map(|root| Document { root })
    }

    /// Views a value tree, borrowing its strings and bytes.
    pub fn from_value(value: &'de Value) -> Result<Self, Error> {
        Node::from_value(value).map(|root| Document { root })
    }

    /// A deserializer over the whole input.
    pub fn deserializer(&self) -> Deserializer<'_, 'de> {
        Deserializer::new(&self.root)
    }

    /// Deserializes a `T` from the whole input.
    pub fn deserialize<T: Deserialize<'de>>(&self) -> Result<T, Error> {
        T::deserialize(self.deserializer()).map_err(|e| e.or_at(|| self.root.at.describe()))
    }
}

/// Deserializes a `T` from a value tree; `T` may borrow from the tree.
pub fn from_value<'de, T: Deserialize<'de>>(value: &'de Value) -> Result<T, Error> {
    Document::from_value(value)?.deserialize()
}

/// Deserializes a `T` from the text form; `T` may borrow from the text.
pub fn from_text<'de, T: Deserialize<'de>>(text: &'de str) -> Result<T, Error> {
    Document::parse(text)?.deserialize()
}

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
