//! Every shape both derives support reads back what it wrote, through the
//! tree and both text forms.

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::collections::BTreeMap;
use std::marker::PhantomData;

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

/// Named only in the types below.
trait Named<A> {}

// Generic arguments that are paths beginning with `::`: in fields, bounds,
// where clauses, associated type bindings, qualified selves and trait objects.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct GlobalPaths<T: Into<::std::vec::Vec<u8>>>
where
    T: ::core::convert::AsRef<[::core::primitive::u8]>
        + ::core::iter::IntoIterator<Item = ::core::primitive::u8>,
{
    a: Option<::std::vec::Vec<u8>>,
    b: ::std::collections::BTreeMap<::std::string::String, T>,
    c: Vec<[::core::primitive::u8; 2]>,
    d: Option<<::std::vec::Vec<u8> as ::core::iter::IntoIterator>::Item>,
    e: PhantomData<(
        fn(::std::vec::Vec<u8>) -> ::std::string::String,
        Box<dyn Named<::std::vec::Vec<u8>>>,
        Box<dyn Iterator<Item = ::std::vec::Vec<u8>>>,
    )>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum GlobalPathVariants<T>
where
    T: Into<::std::string::String>,
{
    Unit,
    Newtype(Option<::std::vec::Vec<T>>),
    Tuple(Vec<::std::string::String>, [::std::vec::Vec<u8>; 2]),
    Struct {
        map: ::std::collections::BTreeMap<::std::string::String, ::std::vec::Vec<T>>,
        marker: PhantomData<Box<dyn Named<::std::vec::Vec<T>>>>,
    },
}

#[test]
fn global_path_arguments() {
    round_trips! {
        GlobalPaths::<Vec<u8>> {
            a: Some(vec![1, 2]),
            b: BTreeMap::from([("k".into(), vec![3])]),
            c: vec![[4, 5]],
            d: Some(6),
            e: PhantomData,
        };
        GlobalPaths::<Vec<u8>> { a: None, b: BTreeMap::new(), c: vec![], d: None, e: PhantomData };
        GlobalPathVariants::<String>::Unit;
        GlobalPathVariants::Newtype(Some(vec!["n".to_string()]));
        GlobalPathVariants::<String>::Tuple(vec!["t".into()], [vec![1], vec![]]);
        GlobalPathVariants::Struct {
            map: BTreeMap::from([("m".into(), vec!["v".to_string()])]),
            marker: PhantomData,
        };
    }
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
