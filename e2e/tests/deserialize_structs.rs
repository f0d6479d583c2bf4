//! Deserialize derives on structs, compiled by rustc: every body shape reads
//! back what the Serialize derive wrote, and malformed input fails with the
//! runtime's own error.

// Skipped fields are never read, by design.
#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::borrow::Cow;
use std::collections::BTreeMap;
use support::{round_trip, text_error_message};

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
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename_all = "camelCase")]
struct Renamed {
    first_name: String,
    #[korvo(rename = "handle", alias = "nick", alias = "login")]
    user_name: String,
}

/// Reads another name than it writes.
#[derive(Deserialize, Debug, PartialEq)]
struct DeRenamed {
    #[korvo(rename(deserialize = "years"))]
    age: u8,
}

fn seven() -> u8 {
    7
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Defaults {
    plain: u8,
    #[korvo(default)]
    zeroed: u8,
    #[korvo(default = "seven")]
    by_path: u8,
    #[korvo(skip_deserializing)]
    skipped: String,
    #[korvo(skip_deserializing, default = "seven")]
    skipped_seven: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(default)]
struct ContainerDefault {
    a: u8,
    b: String,
}

impl Default for ContainerDefault {
    fn default() -> Self {
        ContainerDefault {
            a: 3,
            b: "three".to_string(),
        }
    }
}

fn make_settings() -> Settings {
    Settings(10, 20)
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(default = "make_settings")]
struct Settings(u8, u8);

mod hex {
    pub fn serialize<S: korvo::Serializer>(n: &u32, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_str(&format!("{n:x}"))
    }

    pub fn deserialize<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<u32, D::Error> {
        let text = <String as korvo::Deserialize>::deserialize(deserializer)?;
        u32::from_str_radix(&text, 16).map_err(korvo::de::Error::custom)
    }
}

fn parse_doubled<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    Ok(<u8 as korvo::Deserialize>::deserialize(deserializer)? * 2)
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Custom {
    #[korvo(with = "hex")]
    code: u32,
    #[korvo(deserialize_with = "parse_doubled")]
    doubled: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HexId(#[korvo(with = "hex")] u32);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HexPair(#[korvo(with = "hex")] u32, u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Borrowed<'a> {
    name: &'a str,
    #[korvo(borrow)]
    cow: Cow<'a, str>,
}

/// Two lifetimes lent by the input, and a generic field beside them.
#[derive(Deserialize, Debug, PartialEq)]
struct TwoLifetimes<'a, 'b, T> {
    first: &'a str,
    second: &'b str,
    value: T,
}

/// Borrowing `'static` makes the impl `Deserialize<'static>` only.
#[derive(Deserialize, Debug, PartialEq)]
struct StaticBorrow {
    s: &'static str,
}

/// A container default on a generic type, read through `__default`.
#[derive(Deserialize, Debug, PartialEq, Default)]
#[korvo(default)]
struct GenericDefault<T> {
    a: T,
    b: T,
}

/// Byte slices serialize as sequences, so these are only read.
#[derive(Deserialize, Debug, PartialEq)]
struct BorrowedBytes<'a> {
    bytes: &'a [u8],
    #[korvo(borrow)]
    cow: Cow<'a, [u8]>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct BorrowedTuple<'a>(&'a str, u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Generic<T> {
    value: T,
    list: Vec<T>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    b: u8,
    c: String,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened {
    a: u8,
    #[korvo(flatten)]
    inner: Inner,
    #[korvo(flatten)]
    rest: BTreeMap<String, u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct StrictFlattened {
    a: u8,
    #[korvo(flatten)]
    inner: Inner,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct Strict {
    a: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct StrictEmpty {}

/// Writes its tag key beside its fields; reading must let that key through.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type", deny_unknown_fields)]
struct Ping {
    seq: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type", deny_unknown_fields)]
struct Beacon {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type", deny_unknown_fields)]
struct TaggedFlattened {
    a: u8,
    #[korvo(flatten)]
    inner: Inner,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct WithSkippedNewtype(#[korvo(skip)] String);

/// Has a default but no `Deserialize` impl.
#[derive(Default, Debug, PartialEq)]
struct NoDeserialize;

/// Skipped both ways: written as an empty tuple struct.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct SkippedGeneric<T>(#[korvo(skip)] T);

/// Skipped when read only: written as a newtype, whose inner value is passed
/// over when read back.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Labelled<T>(#[korvo(skip_deserializing)] T);

/// Types owned by "another crate".
mod remote {
    #[derive(Debug, PartialEq)]
    pub struct Account {
        id: u32,
        pub active: bool,
    }

    impl Account {
        pub fn new(id: u32, active: bool) -> Account {
            Account { id, active }
        }

        pub fn id(&self) -> u32 {
            self.id
        }
    }

    #[derive(Debug, PartialEq)]
    pub struct Rgb(pub u8, pub u8, pub u8);

    /// Its default holds a value in every field, private ones included.
    #[derive(Debug, PartialEq)]
    pub struct Timeout {
        pub label: String,
        secs: u64,
        note: String,
        pub retries: u8,
    }

    impl Timeout {
        pub fn new(label: &str, secs: u64, note: &str, retries: u8) -> Timeout {
            Timeout {
                label: label.to_string(),
                secs,
                note: note.to_string(),
                retries,
            }
        }

        pub fn secs(&self) -> u64 {
            self.secs
        }

        pub fn note(&self) -> &String {
            &self.note
        }
    }

    impl Default for Timeout {
        fn default() -> Timeout {
            Timeout::new("default", 30, "from the default", 3)
        }
    }

    #[derive(Debug, PartialEq)]
    pub struct Span(pub String, u32);

    impl Span {
        pub fn new(name: &str, len: u32) -> Span {
            Span(name.to_string(), len)
        }

        pub fn len(&self) -> u32 {
            self.1
        }
    }

    #[derive(Debug, PartialEq)]
    pub struct Id {
        pub value: u64,
        origin: String,
    }

    impl Id {
        pub fn new(value: u64, origin: &str) -> Id {
            Id {
                value,
                origin: origin.to_string(),
            }
        }

        pub fn origin(&self) -> String {
            self.origin.clone()
        }
    }
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Account")]
struct AccountDef {
    #[korvo(getter = "remote::Account::id")]
    id: u32,
    active: bool,
}

impl From<AccountDef> for remote::Account {
    fn from(def: AccountDef) -> remote::Account {
        remote::Account::new(def.id, def.active)
    }
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Rgb")]
struct RgbDef(u8, u8, u8);

/// A missing field takes the remote default's value, a private one through
/// its getter (`secs` returns its value, `note` a reference); public fields
/// before and after the getter fields are moved out of that value.
#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Timeout", default)]
struct TimeoutDef {
    label: String,
    #[korvo(getter = "remote::Timeout::secs")]
    secs: u64,
    #[korvo(getter = "remote::Timeout::note", skip_deserializing)]
    note: String,
    retries: u8,
}

impl From<TimeoutDef> for remote::Timeout {
    fn from(def: TimeoutDef) -> remote::Timeout {
        remote::Timeout::new(&def.label, def.secs, &def.note, def.retries)
    }
}

fn short_span() -> remote::Span {
    remote::Span::new("short", 2)
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Span", default = "short_span")]
struct SpanDef(String, #[korvo(getter = "remote::Span::len")] u32);

impl From<SpanDef> for remote::Span {
    fn from(def: SpanDef) -> remote::Span {
        remote::Span::new(&def.0, def.1)
    }
}

impl Default for remote::Id {
    fn default() -> remote::Id {
        remote::Id::new(0, "nowhere")
    }
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Id", transparent, default)]
struct IdDef {
    value: u64,
    #[korvo(getter = "remote::Id::origin", skip)]
    origin: String,
}

impl From<IdDef> for remote::Id {
    fn from(def: IdDef) -> remote::Id {
        remote::Id::new(def.value, &def.origin)
    }
}

/// Holds remote values, written and read through their mirrors.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct RemoteDefaults {
    #[korvo(with = "TimeoutDef")]
    timeout: remote::Timeout,
    #[korvo(with = "SpanDef")]
    span: remote::Span,
    #[korvo(with = "IdDef")]
    id: remote::Id,
}

#[test]
fn every_shape_reads_back_what_it_wrote() {
    round_trips! {
        Unit;
        Id(7);
        Pair(1, -2);
        EmptyTuple();
        EmptyBraced {};
        Point { x: 1, y: -2 };
        Nested {
            id: Id(3),
            at: Point { x: 0, y: 9 },
            tags: vec!["a".to_string(), "b".to_string()],
            note: None,
        };
        Nested {
            id: Id(4),
            at: Point { x: 1, y: 1 },
            tags: vec![],
            note: Some("n".to_string()),
        };
        Renamed {
            first_name: "Ada".to_string(),
            user_name: "ada".to_string(),
        };
        HexId(0xff);
        HexPair(0x10, 2);
        Generic { value: 1u8, list: vec![2, 3] };
        Generic { value: "x".to_string(), list: vec![] };
        Flattened {
            a: 1,
            inner: Inner { b: 2, c: "c".to_string() },
            rest: BTreeMap::from([("y".to_string(), 4), ("z".to_string(), 5)]),
        };
        StrictFlattened { a: 1, inner: Inner { b: 2, c: "c".to_string() } };
        Strict { a: 1 };
        StrictEmpty {};
        Ping { seq: 1 };
        Beacon {};
        TaggedFlattened { a: 1, inner: Inner { b: 2, c: "c".to_string() } };
    }
}

#[test]
fn texts_show_the_shapes_read() {
    assert_eq!(round_trip(&Unit), "Unit");
    assert_eq!(round_trip(&Id(7)), "Id(7)");
    assert_eq!(round_trip(&Pair(1, -2)), "Pair(1, -2)");
    assert_eq!(
        round_trip(&Point { x: 1, y: -2 }),
        r#"Point {"x": 1, "y": -2}"#
    );
    assert_eq!(round_trip(&EmptyBraced {}), "EmptyBraced {}");
    assert_eq!(
        round_trip(&Ping { seq: 1 }),
        r#"Ping {"type": "Ping", "seq": 1}"#
    );
}

/// Skipped fields come back as their defaults; the serialize side wrote the
/// rest, and the custom reader doubles what it reads.
#[test]
fn skipped_and_defaulted_fields_take_their_missing_values() {
    let written = Defaults {
        plain: 1,
        zeroed: 2,
        by_path: 3,
        skipped: "lost".to_string(),
        skipped_seven: 0,
    };
    let back: Defaults = support::read_as(&written).unwrap();
    assert_eq!(
        back,
        Defaults {
            plain: 1,
            zeroed: 2,
            by_path: 3,
            skipped: String::new(),
            skipped_seven: 7,
        }
    );
    let sparse: Defaults = support::from_text(r#"{"plain": 1}"#).unwrap();
    assert_eq!((sparse.zeroed, sparse.by_path), (0, 7));

    let container: ContainerDefault = support::from_text(r#"{"a": 1}"#).unwrap();
    assert_eq!(
        container,
        ContainerDefault {
            a: 1,
            b: "three".to_string()
        }
    );
    let container: ContainerDefault = support::from_text("[9]").unwrap();
    assert_eq!(
        container,
        ContainerDefault {
            a: 9,
            b: "three".to_string()
        }
    );
    let settings: Settings = support::from_text("[1]").unwrap();
    assert_eq!(settings, Settings(1, 20));
    let settings: Settings = support::from_text("[]").unwrap();
    assert_eq!(settings, Settings(10, 20));

    let custom: Custom = support::from_text(r#"{"code": "ff", "doubled": 4}"#).unwrap();
    assert_eq!(
        custom,
        Custom {
            code: 255,
            doubled: 8
        }
    );
    let custom: Custom = support::read_as(&Custom {
        code: 0xbeef,
        doubled: 4,
    })
    .unwrap();
    assert_eq!(
        custom,
        Custom {
            code: 0xbeef,
            doubled: 8
        }
    );
}

/// Every accepted name reads the field; the deserialize name alone is read
/// when it differs from the written one.
#[test]
fn aliases_and_deserialize_names_select_fields() {
    for text in [
        r#"{"firstName": "A", "handle": "h"}"#,
        r#"{"firstName": "A", "nick": "h"}"#,
        r#"{"firstName": "A", "login": "h"}"#,
    ] {
        let back: Renamed = support::from_text(text).unwrap();
        assert_eq!(back.user_name, "h", "{text}");
    }
    let back: DeRenamed = support::from_text(r#"{"years": 3}"#).unwrap();
    assert_eq!(back, DeRenamed { age: 3 });
    assert_eq!(
        text_error_message::<DeRenamed>(r#"{"age": 3}"#),
        "missing field `years`"
    );
}

/// Without `deny_unknown_fields` an unknown key and its value are skipped,
/// whatever the value holds.
#[test]
fn unknown_keys_are_skipped() {
    let point: Point =
        support::from_text(r#"{"z": [1, {"deep": [2]}], "x": 1, "w": null, "y": 2}"#).unwrap();
    assert_eq!(point, Point { x: 1, y: 2 });
}

#[test]
fn structs_read_sequences_too() {
    let point: Point = support::from_text("[1, 2]").unwrap();
    assert_eq!(point, Point { x: 1, y: 2 });
    let defaults: Defaults = support::from_text("[1, 2, 3]").unwrap();
    assert_eq!(
        (defaults.plain, defaults.zeroed, defaults.by_path),
        (1, 2, 3)
    );
    let defaults: Defaults = support::from_text("[1]").unwrap();
    assert_eq!(
        (defaults.zeroed, defaults.by_path, defaults.skipped_seven),
        (0, 7, 7)
    );
}

/// A newtype whose field is skipped reads the shape its Serialize side
/// writes, without looking for the field, whose type need not be
/// deserializable.
#[test]
fn newtype_with_a_skipped_field_reads_what_it_wrote() {
    assert_eq!(
        round_trip(&WithSkippedNewtype(String::new())),
        "WithSkippedNewtype()"
    );
    let back: WithSkippedNewtype = support::read_as(&WithSkippedNewtype("x".to_string())).unwrap();
    assert_eq!(back, WithSkippedNewtype(String::new()));
    assert_eq!(
        round_trip(&SkippedGeneric(NoDeserialize)),
        "SkippedGeneric()"
    );

    assert_eq!(round_trip(&Labelled(String::new())), r#"Labelled("")"#);
    let back: Labelled<String> = support::read_as(&Labelled("x".to_string())).unwrap();
    assert_eq!(back, Labelled(String::new()));
    let back: Labelled<NoDeserialize> = support::read_as(&Labelled("x".to_string())).unwrap();
    assert_eq!(back, Labelled(NoDeserialize));
    // The sequence form is still read.
    let back: Labelled<NoDeserialize> = support::from_text("Labelled()").unwrap();
    assert_eq!(back, Labelled(NoDeserialize));
}

#[test]
fn malformed_input_fails_with_the_runtime_error() {
    let cases: Vec<(String, &str)> = vec![
        (
            text_error_message::<Point>(r#"{"x": 1}"#),
            "missing field `y`",
        ),
        (
            text_error_message::<Point>(r#"{"x": 1, "y": 2, "x": 3}"#),
            "duplicate field `x`",
        ),
        (
            text_error_message::<Renamed>(r#"{"firstName": "A", "nick": "h", "login": "i"}"#),
            "duplicate field `handle`",
        ),
        (
            text_error_message::<Strict>(r#"{"a": 1, "b": 2}"#),
            "unknown field `b`, expected `a`",
        ),
        (
            text_error_message::<StrictEmpty>(r#"{"a": 1}"#),
            "unknown field `a`, there are no fields",
        ),
        (
            text_error_message::<StrictFlattened>(r#"{"a": 1, "b": 2, "c": "c", "d": 4}"#),
            "unknown field `d`",
        ),
        (
            text_error_message::<StrictFlattened>(r#"{"a": 1, "b": 2, "c": "c", 5: 4}"#),
            "unexpected map key",
        ),
        (
            text_error_message::<Ping>(r#"{"type": "Ping", "seq": 1, "ack": 2}"#),
            "unknown field `ack`, expected `seq`",
        ),
        (
            text_error_message::<Beacon>(r#"{"type": "Beacon", "ack": 2}"#),
            "unknown field `ack`, there are no fields",
        ),
        (
            text_error_message::<TaggedFlattened>(
                r#"{"type": "T", "a": 1, "b": 2, "c": "c", "d": 4}"#,
            ),
            "unknown field `d`",
        ),
        (
            text_error_message::<Point>("[1]"),
            "invalid length 1, expected struct Point with 2 elements",
        ),
        (
            text_error_message::<Pair>("[1]"),
            "invalid length 1, expected tuple struct Pair with 2 elements",
        ),
        (
            text_error_message::<Point>(r#""point""#),
            r#"invalid type: string "point", expected struct Point"#,
        ),
        (
            text_error_message::<Pair>(r#"{"a": 1}"#),
            "invalid type: map, expected tuple struct Pair",
        ),
        (
            text_error_message::<Unit>("1"),
            "invalid type: integer `1`, expected unit struct Unit",
        ),
        (
            text_error_message::<Custom>(r#"{"code": "zz", "doubled": 1}"#),
            "invalid digit found in string",
        ),
        (
            text_error_message::<Custom>(r#"{"code": "ff"}"#),
            "missing field `doubled`",
        ),
    ];
    for (actual, expected) in cases {
        assert_eq!(actual, expected);
    }
}

/// Strings and bytes without escapes are lent straight out of the input.
#[test]
fn borrowed_fields_point_into_the_input() {
    let text = String::from(r#"Borrowed {"name": "abc", "cow": "def"}"#);
    let back: Borrowed<'_> = korvo_testfmt::from_text(&text).unwrap();
    let input = text.as_bytes().as_ptr_range();
    assert!(input.contains(&back.name.as_ptr()));
    assert!(matches!(back.cow, Cow::Borrowed(s) if input.contains(&s.as_ptr())));
    assert_eq!((back.name, &*back.cow), ("abc", "def"));

    let text = String::from(r#"{"bytes": b"xyz", "cow": b"uvw"}"#);
    let back: BorrowedBytes<'_> = korvo_testfmt::from_text(&text).unwrap();
    let input = text.as_bytes().as_ptr_range();
    assert!(input.contains(&back.bytes.as_ptr()));
    assert!(matches!(back.cow, Cow::Borrowed(b) if input.contains(&b.as_ptr())));
    assert_eq!((back.bytes, &*back.cow), (&b"xyz"[..], &b"uvw"[..]));

    // An escape forces a copy; the owned form is read then.
    let back: Borrowed<'_> = korvo_testfmt::from_text(r#"{"name": "n", "cow": "a\nb"}"#).unwrap();
    assert!(matches!(back.cow, Cow::Owned(ref s) if s == "a\nb"));

    let back: TwoLifetimes<'_, '_, u8> =
        korvo_testfmt::from_text(r#"{"second": "b", "first": "a", "value": 1}"#).unwrap();
    assert_eq!(
        back,
        TwoLifetimes {
            first: "a",
            second: "b",
            value: 1
        }
    );
    let back: StaticBorrow = korvo_testfmt::from_text(r#"{"s": "static"}"#).unwrap();
    assert_eq!(back, StaticBorrow { s: "static" });
    let back: GenericDefault<u8> = support::from_text(r#"{"b": 2}"#).unwrap();
    assert_eq!(back, GenericDefault { a: 0, b: 2 });

    round_trip_borrowed!(
        Borrowed {
            name: "n",
            cow: Cow::Borrowed("c")
        },
        Borrowed<'_>
    );
    round_trip_borrowed!(BorrowedTuple("t", 1), BorrowedTuple<'_>);
}

#[test]
fn remote_types_are_built_through_their_conversion() {
    let account = remote::Account::new(5, true);
    let tree = korvo_testfmt::to_value(&Wrapped(&account)).unwrap();
    let doc = korvo_testfmt::Document::from_value(&tree).unwrap();
    let back = AccountDef::deserialize(doc.deserializer()).unwrap();
    assert_eq!(back, account);

    let doc = korvo_testfmt::Document::parse("[1, 2, 3]").unwrap();
    assert_eq!(
        RgbDef::deserialize(doc.deserializer()).unwrap(),
        remote::Rgb(1, 2, 3)
    );
}

#[test]
fn remote_defaults_reach_private_fields_through_getters() {
    // The skipped field comes back from the default.
    let written = RemoteDefaults {
        timeout: remote::Timeout::new("t", 5, "dropped", 1),
        span: remote::Span::new("s", 9),
        id: remote::Id::new(4, "dropped"),
    };
    let back: RemoteDefaults = support::read_as(&written).unwrap();
    assert_eq!(
        back,
        RemoteDefaults {
            timeout: remote::Timeout::new("t", 5, "from the default", 1),
            span: remote::Span::new("s", 9),
            id: remote::Id::new(4, "nowhere"),
        }
    );
    round_trip(&back);

    let sparse: RemoteDefaults =
        support::from_text(r#"{"timeout": {"label": "only"}, "span": ["s"], "id": 7}"#).unwrap();
    assert_eq!(
        sparse,
        RemoteDefaults {
            timeout: remote::Timeout::new("only", 30, "from the default", 3),
            span: remote::Span::new("s", 2),
            id: remote::Id::new(7, "nowhere"),
        }
    );
    let sparse: RemoteDefaults =
        support::from_text(r#"{"timeout": {"secs": 1}, "span": [], "id": 7}"#).unwrap();
    assert_eq!(
        (sparse.timeout, sparse.span),
        (
            remote::Timeout::new("default", 1, "from the default", 3),
            remote::Span::new("short", 2)
        )
    );
}

/// Writes a remote account through its mirror.
struct Wrapped<'a>(&'a remote::Account);

impl korvo::Serialize for Wrapped<'_> {
    fn serialize<S: korvo::Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        AccountDef::serialize(self.0, serializer)
    }
}

#[test]
fn every_shape_compiles() {
    fn is_deserialize<T: for<'de> korvo::Deserialize<'de>>() {}
    is_deserialize::<Unit>();
    is_deserialize::<Generic<u8>>();
}
