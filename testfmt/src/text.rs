//! The text form of a [`Value`].
//!
//! `{}` prints one line; `{:#}` breaks every non-empty compound value into
//! one element per line, indented by two spaces. Strings and chars use Rust
//! escapes, floats always show a fraction or exponent, a one-element tuple
//! keeps its trailing comma (`(1,)`) and the empty tuple prints as `(,)`, so
//! that no two different trees share a text except for integer and float
//! widths and variant indices.
//!
//! Container and variant names print bare when they are identifiers that
//! read back as names (`Point`, `E::A`); any other name, and a container
//! named like a value word (`None`, `true`), prints in backquotes with a
//! string's escapes plus `` \` ``: `` `My Enum`::`My Variant`(1) ``.
//!
//! A tree nested deeper than [`MAX_DEPTH`] (which the serializer never
//! builds) fails to print with `fmt::Error` rather than recursing on.

use crate::parse::VALUE_WORDS;
use crate::{Value, MAX_DEPTH};
use std::fmt::{self, Display, Write};

/// The text form, one line or (`{:#}`) indented. A tree nested deeper than
/// [`MAX_DEPTH`], which only hand-building makes, fails with `fmt::Error`.
impl Display for Value {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        let pretty = formatter.alternate();
        Printer {
            out: formatter,
            pretty,
            depth: 0,
            levels: 0,
        }
        .value(self)
    }
}

struct Printer<'a, 'b> {
    out: &'a mut fmt::Formatter<'b>,
    pretty: bool,
    /// Indentation of the current line.
    depth: usize,
    /// Compound values enclosing the one being printed.
    levels: usize,
}

/// How a bracketed list prints its items.
#[derive(Clone, Copy)]
enum List {
    /// `( … )`, with a trailing comma after a single item.
    Tuple,
    /// `[ … ]` or `{ … }`.
    Plain(char, char),
}

impl Printer<'_, '_> {
    fn value(&mut self, value: &Value) -> fmt::Result {
        if !value.nests() {
            return self.shape(value);
        }
        if self.levels >= MAX_DEPTH {
            return Err(fmt::Error);
        }
        self.levels += 1;
        let result = self.shape(value);
        self.levels -= 1;
        result
    }

    fn shape(&mut self, value: &Value) -> fmt::Result {
        match value {
            Value::Unit => self.out.write_str("()"),
            Value::Bool(v) => write!(self.out, "{}", v),
            Value::I8(v) => write!(self.out, "{}", v),
            Value::I16(v) => write!(self.out, "{}", v),
            Value::I32(v) => write!(self.out, "{}", v),
            Value::I64(v) => write!(self.out, "{}", v),
            Value::I128(v) => write!(self.out, "{}", v),
            Value::U8(v) => write!(self.out, "{}", v),
            Value::U16(v) => write!(self.out, "{}", v),
            Value::U32(v) => write!(self.out, "{}", v),
            Value::U64(v) => write!(self.out, "{}", v),
            Value::U128(v) => write!(self.out, "{}", v),
            Value::F32(v) => write!(self.out, "{:?}", v),
            Value::F64(v) => write!(self.out, "{:?}", v),
            Value::Char(v) => write!(self.out, "{:?}", v),
            Value::String(v) => write!(self.out, "{:?}", v),
            Value::Bytes(v) => write!(self.out, "b\"{}\"", v.escape_ascii()),
            Value::None => self.out.write_str("None"),
            Value::Some(v) => {
                self.out.write_str("Some")?;
                self.wrapped(v)
            }
            Value::Seq(items) => self.list(List::Plain('[', ']'), items, Self::value),
            Value::Tuple(items) if items.is_empty() => self.out.write_str("(,)"),
            Value::Tuple(items) => self.list(List::Tuple, items, Self::value),
            Value::Map(entries) => self.list(List::Plain('{', '}'), entries, |p, (k, v)| {
                p.value(k)?;
                p.out.write_str(": ")?;
                p.value(v)
            }),
            Value::UnitStruct(name) => self.container(name),
            Value::NewtypeStruct(name, v) => {
                self.container(name)?;
                self.wrapped(v)
            }
            Value::TupleStruct(name, items) => {
                self.container(name)?;
                self.list(List::Tuple, items, Self::value)
            }
            Value::Struct(name, fields) => {
                self.container(name)?;
                self.fields(fields)
            }
            Value::UnitVariant { name, variant, .. } => self.variant(name, variant),
            Value::NewtypeVariant {
                name,
                variant,
                value,
                ..
            } => {
                self.variant(name, variant)?;
                self.wrapped(value)
            }
            Value::TupleVariant {
                name,
                variant,
                fields,
                ..
            } => {
                self.variant(name, variant)?;
                self.list(List::Tuple, fields, Self::value)
            }
            Value::StructVariant {
                name,
                variant,
                fields,
                ..
            } => {
                self.variant(name, variant)?;
                self.fields(fields)
            }
        }
    }

