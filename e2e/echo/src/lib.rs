//! Test-only macros over the C++ core's token transport, linked like the
//! derives but kept out of the product crate.
//!
//! - `round_trip!{ tokens }` sends the tokens to C++ and back, checks inside
//!   the compiler that every record and every rebuilt token (kind, text,
//!   spacing, delimiter, span location) is unchanged, and expands to a
//!   `&[&str]` dump of the rebuilt tokens. A difference is a compile error.
//! - `error_at!{ N tokens }` makes C++ report a compile error located at the
//!   N-th of `tokens` (preorder: a group comes before its contents).
//! - `serialize_tokens!{ tokens }` runs the Serialize derive's entry point on
//!   any tokens, which the compiler never hands a derive (two items, a token
//!   after the item), to show how the entry point rejects them.
//! - `malformed_reply!(case)` hands the shim's rebuild step one of a table of
//!   malformed replies, as a faulty core might send: it must panic with a
//!   message naming the fault, never build wrong tokens or crash.
//! - `text_runs!{ item }` builds each derive's expansion of `item` twice,
//!   from the reply with its text runs and from the same expansion in records
//!   alone, and checks inside the compiler that the two agree: printed text,
//!   and per token its kind, text, spacing, delimiter and spans (their
//!   `Debug`, which gives the location and the hygiene context). Expands to
//!   the numbers of text records, `[serialize, deserialize]`; a difference is
//!   a compile error.

extern crate proc_macro;

#[path = "../../../derive/src/wire.rs"]
mod wire;

use proc_macro::{Delimiter, Literal, Span, TokenStream, TokenTree};

