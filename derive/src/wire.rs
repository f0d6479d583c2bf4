//! The flat token form shared with the C++ core; the layout matches
//! `core/platform/wire.hpp`.
//!
//! A token tree travels as a preorder sequence of fixed-size records plus one
//! UTF-8 text arena. A group is a group-open record (delimiter, whole/open/close
//! spans), its children, then a group-close record. Spans never cross: this side
//! keeps them in a table and sends indices; index 0 is `Span::call_site()`.
//! A group-open's `text_start` holds the number of the group's direct
//! children (in a reply with text records, of the trees built from records
//! for it): a capacity hint, which readers bound and never rely on.
//!
//! In a reply, a text record stands for a run of sibling tokens, all with the
//! call-site span, written as source text: the core has chosen and written
//! it so that the compiler's lexer gives back exactly those tokens. A text
//! record flagged as kept is repeated by later text-again records, whose
//! `text_start` numbers it among the reply's text records; its tokens are
//! copied there instead of lexed again.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::ffi::c_void;
use std::fmt::Write;

pub const GROUP_OPEN: u8 = 0;
pub const GROUP_CLOSE: u8 = 1;
pub const IDENT: u8 = 2;
pub const RAW_IDENT: u8 = 3;
pub const PUNCT: u8 = 4;
pub const LITERAL: u8 = 5;
pub const TEXT: u8 = 6;
pub const TEXT_AGAIN: u8 = 7;

/// `flag` is the delimiter of a group-open (0 parenthesis, 1 brace, 2 bracket,
/// 3 none) or the spacing of a punct (0 alone, 1 joint).
#[repr(C)]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Record {
    pub kind: u8,
    pub flag: u8,
    pub reserved: u16,
    pub span: u32,
    pub span_open: u32,
    pub span_close: u32,
    pub text_start: u32,
    pub text_len: u32,
}

/// Borrowed input of an entry point.
#[repr(C)]
pub struct WireTokens {
    records: *const Record,
    record_count: usize,
    text: *const u8,
    text_len: usize,
    span_count: u32,
}

/// Filled by an entry point; owned by C++ until `korvo_free_buffer(owner)`.
#[repr(C)]
pub struct Output {
    records: *const Record,
    record_count: usize,
    text: *const u8,
    text_len: usize,
    owner: *mut c_void,
}

const STATUS_OK: u32 = 0;
const STATUS_INTERNAL_FAILURE: u32 = 1;

/// A C++ entry point: decodes the input, expands, encodes the result.
pub type Entry = unsafe extern "C" fn(*const WireTokens, *mut Output) -> u32;

extern "C" {
    fn korvo_free_buffer(owner: *mut c_void);
}

#[cold]
fn internal(what: std::fmt::Arguments) -> ! {
    panic!("korvo: internal error in the token transport: {what}")
}

/// Tokens in flat form, with the span table their records index.
pub struct Flat {
    pub records: Vec<Record>,
    pub text: String,
    pub spans: Vec<Span>,
}

impl Flat {
    /// One pass over the stream; groups are walked with an explicit stack.
    pub fn from_stream(input: TokenStream) -> Flat {
        let mut flat = Flat {
            records: Vec::new(),
            text: String::new(),
            spans: vec![Span::call_site()],
        };
        // Per open group: its record and its direct children so far.
        let mut stack = vec![(input.into_iter(), usize::MAX, 0u32)];
        while let Some((iter, open, children)) = stack.last_mut() {
            let Some(tree) = iter.next() else {
                let (open, children) = (*open, *children);
                stack.pop();
                if !stack.is_empty() {
                    flat.records[open].text_start = children;
                    flat.records.push(Record {
                        kind: GROUP_CLOSE,
                        ..Record::EMPTY
                    });
                }
                continue;
            };
            *children = children.saturating_add(1);
            match tree {
                TokenTree::Group(group) => {
                    let record = Record {
                        kind: GROUP_OPEN,
                        flag: delimiter_code(group.delimiter()),
                        span: flat.span(group.span()),
                        span_open: flat.span(group.span_open()),
                        span_close: flat.span(group.span_close()),
                        ..Record::EMPTY
                    };
                    flat.records.push(record);
                    stack.push((group.stream().into_iter(), flat.records.len() - 1, 0));
                }
                TokenTree::Ident(ident) => {
                    let start = flat.text.len();
                    let _ = write!(flat.text, "{ident}");
                    let kind = if flat.text[start..].starts_with("r#") {
                        RAW_IDENT
                    } else {
                        IDENT
                    };
                    flat.leaf(kind, 0, start, ident.span());
                }
                TokenTree::Punct(punct) => {
                    let start = flat.text.len();
                    flat.text.push(punct.as_char());
                    let flag = (punct.spacing() == Spacing::Joint) as u8;
                    flat.leaf(PUNCT, flag, start, punct.span());
                }
                TokenTree::Literal(literal) => {
                    let start = flat.text.len();
                    let _ = write!(flat.text, "{literal}");
                    flat.leaf(LITERAL, 0, start, literal.span());
                }
            }
        }
        flat
    }

