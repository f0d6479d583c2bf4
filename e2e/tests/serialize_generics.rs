//! Generic items: which parameters get an inferred `Serialize` bound,
//! explicit container, field and variant bounds, defaults and const
//! parameters, borrowed fields, and the with-wrappers of generic enums.
//! Most cases instantiate a parameter with a type that does not implement
//! `Serialize`, so they compile only if no bound was put on it. Items the
//! Deserialize derive also supports read back equal.

// Skipped fields are never read, by design.
#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::borrow::Cow;
use std::fmt::Display;
use std::marker::PhantomData;
use support::{Inner, Opaque};

/// Displays but does not serialize.
struct Shown(&'static str);

impl Display for Shown {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        f.write_str(self.0)
    }
}

fn display<T: Display, S: korvo::Serializer>(value: &T, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.collect_str(value)
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Selected<A, B, C, D> {
    a: A,
    b: Vec<B>,
    #[korvo(skip_serializing)]
    c: Option<C>,
    d: PhantomData<D>,
}

#[derive(Serialize)]
struct First<I: Iterator> {
    first: I::Item,
    #[korvo(skip)]
    rest: I,
}

#[derive(Serialize)]
#[korvo(bound = "T: Display, U: korvo::Serialize")]
struct ContainerBound<T, U> {
    #[korvo(serialize_with = "display")]
    shown: T,
    plain: U,
}

#[derive(Serialize)]
struct FieldBound<T, U> {
    #[korvo(serialize_with = "display", bound = "T: Display")]
    shown: T,
    plain: U,
}

#[derive(Serialize)]
enum VariantBound<T, U> {
    #[korvo(serialize_with = "display", bound = "T: Display")]
    Shown(T),
    Plain(U),
    #[korvo(skip_serializing)]
    Hidden(T),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Defaulted<T = u8, const N: usize = 2>
where
    T: Copy,
{
    items: [T; N],
}

#[test]
fn only_serialized_parameters_are_bounded() {
    expect! {
        Selected::<u8, &str, Opaque, Opaque> { a: 1, b: vec!["x"], c: None, d: PhantomData }
            => r#"Selected {"a": 1u8, "b": ["x"], "d": PhantomData}"#;
        First::<std::vec::IntoIter<u8>> { first: 1, rest: vec![2].into_iter() } => r#"First {"first": 1u8}"#;
        ContainerBound { shown: Shown("s"), plain: 1u8 } => r#"ContainerBound {"shown": "s", "plain": 1u8}"#;
        FieldBound { shown: Shown("s"), plain: 1u8 } => r#"FieldBound {"shown": "s", "plain": 1u8}"#;
        VariantBound::<Shown, u8>::Shown(Shown("s")) => r#"VariantBound::Shown@0("s")"#;
        VariantBound::<Shown, u8>::Plain(1) => "VariantBound::Plain@1(1u8)";
        Defaulted::<u8, 2> { items: [1, 2] } => r#"Defaulted {"items": (1u8, 2u8)}"#;
        Defaulted::<char, 1> { items: ['c'] } => r#"Defaulted {"items": ('c',)}"#;
    }
}

macro_rules! pasted {
    ($name:ident, $transparent:ident, $field:ty, $marker:ty) => {
        #[derive(Serialize, Deserialize, Debug, PartialEq)]
        struct $name<T, U> {
            value: $field,
            marker: $marker,
        }

        #[derive(Serialize)]
        #[korvo(transparent)]
        struct $transparent<U> {
            value: u8,
            marker: $marker,
        }
    };
}

// Types pasted by a macro arrive wrapped in invisible groups.
pasted!(Pasted, PastedTransparent, Box<T>, PhantomData<U>);

#[test]
fn types_pasted_by_macros_are_seen_through() {
    expect! {
        Pasted::<u8, Opaque> { value: Box::new(1), marker: PhantomData } => r#"Pasted {"value": 1u8, "marker": PhantomData}"#;
        PastedTransparent::<Opaque> { value: 1, marker: PhantomData } => "1u8";
    }
}

#[derive(Serialize)]
struct Borrowed<'a, 'b: 'a, T: ?Sized> {
    name: &'a str,
    bytes: &'b [u8],
    cow: Cow<'a, str>,
    #[korvo(borrow)]
    borrowed_cow: Cow<'b, str>,
    maybe: Option<&'a str>,
    tail: &'b T,
}

#[derive(Serialize)]
#[korvo(transparent)]
struct Slice<'a, T>(&'a [T]);