extern "C" {
    fn korvo_echo_tokens(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_echo_error_at(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_derive_serialize(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_derive_deserialize(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_echo_serialize_records(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_echo_deserialize_records(
        input: *const wire::WireTokens,
        out: *mut wire::Output,
    ) -> u32;
}

#[proc_macro]
pub fn serialize_tokens(input: TokenStream) -> TokenStream {
    wire::expand(korvo_derive_serialize, input)
}

#[proc_macro]
pub fn round_trip(input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input.clone());
    let reply = wire::call(korvo_echo_tokens, &flat);
    if let Some(i) = (0..flat.records.len().max(reply.records().len()))
        .find(|&i| flat.records.get(i) != reply.records().get(i))
    {
        return error(&format!(
            "record {i} changed: sent {:?}, got {:?}",
            flat.records.get(i),
            reply.records().get(i)
        ));
    }
    if reply.text() != flat.text.as_bytes() {
        return error("token text changed");
    }
    let rebuilt = reply.to_stream(&flat.spans);
    if let Err(difference) = same_trees(input, rebuilt.clone()) {
        return error(&difference);
    }
    let mut lines = Vec::new();
    dump(rebuilt, &mut lines);
    let items: Vec<String> = lines
        .iter()
        .map(|l| Literal::string(l).to_string())
        .collect();
    format!("&[{}] as &[&str]", items.join(", "))
        .parse()
        .unwrap()
}

#[proc_macro]
pub fn text_runs(input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    let derives: [(wire::Entry, wire::Entry); 2] = [
        (korvo_derive_serialize, korvo_echo_serialize_records),
        (korvo_derive_deserialize, korvo_echo_deserialize_records),
    ];
    let mut counts = Vec::new();
    for (entry, records_only) in derives {
        match same_from_text(&flat, entry, records_only) {
            Ok(count) => counts.push(format!("{count}usize")),
            Err(difference) => return error(&difference),
        }
    }
    format!("[{}]", counts.join(", ")).parse().unwrap()
}

// The number of text records in `entry`'s reply, if the tokens built from it
// equal those of `records_only`'s.
fn same_from_text(
    flat: &wire::Flat,
    entry: wire::Entry,
    records_only: wire::Entry,
) -> Result<usize, String> {
    let with_text = wire::call(entry, flat);
    let records = wire::call(records_only, flat);
    let count = |reply: &wire::Reply| {
        reply
            .records()
            .iter()
            .filter(|r| r.kind == wire::TEXT || r.kind == wire::TEXT_AGAIN)
            .count()
    };
    if count(&records) != 0 {
        return Err("the reply in records alone has text records".to_string());
    }
    let (from_text, from_records) = (
        with_text.to_stream(&flat.spans),
        records.to_stream(&flat.spans),
    );
    let (printed_text, printed_records) = (from_text.to_string(), from_records.to_string());
    if printed_text != printed_records {
        return Err(format!(
            "printed differently:\n{printed_text}\n{printed_records}"
        ));
    }
    let (mut a, mut b) = (Vec::new(), Vec::new());
    spanned_dump(from_text, &mut a);
    spanned_dump(from_records, &mut b);
    if let Some(i) = (0..a.len().max(b.len())).find(|&i| a.get(i) != b.get(i)) {
        return Err(format!(
            "token {i}: from text {:?}, from records {:?}",
            a.get(i),
            b.get(i)
        ));
    }
    Ok(count(&with_text))
}

#[proc_macro]
pub fn error_at(input: TokenStream) -> TokenStream {
    wire::expand(korvo_echo_error_at, input)
}

#[proc_macro]
pub fn malformed_reply(input: TokenStream) -> TokenStream {
    use wire::{
        Record, GROUP_CLOSE, GROUP_OPEN, IDENT, LITERAL, PUNCT, RAW_IDENT, TEXT, TEXT_AGAIN,
    };
    let record = |kind: u8, flag: u8, span: u32, text_start: u32, text_len: u32| Record {
        kind,
        flag,
        reserved: 0,
        span,
        span_open: span,
        span_close: span,
        text_start,
        text_len,
    };
    let case = input.to_string();
    let (records, text): (Vec<Record>, &[u8]) = match case.as_str() {
        "span_out_of_range" => (vec![record(IDENT, 0, 7, 0, 1)], b"x"),
        "text_out_of_bounds" => (vec![record(IDENT, 0, 0, 1, 4)], b"xy"),
        "text_not_utf8" => (vec![record(LITERAL, 0, 0, 0, 1)], b"\xff"),
        "stray_close" => (vec![record(GROUP_CLOSE, 0, 0, 0, 0)], b""),
        "unclosed_group" => (vec![record(GROUP_OPEN, 1, 0, 0, 0)], b""),
        "unknown_kind" => (vec![record(9, 0, 0, 0, 0)], b""),
        "unknown_delimiter" => (
            vec![
                record(GROUP_OPEN, 4, 0, 0, 0),
                record(GROUP_CLOSE, 0, 0, 0, 0),
            ],
            b"",
        ),
        "two_char_punct" => (vec![record(PUNCT, 0, 0, 0, 2)], b"::"),
        "punct_out_of_bounds" => (vec![record(PUNCT, 0, 0, 1, 1)], b":"),
        "unknown_spacing" => (vec![record(PUNCT, 2, 0, 0, 1)], b":"),
        "raw_without_prefix" => (vec![record(RAW_IDENT, 0, 0, 0, 1)], b"x"),
        "plain_with_prefix" => (vec![record(IDENT, 0, 0, 0, 3)], b"r#x"),
        "not_a_literal" => (vec![record(LITERAL, 0, 0, 0, 3)], b"1 2"),
        "repeat_not_kept" => (
            vec![record(TEXT, 0, 0, 0, 3), record(TEXT_AGAIN, 0, 0, 0, 0)],
            b"a b",
        ),
        "repeat_ahead" => (
            vec![record(TEXT_AGAIN, 0, 0, 0, 0), record(TEXT, 1, 0, 0, 3)],
            b"a b",
        ),
        other => return error(&format!("unknown case `{other}`")),
    };
    wire::rebuild(&records, text, &[Span::call_site()])
}

fn error(message: &str) -> TokenStream {
    format!("::core::compile_error!({})", Literal::string(message))
        .parse()
        .unwrap()
}

fn location(span: Span) -> String {
    let (start, end) = (span.start(), span.end());
    format!(
        "{}:{}:{}-{}:{}",
        span.file(),
        start.line(),
        start.column(),
        end.line(),
        end.column()
    )
}

fn delimiter_name(d: Delimiter) -> &'static str {
    match d {
        Delimiter::Parenthesis => "()",
        Delimiter::Brace => "{}",
        Delimiter::Bracket => "[]",
        Delimiter::None => "none",
    }
}

// What must survive the round trip: kind, text, spacing, delimiter, and where
// the token is. A rebuilt group's open/close spans widen to the whole group,
// so only its whole span is compared (the records check covers the indices).
fn describe(tree: &TokenTree) -> String {
    let what = match tree {
        TokenTree::Group(g) => format!("group {}", delimiter_name(g.delimiter())),
        TokenTree::Ident(i) => format!("ident {i}"),
        TokenTree::Punct(p) => format!("punct {} {:?}", p.as_char(), p.spacing()),
        TokenTree::Literal(l) => format!("literal {l}"),
    };
    format!("{what} at {}", location(tree.span()))
}

fn same_trees(a: TokenStream, b: TokenStream) -> Result<(), String> {
    let (a, b): (Vec<TokenTree>, Vec<TokenTree>) =
        (a.into_iter().collect(), b.into_iter().collect());
    if a.len() != b.len() {
        return Err(format!("{} tokens sent, {} came back", a.len(), b.len()));
    }
    for (x, y) in a.iter().zip(&b) {
        let (dx, dy) = (describe(x), describe(y));
        if dx != dy {
            return Err(format!("sent {dx}, got {dy}"));
        }
        if let (TokenTree::Group(x), TokenTree::Group(y)) = (x, y) {
            same_trees(x.stream(), y.stream())?;
        }
    }
    Ok(())
}

// One line per token: what `dump` gives, and every span's `Debug`.
fn spanned_dump(stream: TokenStream, lines: &mut Vec<String>) {
    for tree in stream {
        match tree {
            TokenTree::Group(g) => {
                lines.push(format!(
                    "open {} {:?} {:?} {:?}",
                    delimiter_name(g.delimiter()),
                    g.span(),
                    g.span_open(),
                    g.span_close()
                ));
                spanned_dump(g.stream(), lines);
                lines.push("close".to_string());
            }
            TokenTree::Ident(i) => lines.push(format!("ident {i} {:?}", i.span())),
            TokenTree::Punct(p) => lines.push(format!(
                "punct {} {:?} {:?}",
                p.as_char(),
                p.spacing(),
                p.span()
            )),
            TokenTree::Literal(l) => lines.push(format!("literal {l} {:?}", l.span())),
        }
    }
}

fn dump(stream: TokenStream, lines: &mut Vec<String>) {
    for tree in stream {
        match tree {
            TokenTree::Group(g) => {
                lines.push(format!("open {}", delimiter_name(g.delimiter())));
                dump(g.stream(), lines);
                lines.push("close".to_string());
            }
            TokenTree::Ident(i) => lines.push(format!("ident {i}")),
            TokenTree::Punct(p) => {
                let spacing = if p.spacing() == proc_macro::Spacing::Joint {
                    " joint"
                } else {
                    ""
                };
                lines.push(format!("punct {}{spacing}", p.as_char()));
            }
            TokenTree::Literal(l) => lines.push(format!("literal {l}")),
        }
    }
}