    fn span(&mut self, span: Span) -> u32 {
        let index = u32::try_from(self.spans.len())
            .unwrap_or_else(|_| internal(format_args!("too many spans")));
        self.spans.push(span);
        index
    }

    fn leaf(&mut self, kind: u8, flag: u8, start: usize, span: Span) {
        let offset = |n: usize| {
            u32::try_from(n).unwrap_or_else(|_| internal(format_args!("token text too large")))
        };
        let span = self.span(span);
        let record = Record {
            kind,
            flag,
            span,
            span_open: span,
            span_close: span,
            text_start: offset(start),
            text_len: offset(self.text.len() - start),
            ..Record::EMPTY
        };
        self.records.push(record);
    }

    fn as_wire(&self) -> WireTokens {
        WireTokens {
            records: self.records.as_ptr(),
            record_count: self.records.len(),
            text: self.text.as_ptr(),
            text_len: self.text.len(),
            span_count: self.spans.len() as u32,
        }
    }
}

impl Record {
    const EMPTY: Record = Record {
        kind: 0,
        flag: 0,
        reserved: 0,
        span: 0,
        span_open: 0,
        span_close: 0,
        text_start: 0,
        text_len: 0,
    };
}

fn delimiter_code(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

/// The C++ output buffer, freed on drop (also while a panic unwinds).
pub struct Reply {
    out: Output,
}

impl Reply {
    pub fn records(&self) -> &[Record] {
        if self.out.record_count == 0 {
            return &[];
        }
        if self.out.records.is_null() {
            internal(format_args!("null record buffer"));
        }
        // SAFETY: C++ keeps `record_count` records alive until `owner` is freed.
        unsafe { std::slice::from_raw_parts(self.out.records, self.out.record_count) }
    }

    pub fn text(&self) -> &[u8] {
        if self.out.text_len == 0 {
            return &[];
        }
        if self.out.text.is_null() {
            internal(format_args!("null text buffer"));
        }
        // SAFETY: as for `records`.
        unsafe { std::slice::from_raw_parts(self.out.text, self.out.text_len) }
    }

    /// Rebuilds the reply's tokens; span indices refer to `spans`.
    pub fn to_stream(&self, spans: &[Span]) -> TokenStream {
        rebuild(self.records(), self.text(), spans)
    }
}

impl Drop for Reply {
    fn drop(&mut self) {
        // SAFETY: `owner` came from C++ and is freed exactly once; null is allowed.
        unsafe { korvo_free_buffer(self.out.owner) }
    }
}

/// Calls `entry` on `flat`. An internal failure of the core becomes a panic
/// with its message, which the compiler reports as the derive's failure.
pub fn call(entry: Entry, flat: &Flat) -> Reply {
    let input = flat.as_wire();
    let mut reply = Reply {
        out: Output {
            records: std::ptr::null(),
            record_count: 0,
            text: std::ptr::null(),
            text_len: 0,
            owner: std::ptr::null_mut(),
        },
    };
    // SAFETY: `input` borrows `flat`, which outlives the call; `out` is writable.
    let status = unsafe { entry(&input, &mut reply.out) };
    match status {
        STATUS_OK => reply,
        STATUS_INTERNAL_FAILURE => {
            let message = String::from_utf8_lossy(reply.text()).into_owned();
            drop(reply);
            panic!("{message}")
        }
        other => internal(format_args!("the core returned status {other}")),
    }
}

/// Runs one C++ entry point on a token stream.
pub fn expand(entry: Entry, input: TokenStream) -> TokenStream {
    let flat = Flat::from_stream(input);
    call(entry, &flat).to_stream(&flat.spans)
}

/// The tokens of one list as they are rebuilt: the stream so far and the
/// trees not yet added to it. The stream grows in place: extending it with
/// trees or a text's stream is one call that appends to the compiler's own
/// stream, where collecting the pieces into a new one would copy them all.
struct Level {
    trees: Vec<TokenTree>,
    stream: TokenStream,
}

impl Level {
    fn with_capacity(trees: usize) -> Level {
        Level {
            trees: Vec::with_capacity(trees),
            stream: TokenStream::new(),
        }
    }

    fn add_trees(&mut self) {
        if !self.trees.is_empty() {
            self.stream.extend(std::mem::take(&mut self.trees));
        }
    }

    fn push_stream(&mut self, stream: TokenStream) {
        self.add_trees();
        // Into an empty stream, the text's stream moves without a call.
        self.stream.extend([stream]);
    }

    fn finish(mut self) -> TokenStream {
        self.add_trees();
        self.stream
    }
}

/// One pass over untrusted records: every index, range and text is checked.
///
/// Written for a proc macro built at opt-level 0, as a user's dev profile has
/// it: the loop avoids generic helpers from `std` (iterator adapters, `get`),
/// which would be compiled unoptimised into this crate.
pub fn rebuild(records: &[Record], text: &[u8], spans: &[Span]) -> TokenStream {
    let text = std::str::from_utf8(text)
        .unwrap_or_else(|_| internal(format_args!("reply text is not UTF-8")));
    let mut open: Vec<(Level, Delimiter, Span)> = Vec::new();
    // Per text record, its tokens if a text-again record repeats it.
    let mut texts: Vec<Option<TokenStream>> = Vec::new();
    let mut current = Level::with_capacity(records.len());
    // What the groups' capacity hints may reserve in all: one tree per record.
    let mut budget = records.len();
    let mut i = 0;
    while i < records.len() {
        let record = &records[i];
        // Each arm adds its tree to the list being built: moving trees out
        // of the match costs copies at opt-level 0.
        match record.kind {
            GROUP_OPEN => {
                let delimiter = match record.flag {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    _ => bad_record(i, "unknown delimiter"),
                };
                let hint = (record.text_start as usize).min(budget);
                budget -= hint;
                let outer = std::mem::replace(&mut current, Level::with_capacity(hint));
                open.push((outer, delimiter, span_at(spans, record.span, i)));
            }
            GROUP_CLOSE => {
                let (outer, delimiter, whole) = match open.pop() {
                    Some(group) => group,
                    None => bad_record(i, "group closed but never opened"),
                };
                let inner = std::mem::replace(&mut current, outer);
                let mut group = Group::new(delimiter, inner.finish());
                group.set_span(whole);
                current.trees.push(TokenTree::Group(group));
            }
            TEXT => {
                if record.flag > 1 || record.span != 0 {
                    bad_record(i, "text record with an unknown flag or a span");
                }
                // Lexed tokens take `Span::call_site()`, span 0 of the table.
                let source = text_at(text, record, i);
                let stream = match source.parse::<TokenStream>() {
                    Ok(stream) => stream,
                    Err(_) => bad_record(i, &format!("text that does not lex: `{source}`")),
                };
                // Flag 1: a text-again record repeats it.
                if record.flag == 1 {
                    texts.push(Some(stream.clone()));
                } else {
                    texts.push(None);
                }
                current.push_stream(stream);
            }
            TEXT_AGAIN => {
                let at = record.text_start as usize;
                if record.flag != 0 || record.span != 0 || record.text_len != 0 {
                    bad_record(i, "text-again record with a flag, span or text");
                }
                if at >= texts.len() {
                    bad_record(i, "repeats a text record not yet read");
                }
                match &texts[at] {
                    Some(stream) => current.push_stream(stream.clone()),
                    None => bad_record(i, "repeats a text record not kept"),
                }
            }
            IDENT => {
                let name = text_at(text, record, i);
                if is_raw(name) {
                    bad_record(i, "plain identifier with `r#`");
                }
                current.trees.push(TokenTree::Ident(Ident::new(
                    name,
                    span_at(spans, record.span, i),
                )));
            }
            RAW_IDENT => {
                let name = text_at(text, record, i);
                if !is_raw(name) {
                    bad_record(i, "raw identifier without `r#`");
                }
                current.trees.push(TokenTree::Ident(Ident::new_raw(
                    &name[2..],
                    span_at(spans, record.span, i),
                )));
            }
            PUNCT => {
                // One ASCII byte, read in place rather than sliced out.
                let (bytes, at) = (text.as_bytes(), record.text_start as usize);
                if record.text_len != 1 || at >= bytes.len() || !is_punct_char(bytes[at]) {
                    bad_record(i, "invalid punctuation");
                }
                let ch = bytes[at] as char;
                let spacing = match record.flag {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    _ => bad_record(i, "unknown spacing"),
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span_at(spans, record.span, i));
                current.trees.push(TokenTree::Punct(punct));
            }
            LITERAL => {
                let source = text_at(text, record, i);
                let mut literal = match literal(source) {
                    Some(literal) => literal,
                    None => bad_record(i, &format!("invalid literal `{source}`")),
                };
                literal.set_span(span_at(spans, record.span, i));
                current.trees.push(TokenTree::Literal(literal));
            }
            other => bad_record(i, &format!("unknown record kind {other}")),
        }
        i += 1;
    }
    if !open.is_empty() {
        internal(format_args!("group opened but never closed"));
    }
    current.finish()
}

#[cold]
fn bad_record(i: usize, what: &str) -> ! {
    internal(format_args!("record {i}: {what}"))
}

fn span_at(spans: &[Span], index: u32, i: usize) -> Span {
    // Indexed, not `get`: a slice's own indexing is no call at opt-level 0.
    let at = index as usize;
    if at >= spans.len() {
        bad_record(
            i,
            &format!("span index {index} out of range ({} spans)", spans.len()),
        );
    }
    spans[at]
}

fn text_at<'a>(text: &'a str, record: &Record, i: usize) -> &'a str {
    let start = record.text_start as usize;
    match text.get(start..start + record.text_len as usize) {
        Some(slice) => slice,
        None => bad_record(i, "text range out of bounds"),
    }
}

