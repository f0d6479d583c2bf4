//! What a derived Deserialize reports for input it cannot take: the exact
//! message, and where in the text or tree it was found.

mod support;

use korvo_derive::{Deserialize, Serialize};
use korvo_testfmt::Value;
use std::collections::BTreeMap;
use support::text_error;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct Strict {
    a: u8,
    #[korvo(default)]
    b: Option<u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Pair(u8, u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Id(u32);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Lines {
    points: Vec<Point>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum External {
    Unit,
    Newtype(u8),
    Tuple(u8, u8),
    Struct { a: u8 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
enum Internal {
    Unit,
    Struct { a: u8 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Newtype(u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum Untagged {
    Num(u8),
    Point(Point),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct StrictFlat {
    id: u8,
    #[korvo(flatten)]
    at: Point,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Borrowing<'a> {
    name: &'a str,
}

#[test]
fn struct_errors() {
    let cases: &[(&str, fn(&str) -> String, &str)] = &[
        (r#"Point {"x": 1}"#, text_error::<Point>, "missing field `y` at line 1 column 1"),
        (r#"Point {"x": 1, "x": 2, "y": 3}"#, text_error::<Point>,
         "duplicate field `x` at line 1 column 1"),
        (r#"Point {"x": "1", "y": 2}"#, text_error::<Point>,
         r#"invalid type: string "1", expected i32 at line 1 column 13"#),
        ("Point(1, 2, 3)", text_error::<Point>,
         "invalid length 3, expected 2 elements in sequence at line 1 column 1"),
        ("[1]", text_error::<Point>,
         "invalid length 1, expected struct Point with 2 elements at line 1 column 1"),
        ("7", text_error::<Point>, "invalid type: integer `7`, expected struct Point at line 1 column 1"),
        ("Lines {\n  \"points\": [\n    Point {\"x\": 1, \"y\": 2},\n    Point {\"x\": 1}\n  ]\n}",
         text_error::<Lines>, "missing field `y` at line 4 column 5"),
        (r#"Strict {"a": 1, "z": 2}"#, text_error::<Strict>,
         "unknown field `z`, expected `a` or `b` at line 1 column 17"),
        ("Pair(1,)", text_error::<Pair>,
         "invalid length 1, expected tuple struct Pair with 2 elements at line 1 column 1"),
        ("Id(-1)", text_error::<Id>, "invalid value: integer `-1`, expected u32 at line 1 column 4"),
        (r#"{"id": 1, "x": 2, "y": 3, "z": 4}"#, text_error::<StrictFlat>,
         "unknown field `z` at line 1 column 1"),
        (r#"{"id": 1, "x": 2}"#, text_error::<StrictFlat>, "missing field `y` at line 1 column 1"),
    ];
    for (text, read, want) in cases {
        assert_eq!(read(text), *want, "{text}");
    }
}

#[test]
fn enum_errors() {
    let cases: &[(&str, fn(&str) -> String, &str)] = &[
        ("External::Nope", text_error::<External>,
         "unknown variant `Nope`, expected one of `Unit`, `Newtype`, `Tuple`, `Struct` at line 1 column 1"),
        ("External::Unit(1)", text_error::<External>,
         "invalid type: integer `1`, expected unit variant at line 1 column 16"),
        ("External::Newtype", text_error::<External>,
         "invalid type: unit variant, expected newtype variant at line 1 column 1"),
        ("External::Tuple(1,)", text_error::<External>,
         "invalid length 1, expected tuple variant External::Tuple with 2 elements at line 1 column 16"),
        ("[1]", text_error::<External>,
         "invalid type: sequence, expected enum External at line 1 column 1"),
        (r#"{"a": 1}"#, text_error::<Internal>, "missing field `type` at line 1 column 1"),
        (r#"{"type": "Nope"}"#, text_error::<Internal>,
         "unknown variant `Nope`, expected `Unit` or `Struct` at line 1 column 10"),
        (r#"{"type": "Struct"}"#, text_error::<Internal>, "missing field `a` at line 1 column 1"),
        (r#"{"c": 1}"#, text_error::<Adjacent>, "missing field `t` at line 1 column 1"),
        (r#"{"t": "Newtype"}"#, text_error::<Adjacent>, "missing field `c` at line 1 column 1"),
        (r#"{"t": "Unit", "t": "Unit"}"#, text_error::<Adjacent>,
         "duplicate field `t` at line 1 column 1"),
        (r#""x""#, text_error::<Untagged>,
         "data did not match any variant of untagged enum Untagged at line 1 column 1"),
    ];
    for (text, read, want) in cases {
        assert_eq!(read(text), *want, "{text}");
    }
}

#[test]
fn tree_errors_name_a_path() {
    let tree = Value::structure(
        "Lines",
        [(
            "points",
            Value::seq([Value::structure(
                "Point",
                [("x", Value::I32(1)), ("y", Value::Bool(true))],
            )]),
        )],
    );
    assert_eq!(
        support::from_value::<Lines>(&tree).unwrap_err(),
        "invalid type: boolean `true`, expected i32 at $.points[0].y"
    );
    let map = korvo_testfmt::to_value(&BTreeMap::from([("k", External::Tuple(1, 2))])).unwrap();
    assert_eq!(
        support::from_value::<BTreeMap<String, Point>>(&map).unwrap_err(),
        // The variant reads as the map `{"Tuple": [1, 2]}`.
        r#"missing field `x` at $["k"]"#
    );
}

#[test]
fn borrowed_fields_need_unescaped_input() {
    let text = r#"Borrowing {"name": "plain"}"#;
    let read: Borrowing = korvo_testfmt::from_text(text).unwrap();
    assert_eq!(read.name, "plain");
    let err = korvo_testfmt::from_text::<Borrowing>(r#"Borrowing {"name": "tab\t"}"#).unwrap_err();
    assert_eq!(
        err.to_string(),
        r#"invalid type: string "tab\t", expected a borrowed string at line 1 column 20"#
    );
}