/// The borrowing fields the Deserialize derive can read back (`&[u8]` is
/// written as a sequence, which cannot be lent back as bytes).
#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct BorrowedBack<'a, 'b: 'a> {
    name: &'a str,
    cow: Cow<'a, str>,
    #[korvo(borrow)]
    borrowed_cow: Cow<'b, str>,
    maybe: Option<&'a str>,
}

#[test]
fn borrowed_fields_serialize_what_they_point_to() {
    let owned = String::from("owned");
    expect! {
        Borrowed::<str> {
            name: "n",
            bytes: &[1, 2],
            cow: Cow::Owned(owned.clone()),
            borrowed_cow: Cow::Borrowed(&owned),
            maybe: Some("m"),
            tail: "t",
        } => r#"Borrowed {"name": "n", "bytes": [1u8, 2u8], "cow": "owned", "borrowed_cow": "owned", "maybe": Some("m"), "tail": "t"}"#;
        Slice(&[1u16, 2][..]) => "[1u16, 2u16]";
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Envelope<'a, M> {
    Wrapped {
        id: u32,
        #[korvo(flatten)]
        body: M,
        note: &'a str,
    },
    Bare(M),
}

#[derive(Serialize)]
enum ConstFlat<'a, 'b: 'a, T, const N: usize> {
    V {
        #[korvo(flatten)]
        m: Inner,
        a: [T; N],
        s: &'a str,
        t: &'b str,
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum Adjacent<'a, T: Clone = u8, const N: usize = 2> {
    Items([T; N]),
    Named {
        name: &'a str,
        extra: T,
        #[korvo(serialize_with = "display", bound = "T: Display")]
        shown: T,
    },
    #[korvo(serialize_with = "display", bound = "T: Display")]
    Shown(T),
}

type Adj<'a> = Adjacent<'a, u8, 2>;

// A const default ahead of a parameter: the wrappers declare their generics
// without defaults, or `'__a` bounds would leave a default not trailing.
#[derive(Serialize, Deserialize)]
#[korvo(tag = "t", content = "c")]
enum ConstFirst<const N: usize = 3, T = u8> {
    A([T; N], u8),
}

#[derive(Serialize)]
enum ConstFirstFlat<const N: usize = 3, T = u8> {
    V {
        #[korvo(flatten)]
        m: Inner,
        a: [T; N],
    },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "kind")]
