//! Tokens survive the trip through the C++ core unchanged: the macro checks
//! records, kinds, text, spacing, delimiters and span locations inside the
//! compiler (a difference fails the build); the dumps pin what was sent.

use korvo_echo::round_trip;

#[test]
fn identifiers_lifetimes_and_punctuation() {
    let dump = round_trip! { r#type r#fn x _ é 'a 'static :: -> => += ..= # ! $ ? ~ @ };
    let expected = [
        "ident r#type",
        "ident r#fn",
        "ident x",
        "ident _",
        "ident é",
        "punct ' joint",
        "ident a",
        "punct ' joint",
        "ident static",
        "punct : joint",
        "punct :",
        "punct - joint",
        "punct >",
        "punct = joint",
        "punct >",
        "punct + joint",
        "punct =",
        "punct . joint",
        "punct . joint",
        "punct =",
        "punct #",
        "punct !",
        "punct $",
        "punct ?",
        "punct ~",
        "punct @",
    ];
    assert_eq!(dump, expected);
}

#[test]
fn every_literal_form() {
    let dump = round_trip! {
        "s\n\"\u{e9}" r"raw" r#"raw "hash""# b"bytes\xff" br"raw" c"c\x01" cr"raw c"
        'c' '\u{1F600}' b'b' 1 1u8 0x1F_u32 0o7 0b1 1.5 1e10f64 2.5E-3_f32 1_000i128
    };
    let expected = [
        r#"literal "s\n\"\u{e9}""#,
        r#"literal r"raw""#,
        r###"literal r#"raw "hash""#"###,
        r#"literal b"bytes\xff""#,
        r#"literal br"raw""#,
        r#"literal c"c\x01""#,
        r#"literal cr"raw c""#,
        "literal 'c'",
        r"literal '\u{1F600}'",
        "literal b'b'",
        "literal 1",
        "literal 1u8",
        "literal 0x1F_u32",
        "literal 0o7",
        "literal 0b1",
        "literal 1.5",
        "literal 1e10f64",
        "literal 2.5E-3_f32",
        "literal 1_000i128",
    ];
    assert_eq!(dump, expected);
}

// The shim builds plain strings and decimal integers with the literal
// constructors instead of the compiler's parser; the round trip checks that
// they come back with the same text and location as the compiler's own, and
// that every near miss (escapes, leading zeros, `_`, values too large for the
// suffix, other bases) is still rebuilt exactly.
#[test]
fn literals_the_shim_constructs() {
    let dump = round_trip! {
        "" "plain" "it's ok #1 {x} ~" "tab\t" "é" "q\"q"
        0 7 42 18446744073709551616 340282366920938463463374607431768211456
        0u8 255u8 256u8 65535u16 7u32 0u64 1u128 9usize
        127i8 128i8 1i16 1i32 1i64 1i128 3isize
        00 007u32 1_0 1_u32 0x10 1e3 1u7
    };
    let expected = [
        r#"literal """#,
        r#"literal "plain""#,
        r#"literal "it's ok #1 {x} ~""#,
        r#"literal "tab\t""#,
        r#"literal "é""#,
        r#"literal "q\"q""#,
        "literal 0",
        "literal 7",
        "literal 42",
        "literal 18446744073709551616",
        "literal 340282366920938463463374607431768211456",
        "literal 0u8",
        "literal 255u8",
        "literal 256u8",
        "literal 65535u16",
        "literal 7u32",
        "literal 0u64",
        "literal 1u128",
        "literal 9usize",
        "literal 127i8",
        "literal 128i8",
        "literal 1i16",
        "literal 1i32",
        "literal 1i64",
        "literal 1i128",
        "literal 3isize",
        "literal 00",
        "literal 007u32",
        "literal 1_0",
        "literal 1_u32",
        "literal 0x10",
        "literal 1e3",
        "literal 1u7",
    ];
    assert_eq!(dump, expected);
}

#[test]
fn groups_and_doc_comments() {
    let dump = round_trip! {
        /// doc
        (a) [b] {c} ((nested {}))
    };
    let expected = [
        "punct #",
        "open []",
        "ident doc",
        "punct =",
        r#"literal " doc""#,
        "close",
        "open ()",
        "ident a",
        "close",
        "open []",
        "ident b",
        "close",
        "open {}",
        "ident c",
        "close",
        "open ()",
        "open ()",
        "ident nested",
        "open {}",
        "close",
        "close",
        "close",
    ];
    assert_eq!(dump, expected);
}

// Fragments captured by `macro_rules!` arrive as invisible (`Delimiter::None`)
// groups with spans in the macro's caller.
macro_rules! captured {
    ($e:expr, $t:ty, $l:literal, $lt:lifetime) => {
        round_trip!($e; $t; $l; $lt)
    };
}

#[test]
fn captured_fragments_keep_their_invisible_groups() {
    let dump = captured!(1 + f(x), Vec<u8>, -1, 'q);
    let expected = [
        "open none",
        "literal 1",
        "punct +",
        "ident f",
        "open ()",
        "ident x",
        "close",
        "close",
        "punct ;",
        "open none",
        "ident Vec",
        "punct <",
        "ident u8",
        "punct > joint",
        "close",
        "punct ;",
        "open none",
        "punct -",
        "literal 1",
        "close",
        "punct ;",
        "open none",
        "punct ' joint",
        "ident q",
        "close",
    ];
    assert_eq!(dump, expected);
}