fn is_raw(name: &str) -> bool {
    let bytes = name.as_bytes();
    bytes.len() >= 2 && bytes[0] == b'r' && bytes[1] == b'#'
}

fn is_punct_char(byte: u8) -> bool {
    matches!(
        byte,
        b'=' | b'<'
            | b'>'
            | b'!'
            | b'~'
            | b'+'
            | b'-'
            | b'*'
            | b'/'
            | b'%'
            | b'^'
            | b'&'
            | b'|'
            | b'@'
            | b'.'
            | b','
            | b';'
            | b':'
            | b'#'
            | b'$'
            | b'?'
            | b'\''
    )
}

/// The literal `source` spells. The compiler's own literal parser is a round
/// trip to the compiler each time; the constructors are several times cheaper,
/// so they build every literal whose text they reproduce exactly: plain string
/// literals and decimal integers. Anything else is parsed.
fn literal(source: &str) -> Option<Literal> {
    let bytes = source.as_bytes();
    let fast = match bytes.first() {
        Some(b'"') => plain_string(bytes).map(|inner| Literal::string(&source[1..1 + inner])),
        Some(b'0'..=b'9') => decimal_integer(bytes),
        _ => None,
    };
    match fast {
        Some(literal) => Some(literal),
        None => source.parse().ok(),
    }
}