    fn container(&mut self, name: &str) -> fmt::Result {
        if is_identifier(name) && !VALUE_WORDS.contains(&name) {
            self.out.write_str(name)
        } else {
            self.quoted(name)
        }
    }

    fn variant(&mut self, name: &str, variant: &str) -> fmt::Result {
        self.container(name)?;
        self.out.write_str("::")?;
        // After `::` a name is never read as a value word.
        if is_identifier(variant) {
            self.out.write_str(variant)
        } else {
            self.quoted(variant)
        }
    }

    /// A name in backquotes, escaped as a string literal is, except that
    /// quotes stay as they are and a backquote is `` \` ``.
    fn quoted(&mut self, name: &str) -> fmt::Result {
        self.out.write_char('`')?;
        for c in name.chars() {
            match c {
                '`' => self.out.write_str("\\`")?,
                '"' | '\'' => self.out.write_char(c)?,
                c => write!(self.out, "{}", c.escape_debug())?,
            }
        }
        self.out.write_char('`')
    }

    fn wrapped(&mut self, inner: &Value) -> fmt::Result {
        self.out.write_char('(')?;
        self.value(inner)?;
        self.out.write_char(')')
    }

    fn fields(&mut self, fields: &[(&'static str, Value)]) -> fmt::Result {
        self.out.write_char(' ')?;
        self.list(List::Plain('{', '}'), fields, |p, (key, value)| {
            write!(p.out, "{:?}: ", key)?;
            p.value(value)
        })
    }

    fn list<T>(
        &mut self,
        kind: List,
        items: &[T],
        mut item: impl FnMut(&mut Self, &T) -> fmt::Result,
    ) -> fmt::Result {
        let (open, close) = match kind {
            List::Tuple => ('(', ')'),
            List::Plain(open, close) => (open, close),
        };
        self.out.write_char(open)?;
        if items.is_empty() {
            return self.out.write_char(close);
        }
        self.depth += 1;
        for (i, element) in items.iter().enumerate() {
            if i > 0 {
                self.out.write_char(',')?;
                if !self.pretty {
                    self.out.write_char(' ')?;
                }
            }
            self.newline()?;
            item(self, element)?;
        }
        if matches!(kind, List::Tuple) && items.len() == 1 {
            self.out.write_char(',')?;
        }
        self.depth -= 1;
        self.newline()?;
        self.out.write_char(close)
    }

    fn newline(&mut self) -> fmt::Result {
        if self.pretty {
            self.out.write_char('\n')?;
            for _ in 0..self.depth {
                self.out.write_str("  ")?;
            }
        }
        Ok(())
    }
}

/// Whether `name` reads back bare: a letter or `_`, then letters, digits and
/// `_`, which the reader's name characters all include.
fn is_identifier(name: &str) -> bool {
    let mut chars = name.chars();
    matches!(chars.next(), Some(c) if c == '_' || c.is_alphabetic())
        && chars.all(|c| c == '_' || c.is_alphanumeric())
}
