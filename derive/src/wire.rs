//! The flat token form shared with the C++ core; the layout matches
//! `core/platform/wire.hpp`.
//!
//! A token tree travels as a preorder sequence of fixed-size records plus one
//! UTF-8 text arena. A group is a group-open record (delimiter, whole/open/close
//! spans), its children, then a group-close record. Spans never cross: this side
//! keeps them in a table and sends indices; index 0 is `Span::call_site()`.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::ffi::c_void;
use std::fmt::Write;

pub const GROUP_OPEN: u8 = 0;
pub const GROUP_CLOSE: u8 = 1;
pub const IDENT: u8 = 2;
pub const RAW_IDENT: u8 = 3;
pub const PUNCT: u8 = 4;
pub const LITERAL: u8 = 5;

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
        let mut stack = vec![input.into_iter()];
        while let Some(iter) = stack.last_mut() {
            match iter.next() {
                None => {
                    stack.pop();
                    if !stack.is_empty() {
                        flat.records.push(Record {
                            kind: GROUP_CLOSE,
                            ..Record::EMPTY
                        });
                    }
                }
                Some(TokenTree::Group(group)) => {
                    let record = Record {
                        kind: GROUP_OPEN,
                        flag: delimiter_code(group.delimiter()),
                        span: flat.span(group.span()),
                        span_open: flat.span(group.span_open()),
                        span_close: flat.span(group.span_close()),
                        ..Record::EMPTY
                    };
                    flat.records.push(record);
                    stack.push(group.stream().into_iter());
                }
                Some(TokenTree::Ident(ident)) => {
                    let start = flat.text.len();
                    let _ = write!(flat.text, "{ident}");
                    let kind = if flat.text[start..].starts_with("r#") {
                        RAW_IDENT
                    } else {
                        IDENT
                    };
                    flat.leaf(kind, 0, start, ident.span());
                }
                Some(TokenTree::Punct(punct)) => {
                    let start = flat.text.len();
                    flat.text.push(punct.as_char());
                    let flag = (punct.spacing() == Spacing::Joint) as u8;
                    flat.leaf(PUNCT, flag, start, punct.span());
                }
                Some(TokenTree::Literal(literal)) => {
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

/// One pass over untrusted records: every index, range and text is checked.
pub fn rebuild(records: &[Record], text: &[u8], spans: &[Span]) -> TokenStream {
    let text = std::str::from_utf8(text)
        .unwrap_or_else(|_| internal(format_args!("reply text is not UTF-8")));
    let mut open: Vec<(Vec<TokenTree>, Delimiter, Span)> = Vec::new();
    let mut current: Vec<TokenTree> = Vec::with_capacity(records.len());
    for (i, record) in records.iter().enumerate() {
        let bad = |what: &str| -> ! { internal(format_args!("record {i}: {what}")) };
        let span = |index: u32| -> Span {
            *spans.get(index as usize).unwrap_or_else(|| {
                bad(&format!(
                    "span index {index} out of range ({} spans)",
                    spans.len()
                ))
            })
        };
        let slice = || -> &str {
            let start = record.text_start as usize;
            text.get(start..start + record.text_len as usize)
                .unwrap_or_else(|| bad("text range out of bounds"))
        };
        match record.kind {
            GROUP_OPEN => {
                let delimiter = match record.flag {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    _ => bad("unknown delimiter"),
                };
                let outer = std::mem::take(&mut current);
                open.push((outer, delimiter, span(record.span)));
            }
            GROUP_CLOSE => {
                let (outer, delimiter, whole) = open
                    .pop()
                    .unwrap_or_else(|| bad("group closed but never opened"));
                let mut group = Group::new(delimiter, current.into_iter().collect());
                group.set_span(whole);
                current = outer;
                current.push(group.into());
            }
            IDENT => {
                let name = slice();
                if name.starts_with("r#") {
                    bad("plain identifier with `r#`");
                }
                current.push(Ident::new(name, span(record.span)).into());
            }
            RAW_IDENT => {
                let name = slice()
                    .strip_prefix("r#")
                    .unwrap_or_else(|| bad("raw identifier without `r#`"));
                current.push(Ident::new_raw(name, span(record.span)).into());
            }
            PUNCT => {
                let mut chars = slice().chars();
                let ch = match (chars.next(), chars.next()) {
                    (Some(ch), None) if "=<>!~+-*/%^&|@.,;:#$?'".contains(ch) => ch,
                    _ => bad("invalid punctuation"),
                };
                let spacing = match record.flag {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    _ => bad("unknown spacing"),
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span(record.span));
                current.push(punct.into());
            }
            LITERAL => {
                let source = slice();
                let mut literal: Literal = source
                    .parse()
                    .unwrap_or_else(|_| bad(&format!("invalid literal `{source}`")));
                literal.set_span(span(record.span));
                current.push(literal.into());
            }
            other => bad(&format!("unknown record kind {other}")),
        }
    }
    if !open.is_empty() {
        internal(format_args!("group opened but never closed"));
    }
    current.into_iter().collect()
}
