//! Reads the text form back into a tree, borrowing every string, byte
//! string and name that holds no escape.
//!
//! Integers come back as `i64`/`u64` (or 128 bits when they need it) and
//! floats as `f64`: the text does not keep widths. Whitespace may stand
//! between any two tokens, so both the one-line and the indented forms read.

use crate::node::{too_deep, Kind, Loc, Node, MAX_DEPTH};
use crate::Error;
use std::borrow::Cow;

pub(crate) fn parse(text: &str) -> Result<Node<'_>, Error> {
    let mut parser = Parser {
        text,
        pos: 0,
        depth: 0,
        line: 1,
        column: 1,
        scanned: 0,
    };
    let node = parser.value()?;
    parser.skip_ws();
    if parser.pos < text.len() {
        return Err(parser.error_here("trailing characters after the value"));
    }
    Ok(node)
}

struct Parser<'de> {
    text: &'de str,
    pos: usize,
    depth: usize,
    // Line and column of `scanned`, advanced as nodes are placed.
    line: u32,
    column: u32,
    scanned: usize,
}

/// Bare words that read as values. A container of one of these names prints
/// quoted; after `::` they are plain variant names.
pub(crate) const VALUE_WORDS: [&str; 6] = ["true", "false", "None", "NaN", "inf", "Some"];

/// Characters that end a bare name.
fn ends_name(c: char) -> bool {
    c.is_whitespace() || "()[]{},:\"'".contains(c)
}

impl<'de> Parser<'de> {
    fn loc(&mut self, pos: usize) -> Loc {
        if pos < self.scanned {
            // Only errors look back; recount from the start.
            self.line = 1;
            self.column = 1;
            self.scanned = 0;
        }
        for c in self.text[self.scanned..pos].chars() {
            if c == '\n' {
                self.line = self.line.saturating_add(1);
                self.column = 1;
            } else {
                self.column = self.column.saturating_add(1);
            }
        }
        self.scanned = pos;
        Loc::Text {
            line: self.line,
            column: self.column,
        }
    }

    fn error_at(&mut self, pos: usize, message: impl Into<String>) -> Error {
        let at = self.loc(pos).describe();
        Error::new(message).or_at(|| at)
    }

    fn error_here(&mut self, message: impl Into<String>) -> Error {
        self.error_at(self.pos, message)
    }

