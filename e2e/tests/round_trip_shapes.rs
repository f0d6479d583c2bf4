//! Every shape both derives support reads back what it wrote, through the
//! tree and both text forms.

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::collections::BTreeMap;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Id(u64);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Pair(u8, String);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum External {
    Unit,
    Newtype(Point),
    Tuple(u8, u8),
    Struct { a: u8, b: Option<String> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
enum Internal {
    Unit,
    Newtype(Point),
    Struct { a: u8 },
    Wrapped(External),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Newtype(u8),
    Tuple(u8, u8),
    Struct { a: u8 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum Untagged {
    Unit,
    Num(u32),
    Text(String),
    // Before `Point`, which also reads a two-element sequence.
    Pair(u8, u8),
    Point(Point),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened {
    id: u8,
    #[korvo(flatten)]
    at: Point,
    #[korvo(flatten)]
    rest: BTreeMap<String, u8>,
}

#[test]
fn structs_and_enums() {
    round_trips! {
        Unit;
        Id(7);
        Pair(1, "one".into());
        Point { x: 1, y: -2 };
        External::Unit;
        External::Newtype(Point { x: 1, y: 2 });
        External::Tuple(1, 2);
        External::Struct { a: 1, b: None };
        External::Struct { a: 1, b: Some("b".into()) };
        Internal::Unit;
        Internal::Newtype(Point { x: 1, y: 2 });
        Internal::Struct { a: 3 };
        Internal::Wrapped(External::Tuple(1, 2));
        Adjacent::Unit;
        Adjacent::Newtype(1);
        Adjacent::Tuple(1, 2);
        Adjacent::Struct { a: 1 };
        Untagged::Unit;
        Untagged::Num(5);
        Untagged::Text("five".into());
        Untagged::Point(Point { x: 5, y: 6 });
        Untagged::Pair(5, 6);
        Flattened { id: 1, at: Point { x: 2, y: 3 }, rest: BTreeMap::from([("z".into(), 4)]) };
    }
}