/// For `"..."` whose content `Literal::string` leaves unescaped (printable
/// ASCII other than `"` and `\`), the content's length.
fn plain_string(bytes: &[u8]) -> Option<usize> {
    let n = bytes.len();
    if n < 2 || bytes[n - 1] != b'"' {
        return None;
    }
    let mut k = 1;
    while k < n - 1 {
        let byte = bytes[k];
        if byte < 0x20 || byte > 0x7e || byte == b'"' || byte == b'\\' {
            return None;
        }
        k += 1;
    }
    Some(n - 2)
}

/// A decimal integer, unsuffixed or with an integer suffix, written as the
/// constructors write it: no leading zeros, no `_`, a value that fits.
fn decimal_integer(bytes: &[u8]) -> Option<Literal> {
    let mut value: u128 = 0;
    let mut k = 0;
    while k < bytes.len() && bytes[k].is_ascii_digit() {
        value = value
            .checked_mul(10)?
            .checked_add((bytes[k] - b'0') as u128)?;
        k += 1;
    }
    if k > 1 && bytes[0] == b'0' {
        return None;
    }
    let suffix = &bytes[k..];
    Some(match suffix {
        b"" => Literal::u128_unsuffixed(value),
        b"u8" => Literal::u8_suffixed(u8::try_from(value).ok()?),
        b"u16" => Literal::u16_suffixed(u16::try_from(value).ok()?),
        b"u32" => Literal::u32_suffixed(u32::try_from(value).ok()?),
        b"u64" => Literal::u64_suffixed(u64::try_from(value).ok()?),
        b"u128" => Literal::u128_suffixed(value),
        b"usize" => Literal::usize_suffixed(usize::try_from(value).ok()?),
        b"i8" => Literal::i8_suffixed(i8::try_from(value).ok()?),
        b"i16" => Literal::i16_suffixed(i16::try_from(value).ok()?),
        b"i32" => Literal::i32_suffixed(i32::try_from(value).ok()?),
        b"i64" => Literal::i64_suffixed(i64::try_from(value).ok()?),
        b"i128" => Literal::i128_suffixed(i128::try_from(value).ok()?),
        b"isize" => Literal::isize_suffixed(isize::try_from(value).ok()?),
        _ => return None,
    })
}
