//! Truncated, mistyped, adversarial and deeply nested input gives an error,
//! never a panic or a stack overflow, through the derives, the runtime and
//! the test format together.

mod support;

use korvo::__private::de::Content;
use korvo::de::{DeserializeOwned, IgnoredAny};
use korvo_derive::{Deserialize, Serialize};
use korvo_testfmt::{from_text, from_value, Value, MAX_DEPTH};
use samples::Sample;
use std::collections::BTreeMap;
use std::panic::{catch_unwind, AssertUnwindSafe};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct Record<'a> {
    id: u64,
    name: String,
    #[korvo(borrow)]
    label: &'a str,
    tags: Vec<char>,
    at: Option<Point>,
    bytes: (u8, i16, f32),
    #[korvo(default)]
    extra: BTreeMap<String, bool>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum External {
    Unit,
    Newtype(Point),
    Tuple(u8, String),
    Struct { a: u8, b: Vec<External> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
enum Internal {
    Unit,
    Point(Point),
    Struct { a: u8, inner: Option<Box<Internal>> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum Adjacent {
    Unit,
    Newtype(String),
    Tuple(u8, u8),
    Struct { a: u8 },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum Tree {
    Leaf(u8),
    Branch(Vec<Tree>),
    Named { name: String, kids: Vec<Tree> },
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flat {
    id: u8,
    #[korvo(flatten)]
    at: Point,
    #[korvo(flatten)]
    rest: BTreeMap<String, Adjacent>,
}

/// xorshift64*: deterministic, no crates.
struct Rng(u64);

impl Rng {
    fn next(&mut self) -> u64 {
        self.0 ^= self.0 >> 12;
        self.0 ^= self.0 << 25;
        self.0 ^= self.0 >> 27;
        self.0.wrapping_mul(0x2545_F491_4F6C_DD1D)
    }

    fn below(&mut self, n: usize) -> usize {
        (self.next() % n as u64) as usize
    }
}

/// Characters that change the meaning of the text most often.
const ALPHABET: &[char] = &[
    '(',
    ')',
    '[',
    ']',
    '{',
    '}',
    ',',
    ':',
    '"',
    '\'',
    '\\',
    '-',
    '.',
    '0',
    '1',
    '9',
    'e',
    'x',
    'u',
    'b',
    'N',
    'S',
    'T',
    '_',
    ' ',
    '\n',
    'é',
    '\u{1F600}',
];

fn mutate(rng: &mut Rng, text: &str) -> String {
    let mut chars: Vec<char> = text.chars().collect();
    for _ in 0..1 + rng.below(3) {
        let len = chars.len();
        let at = rng.below(len + 1);
        match rng.below(6) {
            0 => chars.truncate(at),
            1 if at < len => {
                let end = (at + 1 + rng.below(8)).min(len);
                chars.drain(at..end);
            }
            2 => chars.insert(at, ALPHABET[rng.below(ALPHABET.len())]),
            3 if at < len => chars[at] = ALPHABET[rng.below(ALPHABET.len())],
            4 if at < len => {
                let end = (at + 1 + rng.below(12)).min(len);
                let copy: Vec<char> = chars[at..end].to_vec();
                let to = rng.below(len + 1);
                chars.splice(to..to, copy);
            }
            _ if len > 1 => {
                let other = rng.below(len);
                chars.swap(at.min(len - 1), other);
            }
            _ => {}
        }
    }
    chars.into_iter().collect()
}

/// Reads `text` with `read` and as buffered content; either may fail,
/// neither may panic. Returns whether `read` accepted it.
fn must_not_panic(text: &str, read: &dyn Fn(&str) -> bool) -> usize {
    let result = catch_unwind(AssertUnwindSafe(|| {
        let typed = read(text);
        let _ = from_text::<Content>(text);
        let _ = from_text::<IgnoredAny>(text);
        usize::from(typed)
    }));
    match result {
        Ok(accepted) => accepted,
        Err(_) => panic!("panicked on input {text:?}"),
    }
}

/// Mutates each sample `rounds` times; returns (accepted, total).
fn fuzz(
    seed: u64,
    rounds: usize,
    samples: Vec<String>,
    read: &dyn Fn(&str) -> bool,
) -> (usize, usize) {
    let mut rng = Rng(seed);
    let mut accepted = 0;
    let mut total = 0;
    for text in samples {
        for _ in 0..rounds {
            let mutated = mutate(&mut rng, &text);
            accepted += must_not_panic(&mutated, read);
            total += 1;
        }
    }
    (accepted, total)
}

fn reads<T: DeserializeOwned>(text: &str) -> bool {
    from_text::<T>(text).is_ok()
}

/// Valid texts of each fuzzed type, from its own serializer.
mod samples {
    use super::*;
    use korvo_testfmt::{to_text, to_text_pretty};

    pub trait Sample {
        fn samples() -> Vec<String>;
    }

    fn texts<T: korvo::Serialize>(values: &[T]) -> Vec<String> {
        values
            .iter()
            .flat_map(|v| [to_text(v).unwrap(), to_text_pretty(v).unwrap()])
            .collect()
    }

    impl Sample for Record<'static> {
        fn samples() -> Vec<String> {
            texts(&[Record {
                id: 7,
                name: "n\"ame\\".into(),
                label: "label",
                tags: vec!['a', '\'', '\u{e9}'],
                at: Some(Point { x: -1, y: 2 }),
                bytes: (255, -300, 1.5),
                extra: BTreeMap::from([("k".into(), true)]),
            }])
        }
    }

    impl Sample for External {
        fn samples() -> Vec<String> {
            texts(&[External::Struct {
                a: 1,
                b: vec![
                    External::Unit,
                    External::Newtype(Point { x: 1, y: 2 }),
                    External::Tuple(3, "t".into()),
                ],
            }])
        }
    }

    impl Sample for Internal {
        fn samples() -> Vec<String> {
            texts(&[Internal::Struct {
                a: 1,
                inner: Some(Box::new(Internal::Point(Point { x: 1, y: 2 }))),
            }])
        }
    }

    impl Sample for Vec<Adjacent> {
        fn samples() -> Vec<String> {
            texts(&[vec![
                Adjacent::Unit,
                Adjacent::Newtype("s".into()),
                Adjacent::Tuple(1, 2),
                Adjacent::Struct { a: 3 },
            ]])
        }
    }

    impl Sample for Tree {
        fn samples() -> Vec<String> {
            texts(&[Tree::Branch(vec![
                Tree::Leaf(1),
                Tree::Named {
                    name: "n".into(),
                    kids: vec![Tree::Branch(vec![Tree::Leaf(2)])],
                },
            ])])
        }
    }

    impl Sample for Flat {
        fn samples() -> Vec<String> {
            texts(&[Flat {
                id: 1,
                at: Point { x: 2, y: 3 },
                rest: BTreeMap::from([("z".into(), Adjacent::Tuple(4, 5))]),
            }])
        }
    }
}

#[test]
fn mutated_text_gives_errors_not_panics() {
    let mut total = 0;
    let mut accepted = 0;
    let runs: [(Vec<String>, &dyn Fn(&str) -> bool); 6] = [
        (Record::samples(), &|t| from_text::<Record>(t).is_ok()),
        (External::samples(), &reads::<External>),
        (Internal::samples(), &reads::<Internal>),
        (Vec::<Adjacent>::samples(), &reads::<Vec<Adjacent>>),
        (Tree::samples(), &reads::<Tree>),
        (Flat::samples(), &reads::<Flat>),
    ];
    for (seed, (samples, read)) in runs.into_iter().enumerate() {
        let (a, t) = fuzz(seed as u64 + 1, 2500, samples, read);
        accepted += a;
        total += t;
    }
    assert!(total >= 30_000, "{total} inputs");
    // Most mutations break the text; some (a changed digit) stay valid.
    assert!(
        accepted > 0 && accepted < total / 2,
        "{accepted} of {total} accepted"
    );
}

fn deep_text(open: &str, leaf: &str, close: &str, levels: usize) -> String {
    let mut text = String::with_capacity((open.len() + close.len()) * levels + leaf.len());
    for _ in 0..levels {
        text.push_str(open);
    }
    text.push_str(leaf);
    for _ in 0..levels {
        text.push_str(close);
    }
    text
}

#[test]
fn deep_text_is_refused_at_the_limit() {
    let too_deep = format!("nesting deeper than {MAX_DEPTH} levels");
    for (open, leaf, close) in [
        ("[", "1", "]"),
        ("Some(", "1", ")"),
        ("{1: ", "1", "}"),
        ("E::V(", "1", ")"),
        ("(", "1", ",)"),
        ("S {\"a\": ", "1", "}"),
    ] {
        let text = deep_text(open, leaf, close, 100_000);
        for err in [
            from_text::<Tree>(&text).unwrap_err(),
            from_text::<Content>(&text).unwrap_err(),
            from_text::<IgnoredAny>(&text).unwrap_err(),
        ] {
            assert_eq!(err.message(), too_deep, "{open}");
            let column = open.chars().count() * MAX_DEPTH + 1;
            assert_eq!(
                err.location(),
                Some(&*format!("line 1 column {column}")),
                "{open}"
            );
        }
    }
    // Up to the limit the input reads, even through buffering untagged enums.
    let text = deep_text("[", "1", "]", MAX_DEPTH);
    let mut tree: Tree = from_text(&text).unwrap();
    for _ in 0..MAX_DEPTH {
        tree = match tree {
            Tree::Branch(mut kids) if kids.len() == 1 => kids.pop().unwrap(),
            other => panic!("{other:?}"),
        };
    }
    assert_eq!(tree, Tree::Leaf(1));
}

#[test]
fn deep_trees_are_refused_at_the_limit() {
    let mut deep = Value::U8(1);
    for _ in 0..100_000 {
        deep = Value::Seq(vec![deep]);
    }
    let err = from_value::<Tree>(&deep).unwrap_err();
    assert_eq!(
        err.message(),
        format!("nesting deeper than {MAX_DEPTH} levels")
    );
    assert_eq!(
        err.location(),
        Some(&*format!("${}", "[0]".repeat(MAX_DEPTH)))
    );
    // Taken apart level by level: dropping it whole would recurse 100,000 deep.
    while let Value::Seq(mut items) = deep {
        deep = items.pop().unwrap_or(Value::Unit);
    }
}
