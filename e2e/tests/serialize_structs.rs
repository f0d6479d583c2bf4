//! Serialize derives on structs, compiled by rustc and serialized through
//! the test format: every body form, names, skips, custom functions,
//! flatten, the struct tag, packed layouts, transparent, `into` and a
//! renamed runtime path. Where the Deserialize derive supports the same
//! shape, each value also reads back equal through the tree and the texts.

// Skipped fields are never read, by design.
#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::collections::BTreeMap;
use std::marker::PhantomData;
use support::{as_hex, is_zero, upper, Inner, Opaque};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Id(u64);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Pair(u8, i16);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct EmptyTuple();

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct EmptyBraced {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Nested {
    id: Id,
    at: Point,
    tags: Vec<String>,
    note: Option<String>,
    unit: (),
}

/// Doc comments and configuration attributes are not korvo's; the
/// compiler applies `cfg` and `cfg_attr` before the derive runs.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[cfg_attr(all(), korvo(rename = "Configured"))]
pub(crate) struct Attrs {
    /// A documented field.
    #[cfg_attr(all(), korvo(rename = "A"))]
    pub a: u8,
    #[cfg(any())]
    gone: Opaque,
    #[allow(unused)]
    b: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Tree {
    value: u8,
    children: Vec<Self>,
    parent: Option<Box<Self>>,
}

#[test]
fn each_struct_form_makes_its_call() {
    expect_round_trip! {
        Unit => "Unit";
        Id(7) => "Id(7u64)";
        Pair(1, -2) => "Pair(1u8, -2i16)";
        EmptyTuple() => "EmptyTuple()";
        EmptyBraced {} => "EmptyBraced {}";
        Point { x: 1, y: -2 } => r#"Point {"x": 1i32, "y": -2i32}"#;
        Nested {
            id: Id(1),
            at: Point { x: 0, y: 5 },
            tags: vec!["a".into(), "b".into()],
            note: Some("n".into()),
            unit: (),
        } => r#"Nested {"id": Id(1u64), "at": Point {"x": 0i32, "y": 5i32}, "tags": ["a", "b"], "note": Some("n"), "unit": ()}"#;
        Attrs { a: 1, b: 2 } => r#"Configured {"A": 1u8, "b": 2u8}"#;
        Tree { value: 1, children: vec![Tree { value: 2, children: vec![], parent: None }], parent: None }
            => r#"Tree {"value": 1u8, "children": [Tree {"value": 2u8, "children": [], "parent": None}], "parent": None}"#;
    }
}

#[derive(Serialize)]
#[korvo(rename = "renamed")]
struct Renamed {
    #[korvo(rename = "ID")]
    id: u8,
    #[korvo(rename(serialize = "out", deserialize = "in"))]
    both: u8,
    #[korvo(rename(deserialize = "only_in"), alias = "other")]
    de_only: u8,
    r#type: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename = "Tag")]
struct RenamedUnit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename(serialize = "Code"))]
struct RenamedNewtype(u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename(deserialize = "Other"))]
struct RenamedForReadingOnly(u8, u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename_all = "camelCase")]
struct Camel {
    user_id: u8,
    #[korvo(rename = "KEPT")]
    other_id: u8,
}

#[derive(Serialize)]
#[korvo(rename_all(serialize = "SCREAMING-KEBAB-CASE", deserialize = "camelCase"))]
struct SerializeSideRule {
    user_id: u8,
}

#[allow(non_camel_case_types)]
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct r#match {
    r#in: u8,
}