enum Node<T> {
    Leaf(T),
    Branch { children: Vec<Node<T>> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum Either<L, R> {
    Left(L),
    Right { value: R },
}

#[test]
fn generic_enums_carry_their_parameters_into_the_wrappers() {
    expect! {
        Envelope::Wrapped { id: 1, body: Inner { a: 2, b: 3 }, note: "n" } => r#"Envelope::Wrapped@0({"id": 1u32, "a": 2u8, "b": 3u8, "note": "n"})"#;
        Envelope::<Inner>::Bare(Inner { a: 2, b: 3 }) => r#"Envelope::Bare@1(Inner {"a": 2u8, "b": 3u8})"#;
        Adj::Items([1, 2]) => r#"Adjacent {"t": Adjacent::Items@0, "c": (1u8, 2u8)}"#;
        Adj::Named { name: "n", extra: 1, shown: 2 } => r#"Adjacent {"t": Adjacent::Named@1, "c": Named {"name": "n", "extra": 1u8, "shown": "2"}}"#;
        ConstFlat::V { m: Inner { a: 1, b: 2 }, a: ['x'; 2], s: "s", t: "t" }
            => r#"ConstFlat::V@0({"a": 1u8, "b": 2u8, "a": ('x', 'x'), "s": "s", "t": "t"})"#;
        Node::Branch { children: vec![Node::Leaf(Inner { a: 1, b: 2 }), Node::Branch { children: vec![] }] }
            => r#"Node {"kind": "Branch", "children": [Inner {"kind": "Leaf", "a": 1u8, "b": 2u8}, Node {"kind": "Branch", "children": []}]}"#;
        ConstFirst::<2>::A([1, 2], 3) => r#"ConstFirst {"t": ConstFirst::A@0, "c": ((1u8, 2u8), 3u8)}"#;
        ConstFirstFlat::<1>::V { m: Inner { a: 1, b: 2 }, a: [3] } => r#"ConstFirstFlat::V@0({"a": 1u8, "b": 2u8, "a": (3u8,)})"#;
        Either::<u8, &str>::Left(1) => "1u8";
        Either::<u8, &str>::Right { value: "r" } => r#"Either {"value": "r"}"#;
    }
}

#[derive(Clone, Serialize, Deserialize, Debug, PartialEq)]
#[korvo(into = "Vec<T>", from = "Vec<T>")]
struct Stack<T: Clone> {
    items: Vec<T>,
}

impl<T: Clone> From<Stack<T>> for Vec<T> {
    fn from(stack: Stack<T>) -> Vec<T> {
        stack.items.into_iter().rev().collect()
    }
}

impl<T: Clone> From<Vec<T>> for Stack<T> {
    fn from(items: Vec<T>) -> Stack<T> {
        Stack {
            items: items.into_iter().rev().collect(),
        }
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(transparent)]
struct Id<T>(T);

#[test]
fn into_and_transparent_work_on_generic_items() {
    expect! {
        Stack { items: vec![1u8, 2] } => "[2u8, 1u8]";
        Id(Id(1i64)) => "1i64";
    }
}

#[test]
fn generic_items_read_back() {
    expect_round_trip! {
        Selected::<u8, String, u8, u8> { a: 1, b: vec!["x".into()], c: None, d: PhantomData }
            => r#"Selected {"a": 1u8, "b": ["x"], "d": PhantomData}"#;
        Defaulted::<u8, 2> { items: [1, 2] } => r#"Defaulted {"items": (1u8, 2u8)}"#;
        Defaulted::<char, 1> { items: ['c'] } => r#"Defaulted {"items": ('c',)}"#;
        Pasted::<u8, Opaque> { value: Box::new(1), marker: PhantomData } => r#"Pasted {"value": 1u8, "marker": PhantomData}"#;
        Node::Branch { children: vec![Node::Leaf(Inner { a: 1, b: 2 }), Node::Branch { children: vec![] }] }
            => r#"Node {"kind": "Branch", "children": [Inner {"kind": "Leaf", "a": 1u8, "b": 2u8}, Node {"kind": "Branch", "children": []}]}"#;
        Either::<u8, String>::Left(1) => "1u8";
        Either::<u8, String>::Right { value: "r".into() } => r#"Either {"value": "r"}"#;
        Stack { items: vec![1u8, 2] } => "[2u8, 1u8]";
        Id(Id(1i64)) => "1i64";
    }
    // Borrowing items read back from the input they borrow.
    let owned = String::from("owned");
    round_trip_borrowed!(
        BorrowedBack {
            name: "n",
            cow: Cow::Owned(owned.clone()),
            borrowed_cow: Cow::Borrowed(&owned),
            maybe: Some("m"),
        },
        BorrowedBack<'_, '_>
    );
    // The borrowing `Cow` borrows from the text; the plain one copies.
    let text = r#"BorrowedBack {"name": "n", "cow": "c", "borrowed_cow": "b", "maybe": None}"#;
    let back: BorrowedBack = korvo_testfmt::from_text(text).unwrap();
    assert!(matches!(back.cow, Cow::Owned(_)));
    assert!(matches!(back.borrowed_cow, Cow::Borrowed("b")));
    round_trip_borrowed!(
        Envelope::Wrapped {
            id: 1,
            body: Inner { a: 2, b: 3 },
            note: "n"
        },
        Envelope<'_, Inner>
    );
    round_trip_borrowed!(Adj::Items([1, 2]), Adj<'_>);
}
