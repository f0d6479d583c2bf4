//! Deserialize derives on enums, compiled by rustc: every representation and
//! variant shape reads back what the Serialize derive wrote, and malformed
//! input fails with its exact error.

// Skipped variants and fields are never read, by design.
#![allow(dead_code)]

use korvo_derive::{Deserialize, Serialize};
use korvo_testfmt::{from_text, from_value, to_value};
use std::fmt::Debug;

/// Serializes `value`, reads it back and compares.
fn round_trip<T>(value: T)
where
    T: korvo::Serialize + for<'de> korvo::Deserialize<'de> + Debug + PartialEq,
{
    let tree = to_value(&value).expect("serializes");
    let back: T = from_value(&tree).unwrap_or_else(|e| panic!("{value:?} from {tree}: {e}"));
    assert_eq!(back, value, "read back from {tree}");
}

/// The message of the error reading `text` as a `T`.
fn error_of<T: for<'de> korvo::Deserialize<'de> + Debug>(text: &str) -> String {
    match from_text::<T>(text) {
        Ok(value) => panic!("{text} read as {value:?}"),
        Err(e) => e.message().to_string(),
    }
}

fn read<T: for<'de> korvo::Deserialize<'de>>(text: &str) -> T {
    from_text::<T>(text).unwrap_or_else(|e| panic!("{text}: {e}"))
}

fn doubled<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    Ok(<u8 as korvo::Deserialize>::deserialize(deserializer)? * 2)
}

/// Reads a whole two-field variant from one string "a-b".
fn joined<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<(u8, u8), D::Error> {
    let text = <String as korvo::Deserialize>::deserialize(deserializer)?;
    let (a, b) = text
        .split_once('-')
        .ok_or_else(|| korvo::de::Error::custom("no dash"))?;
    let parse = |s: &str| s.parse::<u8>().map_err(korvo::de::Error::custom);
    Ok((parse(a)?, parse(b)?))
}

fn inner_doubled<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    Ok(<Inner as korvo::Deserialize>::deserialize(deserializer)?.a * 2)
}

fn seven() -> u8 {
    7
}

/// Has no `Deserialize` impl: a field of this type compiles only if the
/// derive never reads it.
#[derive(Debug, PartialEq, Default)]
struct Opaque;