    fn rest(&self) -> &'de str {
        &self.text[self.pos..]
    }

    fn peek(&self) -> Option<char> {
        self.rest().chars().next()
    }

    fn skip_ws(&mut self) {
        let rest = self.rest();
        let trimmed = rest.trim_start();
        self.pos += rest.len() - trimmed.len();
    }

    /// Skips whitespace and reports what comes next.
    fn next_char(&mut self) -> Option<char> {
        self.skip_ws();
        self.peek()
    }

    fn expect(&mut self, c: char) -> Result<(), Error> {
        match self.next_char() {
            Some(found) if found == c => {
                self.pos += c.len_utf8();
                Ok(())
            }
            Some(found) => Err(self.error_here(format!("expected `{}`, found `{}`", c, found))),
            None => Err(self.error_here(format!("expected `{}`, found the end of input", c))),
        }
    }

    fn eat(&mut self, c: char) -> bool {
        if self.next_char() == Some(c) {
            self.pos += c.len_utf8();
            true
        } else {
            false
        }
    }

    fn value(&mut self) -> Result<Node<'de>, Error> {
        let start = match self.next_char() {
            Some(_) => self.pos,
            None => return Err(self.error_here("expected a value, found the end of input")),
        };
        let at = self.loc(start);
        let kind = self.kind(start)?;
        Ok(Node { kind, at })
    }

    /// Parses a nested value one level deeper.
    fn nested<T>(
        &mut self,
        start: usize,
        parse: impl FnOnce(&mut Self) -> Result<T, Error>,
    ) -> Result<T, Error> {
        if self.depth >= MAX_DEPTH {
            let at = self.loc(start).describe();
            return Err(too_deep().or_at(|| at));
        }
        self.depth += 1;
        let result = parse(self);
        self.depth -= 1;
        result
    }

    fn kind(&mut self, start: usize) -> Result<Kind<'de>, Error> {
        let c = self.peek().unwrap_or(' ');
        match c {
            '(' => self.parenthesised(start),
            '[' => self.nested(start, |p| {
                p.pos += 1;
                Ok(Kind::Seq(p.items(']')?))
            }),
            '{' => self.nested(start, |p| {
                p.pos += 1;
                Ok(Kind::Map(p.entries()?))
            }),
            '"' => self.string().map(Kind::Str),
            '`' => {
                self.quoted_name()?;
                self.after_name(start)
            }
            '\'' => self.character().map(Kind::Char),
            '-' | '0'..='9' => self.number(),
            c if ends_name(c) => Err(self.error_here(format!("expected a value, found `{}`", c))),
            _ => self.named(start),
        }
    }

    /// `()`, `(,)` or a tuple.
    /// `()` is the unit, a scalar that nests nothing, as the writer counts
    /// it; a tuple is one level deeper.
    fn parenthesised(&mut self, start: usize) -> Result<Kind<'de>, Error> {
        self.pos += 1;
        if self.eat(')') {
            return Ok(Kind::Unit);
        }
        self.nested(start, |p| {
            if p.eat(',') {
                p.expect(')')?;
                return Ok(Kind::Seq(Vec::new()));
            }
            Ok(Kind::Seq(p.items(')')?))
        })
    }

    /// Comma-separated values up to `close`, a trailing comma allowed.
    fn items(&mut self, close: char) -> Result<Vec<Node<'de>>, Error> {
        let mut items = Vec::new();
        loop {
            if self.eat(close) {
                return Ok(items);
            }
            items.push(self.value()?);
            if !self.eat(',') {
                self.expect(close)?;
                return Ok(items);
            }
        }
    }

    /// `key: value` pairs up to `}`.
    fn entries(&mut self) -> Result<Vec<(Node<'de>, Node<'de>)>, Error> {
        let mut entries = Vec::new();
        loop {
            if self.eat('}') {
                return Ok(entries);
            }
            let key = self.value()?;
            self.expect(':')?;
            let value = self.value()?;
            entries.push((key, value));
            if !self.eat(',') {
                self.expect('}')?;
                return Ok(entries);
            }
        }
    }

    /// A run of bare name characters, borrowed from the text.
    fn name(&mut self) -> &'de str {
        let rest = self.rest();
        let len = rest.find(ends_name).unwrap_or(rest.len());
        self.pos += len;
        &rest[..len]
    }

    fn named(&mut self, start: usize) -> Result<Kind<'de>, Error> {
        if self.rest().starts_with("b\"") {
            self.pos += 1;
            return self.byte_string().map(Kind::Bytes);
        }
        let name = self.name();
        match name {
            "true" => return Ok(Kind::Bool(true)),
            "false" => return Ok(Kind::Bool(false)),
            "None" => return Ok(Kind::None),
            "NaN" => return Ok(Kind::F64(f64::NAN)),
            "inf" => return Ok(Kind::F64(f64::INFINITY)),
            "Some" => {
                return self.nested(start, |p| {
                    p.expect('(')?;
                    let inner = p.value()?;
                    p.expect(')')?;
                    Ok(Kind::Some(Box::new(inner)))
                })
            }
            _ => {}
        }
        self.after_name(start)
    }

    /// What follows a container's name: `::` and a variant, a tuple, a
    /// newtype's content, fields, or nothing for a unit struct.
    fn after_name(&mut self, start: usize) -> Result<Kind<'de>, Error> {
        if self.rest().starts_with("::") {
            self.pos += 2;
            let variant = if self.peek() == Some('`') {
                self.quoted_name()?
            } else {
                match self.name() {
                    "" => return Err(self.error_here("expected a variant name after `::`")),
                    name => Cow::Borrowed(name),
                }
            };
            let content = match self.next_char() {
                Some('(') => Some(self.nested(start, |p| p.variant_parens())?),
                Some('{') => Some(self.nested(start, |p| {
                    let at = p.loc(p.pos);
                    p.pos += 1;
                    Ok(Node {
                        kind: Kind::Map(p.entries()?),
                        at,
                    })
                })?),
                _ => None,
            };
            return Ok(Kind::Variant {
                variant,
                content: content.map(Box::new),
            });
        }
        match self.next_char() {
            Some('(') => self.nested(start, |p| {
                let (items, newtype) = p.struct_parens()?;
                Ok(match (newtype, items) {
                    (true, mut items) => Kind::NewtypeStruct(Box::new(items.remove(0))),
                    (false, items) => Kind::Seq(items),
                })
            }),
            Some('{') => self.nested(start, |p| {
                p.pos += 1;
                Ok(Kind::Map(p.entries()?))
            }),
            _ => Ok(Kind::UnitStruct),
        }
    }

    /// `(a)` (one item, no trailing comma: a newtype) or a tuple list.
    fn struct_parens(&mut self) -> Result<(Vec<Node<'de>>, bool), Error> {
        self.pos += 1;
        let mut items = Vec::new();
        loop {
            if self.eat(')') {
                return Ok((items, false));
            }
            items.push(self.value()?);
            if !self.eat(',') {
                self.expect(')')?;
                let newtype = items.len() == 1;
                return Ok((items, newtype));
            }
        }
    }

    /// The content of `E::V(…)`: the value of a newtype variant, or the
    /// fields of a tuple variant as a sequence.
    fn variant_parens(&mut self) -> Result<Node<'de>, Error> {
        let at = self.loc(self.pos);
        let (mut items, newtype) = self.struct_parens()?;
        Ok(if newtype {
            items.remove(0)
        } else {
            Node {
                kind: Kind::Seq(items),
                at,
            }
        })
    }

    fn number(&mut self) -> Result<Kind<'de>, Error> {
        let start = self.pos;
        let rest = self.rest();
        if rest.starts_with("-inf") {
            self.pos += 4;
            return Ok(Kind::F64(f64::NEG_INFINITY));
        }
        let mut len = 0;
        let mut prev = ' ';
        for (i, c) in rest.char_indices() {
            let sign_ok = (c == '-' || c == '+') && (i == 0 || prev == 'e' || prev == 'E');
            if !(c.is_ascii_alphanumeric() || c == '.' || c == '_' || sign_ok) {
                break;
            }
            prev = c;
            len = i + c.len_utf8();
        }
        self.pos += len;
        let token = &rest[..len];
        let is_float = token.contains(['.', 'e', 'E']);
        let parsed = if is_float {
            token.parse::<f64>().ok().map(Kind::F64)
        } else if token.starts_with('-') {
            token.parse::<i128>().ok().map(|v| match i64::try_from(v) {
                Ok(v) => Kind::I64(v),
                Err(_) => Kind::I128(v),
            })
        } else {
            token.parse::<u128>().ok().map(|v| match u64::try_from(v) {
                Ok(v) => Kind::U64(v),
                Err(_) => Kind::U128(v),
            })
        };
        parsed.ok_or_else(|| self.error_at(start, format!("invalid number `{}`", token)))
    }

    fn string(&mut self) -> Result<Cow<'de, str>, Error> {
        self.quoted('"', "unterminated string")
    }

    /// A name in backquotes.
    fn quoted_name(&mut self) -> Result<Cow<'de, str>, Error> {
        self.quoted('`', "unterminated quoted name")
    }

    /// Text up to `close`, with a string's escapes; in a quoted name also
    /// `` \` ``.
    fn quoted(&mut self, close: char, unterminated: &str) -> Result<Cow<'de, str>, Error> {
        let open = self.pos;
        self.pos += 1;
        let body_start = self.pos;
        let mut owned: Option<String> = None;
        loop {
            let c = match self.peek() {
                Some(c) => c,
                None => return Err(self.error_at(open, unterminated)),
            };
            match c {
                c if c == close => {
                    let body = &self.text[body_start..self.pos];
                    self.pos += 1;
                    return Ok(match owned {
                        Some(s) => Cow::Owned(s),
                        None => Cow::Borrowed(body),
                    });
                }
                '\\' => {
                    let buf =
                        owned.get_or_insert_with(|| self.text[body_start..self.pos].to_owned());
                    if close == '`' && self.rest().starts_with("\\`") {
                        self.pos += 2;
                        buf.push('`');
                        continue;
                    }
                    let escaped = self.escape(false)?;
                    // Escapes in a string are whole chars.
                    let buf_char = char::from_u32(escaped).expect("checked by escape");
                    buf.push(buf_char);
                }
                c => {
                    self.pos += c.len_utf8();
                    if let Some(buf) = owned.as_mut() {
                        buf.push(c);
                    }
                }
            }
        }
    }

    fn byte_string(&mut self) -> Result<Cow<'de, [u8]>, Error> {
        let open = self.pos;
        self.pos += 1;
        let body_start = self.pos;
        let mut owned: Option<Vec<u8>> = None;
        loop {
            let c = match self.peek() {
                Some(c) => c,
                None => return Err(self.error_at(open, "unterminated byte string")),
            };
            match c {
                '"' => {
                    let body = &self.text.as_bytes()[body_start..self.pos];
                    self.pos += 1;
                    return Ok(match owned {
                        Some(b) => Cow::Owned(b),
                        None => Cow::Borrowed(body),
                    });
                }
                '\\' => {
                    let buf = owned
                        .get_or_insert_with(|| self.text.as_bytes()[body_start..self.pos].to_vec());
                    let escaped = self.escape(true)?;
                    match u8::try_from(escaped) {
                        Ok(b) => buf.push(b),
                        Err(_) => {
                            return Err(self.error_here("a byte string escape must be one byte"))
                        }
                    }
                }
                c => {
                    self.pos += c.len_utf8();
                    if let Some(buf) = owned.as_mut() {
                        let mut utf8 = [0; 4];
                        buf.extend_from_slice(c.encode_utf8(&mut utf8).as_bytes());
                    }
                }
            }
        }
    }

    fn character(&mut self) -> Result<char, Error> {
        let open = self.pos;
        self.pos += 1;
        let c = match self.peek() {
            Some('\\') => {
                let code = self.escape(false)?;
                char::from_u32(code).expect("checked by escape")
            }
            Some('\'') | None => return Err(self.error_at(open, "empty or unterminated char")),
            Some(c) => {
                self.pos += c.len_utf8();
                c
            }
        };
        if self.peek() != Some('\'') {
            return Err(self.error_at(open, "unterminated char"));
        }
        self.pos += 1;
        Ok(c)
    }

    /// Reads one escape at `\`: a char's code, or a byte with `bytes`.
    fn escape(&mut self, bytes: bool) -> Result<u32, Error> {
        let start = self.pos;
        self.pos += 1;
        let c = match self.peek() {
            Some(c) => c,
            None => return Err(self.error_at(start, "unterminated escape")),
        };
        self.pos += c.len_utf8();
        let code = match c {
            'n' => '\n' as u32,
            'r' => '\r' as u32,
            't' => '\t' as u32,
            '0' => 0,
            '\\' | '\'' | '"' => c as u32,
            'x' => {
                let hex = self.rest().get(..2).unwrap_or("");
                let digits = hex.len() == 2 && hex.bytes().all(|b| b.is_ascii_hexdigit());
                let value = match u8::from_str_radix(hex, 16) {
                    Ok(v) if digits && (bytes || v < 0x80) => v,
                    _ => return Err(self.error_at(start, "invalid `\\x` escape")),
                };
                self.pos += 2;
                u32::from(value)
            }
            'u' if !bytes => {
                let rest = self.rest();
                let close = rest.find('}');
                let code = match (rest.strip_prefix('{'), close) {
                    (Some(_), Some(close))
                        if close <= 7 && rest[1..close].bytes().all(|b| b.is_ascii_hexdigit()) =>
                    {
                        u32::from_str_radix(&rest[1..close], 16)
                            .ok()
                            .filter(|code| char::from_u32(*code).is_some())
                    }
                    _ => None,
                };
                match code {
                    Some(code) => {
                        self.pos += close.unwrap_or(0) + 1;
                        code
                    }
                    None => return Err(self.error_at(start, "invalid `\\u` escape")),
                }
            }
            other => return Err(self.error_at(start, format!("unknown escape `\\{}`", other))),
        };
        Ok(code)
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn value_words_never_read_as_a_name() {
        for word in VALUE_WORDS {
            let read = parse(word).map(|node| node.kind);
            assert!(!matches!(read, Ok(Kind::UnitStruct)), "{word}");
        }
        assert!(matches!(
            parse("Other").map(|n| n.kind),
            Ok(Kind::UnitStruct)
        ));
    }
}