#[test]
fn serialized_names_follow_renames_and_rules() {
    // Names that differ between the two sides do not read back.
    expect! {
        Renamed { id: 1, both: 2, de_only: 3, r#type: 4 }
            => r#"renamed {"ID": 1u8, "out": 2u8, "de_only": 3u8, "type": 4u8}"#;
        SerializeSideRule { user_id: 1 } => r#"SerializeSideRule {"USER-ID": 1u8}"#;
    }
    expect_round_trip! {
        RenamedUnit => "Tag";
        RenamedNewtype(1) => "Code(1u8)";
        RenamedForReadingOnly(1, 2) => "RenamedForReadingOnly(1u8, 2u8)";
        Camel { user_id: 1, other_id: 2 } => r#"Camel {"userId": 1u8, "KEPT": 2u8}"#;
        r#match { r#in: 1 } => r#"match {"in": 1u8}"#;
    }
}

#[derive(Serialize)]
struct Skips {
    kept: u8,
    #[korvo(skip)]
    _gone: Opaque,
    #[korvo(skip_serializing)]
    hidden: u8,
    #[korvo(skip_serializing_if = "is_zero")]
    count: u32,
    #[korvo(skip_serializing_if = "Option::is_none")]
    note: Option<String>,
    #[korvo(skip_serializing_if = "Vec::is_empty")]
    items: Vec<u8>,
}

#[derive(Serialize)]
struct AllSkipped {
    #[korvo(skip_serializing)]
    _a: Opaque,
    #[korvo(skip)]
    _b: Opaque,
}

#[derive(Serialize)]
struct TupleSkips(
    u8,
    #[korvo(skip_serializing)] Opaque,
    #[korvo(skip_serializing_if = "is_zero")] u32,
    u16,
);

#[derive(Serialize)]
struct TupleAllSkipped(#[korvo(skip)] Opaque, #[korvo(skip_serializing)] u8);

/// A newtype writes its field whatever the predicate says.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct AlwaysWritten(#[korvo(skip_serializing_if = "is_zero")] u32);

/// A newtype whose one field is skipped writes no field at all.
#[derive(Serialize)]
struct NewtypeSkipped(#[korvo(skip_serializing)] Opaque);

fn skips(hidden: u8, count: u32, note: Option<&str>, items: Vec<u8>) -> Skips {
    Skips {
        kept: 1,
        _gone: Opaque,
        hidden,
        count,
        note: note.map(String::from),
        items,
    }
}

#[test]
fn skipped_fields_are_left_out_and_counted_out() {
    // The test serializer checks the announced length against the fields
    // written, so these also check the length expressions.
    expect! {
        skips(9, 3, Some("n"), vec![4]) => r#"Skips {"kept": 1u8, "count": 3u32, "note": Some("n"), "items": [4u8]}"#;
        skips(9, 0, None, vec![]) => r#"Skips {"kept": 1u8}"#;
        skips(9, 0, Some("n"), vec![]) => r#"Skips {"kept": 1u8, "note": Some("n")}"#;
        AllSkipped { _a: Opaque, _b: Opaque } => "AllSkipped {}";
        TupleSkips(1, Opaque, 5, 2) => "TupleSkips(1u8, 5u32, 2u16)";
        TupleSkips(1, Opaque, 0, 2) => "TupleSkips(1u8, 2u16)";
        TupleAllSkipped(Opaque, 3) => "TupleAllSkipped()";
        NewtypeSkipped(Opaque) => "NewtypeSkipped()";
    }
    let _ = skips(0, 0, None, vec![]).hidden;
}

/// Skips both derives agree on: a skipped field reads back as its default,
/// a conditionally skipped one as the value it was skipped for.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct SkipsBack {
    kept: u8,
    #[korvo(skip)]
    gone: Opaque,
    #[korvo(default, skip_serializing_if = "is_zero")]
    count: u32,
    // A missing `Option` is `None` without a default.
    #[korvo(skip_serializing_if = "Option::is_none")]
    note: Option<String>,
    #[korvo(default, skip_serializing_if = "Vec::is_empty")]
    items: Vec<u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct TupleSkipsBack(u8, #[korvo(skip)] Opaque, u16);

#[test]
fn skipped_fields_read_back_as_their_defaults() {
    let back = |count, note: Option<&str>, items| SkipsBack {
        kept: 1,
        gone: Opaque,
        count,
        note: note.map(String::from),
        items,
    };
    expect_round_trip! {
        back(3, Some("n"), vec![4]) => r#"SkipsBack {"kept": 1u8, "count": 3u32, "note": Some("n"), "items": [4u8]}"#;
        back(0, None, vec![]) => r#"SkipsBack {"kept": 1u8}"#;
        TupleSkipsBack(1, Opaque, 2) => "TupleSkipsBack(1u8, 2u16)";
        AlwaysWritten(0) => "AlwaysWritten(0u32)";
    }
}

#[test]
fn conditionally_skipped_struct_fields_are_reported_as_skipped() {
    assert_eq!(
        support::skips(&skips(1, 3, Some("n"), vec![1])),
        Vec::<String>::new()
    );
    assert_eq!(
        support::skips(&skips(1, 0, None, vec![])),
        ["Skips.count", "Skips.note", "Skips.items"]
    );
}

#[derive(Serialize)]
struct Custom {
    #[korvo(serialize_with = "as_hex")]
    code: u32,
    #[korvo(with = "upper")]
    name: String,
    // The predicate sees the field itself, the writer the wrapped value.
    #[korvo(serialize_with = "as_hex", skip_serializing_if = "is_zero")]
    flags: u32,
}

#[derive(Serialize)]
struct HexId(#[korvo(serialize_with = "as_hex")] u32);

#[derive(Serialize)]
struct HexPair(
    #[korvo(serialize_with = "as_hex")] u32,
    #[korvo(with = "upper")] &'static str,
);

#[test]
fn custom_field_functions_write_the_field() {
    expect! {
        Custom { code: 255, name: "ada".into(), flags: 16 } => r#"Custom {"code": "0xff", "name": "ADA", "flags": "0x10"}"#;
        Custom { code: 0, name: "".into(), flags: 0 } => r#"Custom {"code": "0x0", "name": ""}"#;
        HexId(10) => r#"HexId("0xa")"#;
        HexPair(1, "b") => r#"HexPair("0x1", "B")"#;
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename_all = "UPPERCASE")]
struct Extra {
    c: bool,
}

#[derive(Serialize)]
struct Outer {
    id: u8,
    #[korvo(flatten)]
    inner: Inner,
    #[korvo(flatten)]
    labels: BTreeMap<String, u16>,
    #[korvo(flatten)]
    extra: Option<Extra>,
    #[korvo(skip_serializing_if = "is_zero")]
    n: u32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
enum Kind {
    Circle { r: u8 },
    Square(Inner),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Mid {
    m: u8,
    #[korvo(flatten)]
    inner: Inner,
}

/// A tagged enum and a struct that flattens in turn.
#[derive(Serialize)]
struct Deep {
    #[korvo(flatten)]
    kind: Kind,
    #[korvo(flatten)]
    mid: Mid,
}

#[derive(Serialize)]
struct FlattenSkipped {
    a: u8,
    #[korvo(flatten, skip_serializing)]
    _inner: Opaque,
}

#[derive(Serialize)]
struct FlattenScalar {
    #[korvo(flatten)]
    n: u8,
}

fn outer(extra: Option<Extra>, n: u32) -> Outer {
    let labels = [("k".to_string(), 4), ("l".to_string(), 5)].into();
    Outer {
        id: 1,
        inner: Inner { a: 2, b: 3 },
        labels,
        extra,
        n,
    }
}

#[test]
fn flattened_fields_merge_into_a_map() {
    expect! {
        outer(Some(Extra { c: true }), 6) => r#"{"id": 1u8, "a": 2u8, "b": 3u8, "k": 4u16, "l": 5u16, "C": true, "n": 6u32}"#;
        outer(None, 0) => r#"{"id": 1u8, "a": 2u8, "b": 3u8, "k": 4u16, "l": 5u16}"#;
        Deep { kind: Kind::Circle { r: 1 }, mid: Mid { m: 2, inner: Inner { a: 3, b: 4 } } }
            => r#"{"type": "Circle", "r": 1u8, "m": 2u8, "a": 3u8, "b": 4u8}"#;
        Deep { kind: Kind::Square(Inner { a: 5, b: 6 }), mid: Mid { m: 2, inner: Inner { a: 3, b: 4 } } }
            => r#"{"type": "Square", "a": 5u8, "b": 6u8, "m": 2u8, "a": 3u8, "b": 4u8}"#;
        FlattenSkipped { a: 1, _inner: Opaque } => r#"FlattenSkipped {"a": 1u8}"#;
        FlattenScalar { n: 1 } => "error: can only flatten structs and maps (got an integer)";
    }
    // Map form has no skip_field to report through.
    assert_eq!(support::skips(&outer(None, 0)), Vec::<String>::new());
}

/// Flattened fields read back in declaration order, each taking the entries
/// it uses: the struct its fields, the optional struct its field if present,
/// the map whatever is left.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct OuterBack {
    id: u8,
    #[korvo(flatten)]
    inner: Inner,
    #[korvo(flatten)]
    extra: Option<Extra>,
    #[korvo(flatten)]
    labels: BTreeMap<String, u16>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct FlatKind {
    #[korvo(flatten)]
    kind: Kind,
}

#[test]
fn flattened_fields_read_back() {
    let back = |extra| OuterBack {
        id: 1,
        inner: Inner { a: 2, b: 3 },
        extra,
        labels: [("k".to_string(), 4)].into(),
    };
    expect_round_trip! {
        back(Some(Extra { c: true })) => r#"{"id": 1u8, "a": 2u8, "b": 3u8, "C": true, "k": 4u16}"#;
        back(None) => r#"{"id": 1u8, "a": 2u8, "b": 3u8, "k": 4u16}"#;
        FlatKind { kind: Kind::Circle { r: 1 } } => r#"{"type": "Circle", "r": 1u8}"#;
        FlatKind { kind: Kind::Square(Inner { a: 5, b: 6 }) } => r#"{"type": "Square", "a": 5u8, "b": 6u8}"#;
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
struct Tagged {
    a: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "kind", rename = "tagged")]
struct RenamedTagged {
    #[korvo(default, skip_serializing_if = "is_zero")]
    a: u32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t")]
struct OnlyTag {
    #[korvo(skip)]
    _x: Opaque,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "kind")]
struct TaggedFlat {
    id: u8,
    #[korvo(flatten)]
    inner: Inner,
}

#[test]
fn a_struct_tag_comes_first_with_the_struct_name() {
    // Reading back skips the tag.
    expect_round_trip! {
        Tagged { a: 1 } => r#"Tagged {"type": "Tagged", "a": 1u8}"#;
        RenamedTagged { a: 2 } => r#"tagged {"kind": "tagged", "a": 2u32}"#;
        RenamedTagged { a: 0 } => r#"tagged {"kind": "tagged"}"#;
        OnlyTag { _x: Opaque } => r#"OnlyTag {"t": "OnlyTag"}"#;
        TaggedFlat { id: 1, inner: Inner { a: 2, b: 3 } } => r#"{"kind": "TaggedFlat", "id": 1u8, "a": 2u8, "b": 3u8}"#;
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[repr(packed)]
struct Packed {
    a: u8,
    b: u32,
    #[korvo(default, skip_serializing_if = "is_zero")]
    c: u32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[repr(C, packed(2))]
struct PackedPair(u16, u64);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[repr(packed)]
#[korvo(transparent)]
struct PackedId(u32);

#[test]
fn packed_fields_are_copied_out() {
    expect_round_trip! {
        Packed { a: 1, b: 2, c: 3 } => r#"Packed {"a": 1u8, "b": 2u32, "c": 3u32}"#;
        Packed { a: 1, b: 2, c: 0 } => r#"Packed {"a": 1u8, "b": 2u32}"#;
        PackedPair(1, 2) => "PackedPair(1u16, 2u64)";
        PackedId(5) => "5u32";
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(transparent)]
struct Meters(f64);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(transparent)]
struct Wrapped {
    #[korvo(skip)]
    _cache: Opaque,
    value: Point,
    _marker: PhantomData<Opaque>,
}

#[derive(Serialize)]
#[korvo(transparent, rename = "ignored")]
struct HexCode {
    #[korvo(serialize_with = "as_hex")]
    code: u32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(transparent)]
struct Name<'a>(&'a str);

#[test]
fn transparent_structs_are_their_field() {
    expect! {
        HexCode { code: 31 } => r#""0x1f""#;
    }
    expect_round_trip! {
        Meters(2.5) => "2.5f64";
        Wrapped { _cache: Opaque, value: Point { x: 1, y: 2 }, _marker: PhantomData } => r#"Point {"x": 1i32, "y": 2i32}"#;
    }
    expect! {
        Name("ada") => r#""ada""#;
    }
    round_trip_borrowed!(Name("ada"), Name<'_>);
}

#[derive(Clone, Serialize, Deserialize, Debug, PartialEq)]
#[korvo(into = "String", try_from = "String")]
struct Email {
    user: String,
    domain: String,
}

impl From<Email> for String {
    fn from(e: Email) -> String {
        format!("{}@{}", e.user, e.domain)
    }
}

impl TryFrom<String> for Email {
    type Error = String;
    fn try_from(s: String) -> Result<Email, String> {
        match s.split_once('@') {
            Some((user, domain)) => Ok(Email {
                user: user.into(),
                domain: domain.into(),
            }),
            None => Err(format!("{s:?} has no @")),
        }
    }
}

#[derive(Clone, Serialize, Deserialize, Debug, PartialEq)]
#[korvo(into = "(u8, u8)", from = "(u8, u8)")]
struct Version {
    major: u8,
    minor: u8,
}

impl From<Version> for (u8, u8) {
    fn from(v: Version) -> (u8, u8) {
        (v.major, v.minor)
    }
}

impl From<(u8, u8)> for Version {
    fn from((major, minor): (u8, u8)) -> Version {
        Version { major, minor }
    }
}

#[derive(Clone, Serialize, Deserialize, Debug, PartialEq)]
#[korvo(into = "Point", from = "Point")]
struct Origin;

impl From<Origin> for Point {
    fn from(_: Origin) -> Point {
        Point { x: 0, y: 0 }
    }
}

impl From<Point> for Origin {
    fn from(_: Point) -> Origin {
        Origin
    }
}

#[test]
fn into_serializes_the_converted_value() {
    // Read back through the `from` and `try_from` counterparts.
    expect_round_trip! {
        Email { user: "ada".into(), domain: "example.org".into() } => r#""ada@example.org""#;
        Version { major: 1, minor: 2 } => "(1u8, 2u8)";
        Origin => r#"Point {"x": 0i32, "y": 0i32}"#;
    }
    assert_eq!(
        support::text_error::<Email>(r#""nobody""#),
        r#""nobody" has no @ at line 1 column 1"#
    );
}

/// The runtime reached through a module of the user's crate.
mod reexported {
    pub use korvo::*;
}

extern crate korvo as runtime_alias;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(crate = "crate::reexported")]
struct ViaModule {
    id: u8,
    #[korvo(flatten)]
    inner: Inner,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(crate = "runtime_alias")]
struct ViaAlias(u8, u8);

#[test]
fn a_crate_path_names_the_runtime() {
    expect_round_trip! {
        ViaModule { id: 1, inner: Inner { a: 2, b: 3 } } => r#"{"id": 1u8, "a": 2u8, "b": 3u8}"#;
        ViaAlias(1, 2) => "ViaAlias(1u8, 2u8)";
    }
}