fn opaque<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<Opaque, D::Error> {
    <u8 as korvo::Deserialize>::deserialize(deserializer).map(|_| Opaque)
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum External {
    Unit,
    Newtype(u8),
    Tuple(u8, String),
    Struct {
        x: i32,
        y: i32,
    },
    #[korvo(rename = "renamed", alias = "other_name")]
    Renamed,
    #[korvo(skip_deserializing)]
    Skipped(u8),
    EmptyTuple(),
    EmptyStruct {},
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
enum Internal {
    Unit,
    Newtype(Inner),
    Struct {
        x: i32,
    },
    #[korvo(skip_deserializing)]
    Skipped,
    Defaulted(#[korvo(skip_deserializing, default = "seven")] u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    a: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Newtype(u8),
    Maybe(Option<u8>),
    Tuple(u8, u8),
    Struct { x: i32 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c", deny_unknown_fields)]
enum AdjacentStrict {
    Unit,
    Newtype(u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum Untagged {
    Unit,
    Number(u8),
    Pair(u8, u8),
    Point { x: i32, y: i32 },
    Text(String),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum WithTail {
    Tagged(u8),
    #[korvo(untagged)]
    Number(u64),
    #[korvo(untagged)]
    Text(String),
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(untagged, expecting = "a number or a pair")]
enum Expecting {
    Number(u8),
    Pair(u8, u8),
}

#[derive(Deserialize, Debug, PartialEq)]
enum Fallback {
    Known,
    #[korvo(other)]
    Unknown,
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(
    tag = "kind",
    rename_all = "snake_case",
    rename_all_fields = "camelCase"
)]
enum Renames {
    FirstOne {
        field_name: u8,
    },
    #[korvo(alias = "second")]
    SecondOne,
}

#[derive(Deserialize, Debug, PartialEq)]
enum Functions {
    Doubled(#[korvo(deserialize_with = "doubled")] u8),
    #[korvo(deserialize_with = "joined")]
    Joined(u8, u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum UntaggedFunctions {
    #[korvo(deserialize_with = "joined")]
    Joined(u8, u8),
    Doubled(#[korvo(deserialize_with = "doubled")] u8),
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(tag = "t")]
enum InternalFunctions {
    #[korvo(deserialize_with = "joined")]
    Joined {
        a: u8,
        b: u8,
    },
    Doubled(#[korvo(deserialize_with = "inner_doubled")] u8),
}

/// Newtype variants whose field is never read by its type's `Deserialize`:
/// a missing content must neither call it nor require it.
#[derive(Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum AdjacentFields<T> {
    With(#[korvo(deserialize_with = "opaque")] Opaque),
    WithGeneric(#[korvo(deserialize_with = "doubled")] u8),
    Skipped(#[korvo(skip_deserializing)] Opaque),
    SkippedGeneric(#[korvo(skip_deserializing)] T),
    SkippedSeven(#[korvo(skip_deserializing, default = "seven")] u8),
    // Its type would read from nothing, but the function decides.
    Refused(#[korvo(deserialize_with = "refuse")] Option<u8>),
}

fn refuse<'de, D: korvo::Deserializer<'de>>(_deserializer: D) -> Result<Option<u8>, D::Error> {
    Err(korvo::de::Error::custom("refused"))
}

/// The variant's own function: no arm without content.
#[derive(Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum AdjacentVariantWith {
    #[korvo(deserialize_with = "doubled")]
    Doubled(u8),
}

/// Written but has no `Deserialize` impl; a struct, so that an internally
/// tagged variant can hold it.
#[derive(Serialize, Debug, PartialEq, Default)]
struct WriteOnly {
    n: u8,
}

/// Newtype variants whose field is skipped when reading: Serialize writes
/// the newtype, Deserialize passes its content over and gives the field its
/// default, so `T` needs no `Deserialize`. Skipped both ways, the variant is
/// written and read as a unit variant.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum ExternalSkips<T> {
    Generic(#[korvo(skip_deserializing)] T),
    Text(#[korvo(skip_deserializing)] String),
    Seven(#[korvo(skip_deserializing, default = "seven")] u8),
    Both(#[korvo(skip)] T),
}

/// An internally tagged newtype cannot hold a string, so no `Text` here.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
enum InternalSkips<T> {
    Generic(#[korvo(skip_deserializing)] T),
    Both(#[korvo(skip)] T),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum AdjacentSkips<T> {
    Generic(#[korvo(skip_deserializing)] T),
    Text(#[korvo(skip_deserializing)] String),
    Both(#[korvo(skip)] T),
}

/// Untagged, a newtype whose field is not read would match any input and
/// hide the variants after it: it matches a unit instead.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum UntaggedSkips<T> {
    Generic(#[korvo(skip_deserializing)] T),
    Number(u8),
    Both(#[korvo(skip)] T),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum UntaggedText {
    Text(#[korvo(skip_deserializing)] String),
    Number(u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Generic<T, U> {
    One(T),
    Both { t: T, u: U },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Borrowing<'a> {
    Name(&'a str),
    Pair { key: &'a str },
}

#[test]
fn every_representation_reads_back_every_shape() {
    round_trip(External::Unit);
    round_trip(External::Newtype(7));
    round_trip(External::Tuple(1, "a".into()));
    round_trip(External::Struct { x: -1, y: 2 });
    round_trip(External::Renamed);
    round_trip(External::EmptyTuple());
    round_trip(External::EmptyStruct {});
    round_trip(Internal::Unit);
    round_trip(Internal::Newtype(Inner { a: 3 }));
    round_trip(Internal::Struct { x: 4 });
    round_trip(Adjacent::Unit);
    round_trip(Adjacent::Newtype(5));
    round_trip(Adjacent::Maybe(None));
    round_trip(Adjacent::Tuple(1, 2));
    round_trip(Adjacent::Struct { x: 6 });
    round_trip(AdjacentStrict::Newtype(8));
    round_trip(Untagged::Unit);
    round_trip(Untagged::Number(9));
    round_trip(Untagged::Pair(1, 2));
    round_trip(Untagged::Point { x: 1, y: 2 });
    round_trip(Untagged::Text("t".into()));
    round_trip(WithTail::Tagged(1));
    round_trip(WithTail::Number(300));
    round_trip(WithTail::Text("x".into()));
    round_trip(Generic::<u8, String>::One(1));
    round_trip(Generic::<u8, String>::Both {
        t: 1,
        u: "u".into(),
    });
}

/// Serializes `value` and reads it back as a `T`.
fn read_back<T: korvo::Serialize + for<'de> korvo::Deserialize<'de> + Debug>(value: &T) -> T {
    let tree = to_value(value).expect("serializes");
    from_value(&tree).unwrap_or_else(|e| panic!("{value:?} from {tree}: {e}"))
}

#[test]
fn skipped_newtype_fields_read_back_their_default() {
    let written = || WriteOnly { n: 3 };
    let text = || "x".to_string();
    assert_eq!(
        read_back(&ExternalSkips::Generic(written())),
        ExternalSkips::Generic(WriteOnly::default())
    );
    assert_eq!(
        read_back(&ExternalSkips::<WriteOnly>::Text(text())),
        ExternalSkips::Text(String::new())
    );
    assert_eq!(
        read_back(&ExternalSkips::<WriteOnly>::Seven(1)),
        ExternalSkips::Seven(7)
    );
    assert_eq!(
        read_back(&ExternalSkips::Both(written())),
        ExternalSkips::Both(WriteOnly::default())
    );
    assert_eq!(
        read_back(&InternalSkips::Generic(written())),
        InternalSkips::Generic(WriteOnly::default())
    );
    assert_eq!(
        read_back(&InternalSkips::Both(written())),
        InternalSkips::Both(WriteOnly::default())
    );
    assert_eq!(
        read_back(&AdjacentSkips::Generic(written())),
        AdjacentSkips::Generic(WriteOnly::default())
    );
    assert_eq!(
        read_back(&AdjacentSkips::<WriteOnly>::Text(text())),
        AdjacentSkips::Text(String::new())
    );
    assert_eq!(
        read_back(&AdjacentSkips::Both(written())),
        AdjacentSkips::Both(WriteOnly::default())
    );
    assert_eq!(
        read_back(&UntaggedSkips::<WriteOnly>::Number(4)),
        UntaggedSkips::Number(4)
    );
    assert_eq!(read_back(&UntaggedText::Number(4)), UntaggedText::Number(4));
    assert_eq!(
        error_of::<UntaggedText>(r#""some text""#),
        "data did not match any variant of untagged enum UntaggedText"
    );
    // A unit reads as the first variant that matches one.
    assert_eq!(
        read_back(&UntaggedSkips::Both(written())),
        UntaggedSkips::Generic(WriteOnly::default())
    );
    // The unit form stays for a field skipped both ways: a newtype's content
    // is refused.
    assert_eq!(
        error_of::<ExternalSkips<WriteOnly>>(r#"{"Both": {"n": 3}}"#),
        "invalid type: map, expected unit variant"
    );
}

#[test]
fn inputs_in_other_forms() {
    // Externally tagged: a one-entry map or a bare name.
    assert_eq!(read::<External>(r#"{"Newtype": 3}"#), External::Newtype(3));
    assert_eq!(read::<External>(r#""Unit""#), External::Unit);
    assert_eq!(read::<External>("External::other_name"), External::Renamed);
    // Internally tagged: the tag anywhere among the fields.
    assert_eq!(
        read::<Internal>(r#"{"x": 4, "type": "Struct"}"#),
        Internal::Struct { x: 4 }
    );
    assert_eq!(
        read::<Internal>(r#"{"type": "Defaulted"}"#),
        Internal::Defaulted(7)
    );
    // Adjacently tagged: either order, unknown keys skipped, or a sequence.
    assert_eq!(
        read::<Adjacent>(r#"{"c": 5, "t": "Newtype"}"#),
        Adjacent::Newtype(5)
    );
    assert_eq!(
        read::<Adjacent>(r#"{"x": 0, "t": "Newtype", "y": 1, "c": 5}"#),
        Adjacent::Newtype(5)
    );
    assert_eq!(
        read::<Adjacent>(r#"{"c": [1, 2], "t": "Tuple"}"#),
        Adjacent::Tuple(1, 2)
    );
    assert_eq!(
        read::<Adjacent>(r#"["Struct", {"x": 6}]"#),
        Adjacent::Struct { x: 6 }
    );
    assert_eq!(read::<Adjacent>(r#"{"t": "Unit"}"#), Adjacent::Unit);
    assert_eq!(read::<Adjacent>(r#"{"t": "Maybe"}"#), Adjacent::Maybe(None));
    assert_eq!(
        read::<AdjacentStrict>(r#"{"c": 1, "t": "Newtype"}"#),
        AdjacentStrict::Newtype(1)
    );
    // `other`, renames, aliases.
    assert_eq!(read::<Fallback>(r#""Known""#), Fallback::Known);
    assert_eq!(read::<Fallback>(r#""Later""#), Fallback::Unknown);
    assert_eq!(
        read::<Renames>(r#"{"kind": "first_one", "fieldName": 1}"#),
        Renames::FirstOne { field_name: 1 }
    );
    assert_eq!(read::<Renames>(r#"{"kind": "second"}"#), Renames::SecondOne);
    assert_eq!(read::<Expecting>("[1, 2]"), Expecting::Pair(1, 2));
    let text = String::from(r#"{"Pair": {"key": "k"}}"#);
    let borrowed: Borrowing = from_text(&text).expect("borrows");
    assert_eq!(borrowed, Borrowing::Pair { key: "k" });
}

#[test]
fn deserialize_with_on_variants_and_fields() {
    assert_eq!(
        read::<Functions>(r#"{"Doubled": 4}"#),
        Functions::Doubled(8)
    );
    assert_eq!(
        read::<Functions>(r#"{"Joined": "1-2"}"#),
        Functions::Joined(1, 2)
    );
    assert_eq!(
        read::<UntaggedFunctions>(r#""3-4""#),
        UntaggedFunctions::Joined(3, 4)
    );
    assert_eq!(
        read::<UntaggedFunctions>("5"),
        UntaggedFunctions::Doubled(10)
    );
    // Internally tagged: the function reads the rest of the map.
    assert_eq!(
        read::<InternalFunctions>(r#"{"a": 3, "t": "Doubled"}"#),
        InternalFunctions::Doubled(6)
    );
    assert_eq!(
        read::<AdjacentFields<Opaque>>(r#"{"t": "WithGeneric", "c": 2}"#),
        AdjacentFields::WithGeneric(4)
    );
    assert_eq!(
        read::<AdjacentVariantWith>(r#"{"c": 2, "t": "Doubled"}"#),
        AdjacentVariantWith::Doubled(4)
    );
}

/// The content of an adjacently tagged newtype variant may be missing only
/// when its field's type would read it from nothing; a field read by a
/// function needs its content, a skipped field takes its default.
#[test]
fn adjacently_tagged_missing_content_of_newtype_variants() {
    assert_eq!(
        error_of::<AdjacentFields<Opaque>>(r#"{"t": "With"}"#),
        "missing field `c`"
    );
    assert_eq!(
        error_of::<AdjacentFields<Opaque>>(r#"{"t": "WithGeneric"}"#),
        "missing field `c`"
    );
    assert_eq!(
        read::<AdjacentFields<Opaque>>(r#"{"t": "Skipped"}"#),
        AdjacentFields::Skipped(Opaque)
    );
    assert_eq!(
        read::<AdjacentFields<Opaque>>(r#"{"t": "SkippedGeneric"}"#),
        AdjacentFields::SkippedGeneric(Opaque)
    );
    assert_eq!(
        read::<AdjacentFields<Opaque>>(r#"{"t": "SkippedSeven"}"#),
        AdjacentFields::SkippedSeven(7)
    );
    // With content present, it is passed over.
    assert_eq!(
        read::<AdjacentFields<Opaque>>(r#"{"t": "SkippedSeven", "c": null}"#),
        AdjacentFields::SkippedSeven(7)
    );
    assert_eq!(
        error_of::<AdjacentVariantWith>(r#"{"t": "Doubled"}"#),
        "missing field `c`"
    );
    assert_eq!(
        error_of::<Adjacent>(r#"{"t": "Newtype"}"#),
        "missing field `c`"
    );
}

#[test]
fn malformed_inputs_fail_with_their_error() {
    let cases: Vec<(String, &str)> = vec![
        (
            error_of::<External>("External::Nope"),
            "unknown variant `Nope`, expected one of `Unit`, `Newtype`, `Tuple`, `Struct`, `other_name`, `renamed`, `EmptyTuple`, `EmptyStruct`",
        ),
        // A skipped variant is not in the list and is not read.
        (
            error_of::<External>("External::Skipped(1)"),
            "unknown variant `Skipped`, expected one of `Unit`, `Newtype`, `Tuple`, `Struct`, `other_name`, `renamed`, `EmptyTuple`, `EmptyStruct`",
        ),
        (error_of::<External>(r#"{"Tuple": [1]}"#), "invalid length 1, expected tuple variant External::Tuple with 2 elements"),
        (error_of::<External>("External::Unit(1)"), "invalid type: integer `1`, expected unit variant"),
        (error_of::<Internal>(r#"{"x": 1}"#), "missing field `type`"),
        (
            error_of::<Internal>(r#"{"type": "Nope"}"#),
            "unknown variant `Nope`, expected one of `Unit`, `Newtype`, `Struct`, `Defaulted`",
        ),
        (error_of::<Internal>(r#"{"type": "Struct"}"#), "missing field `x`"),
        (error_of::<Adjacent>(r#"{"c": 1}"#), "missing field `t`"),
        (error_of::<Adjacent>("{}"), "missing field `t`"),
        (error_of::<Adjacent>(r#"{"t": "Struct"}"#), "missing field `c`"),
        (error_of::<Adjacent>(r#"{"t": "Tuple"}"#), "missing field `c`"),
        (error_of::<Adjacent>(r#"{"t": "Unit", "t": "Unit"}"#), "duplicate field `t`"),
        (error_of::<Adjacent>(r#"{"t": "Newtype", "c": 1, "t": "Unit"}"#), "duplicate field `t`"),
        (error_of::<Adjacent>(r#"{"c": 1, "c": 1}"#), "duplicate field `c`"),
        (error_of::<Adjacent>(r#"{"c": 1, "t": "Newtype", "c": 2}"#), "duplicate field `c`"),
        (
            error_of::<Adjacent>(r#"{"t": "Nope", "c": 1}"#),
            "unknown variant `Nope`, expected one of `Unit`, `Newtype`, `Maybe`, `Tuple`, `Struct`",
        ),
        (error_of::<Adjacent>("[]"), "invalid length 0, expected adjacently tagged enum Adjacent"),
        (error_of::<Adjacent>(r#"["Newtype"]"#), "invalid length 1, expected adjacently tagged enum Adjacent"),
        (error_of::<AdjacentStrict>(r#"{"t": "Unit", "x": 1}"#), "unknown field `x`, expected `t` or `c`"),
        (error_of::<Untagged>("true"), "data did not match any variant of untagged enum Untagged"),
        (error_of::<Expecting>(r#""x""#), "a number or a pair"),
        (error_of::<WithTail>("true"), "data did not match any variant of untagged enum WithTail"),
        (error_of::<Functions>(r#"{"Joined": "12"}"#), "no dash"),
    ];
    for (actual, expected) in cases {
        assert_eq!(actual, expected);
    }
}
