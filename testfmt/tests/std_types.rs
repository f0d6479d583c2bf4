//! The runtime's `Serialize` impls for standard types, seen through the test
//! format.

use korvo_testfmt::{to_text, to_value, Value};
use std::borrow::Cow;
use std::cell::{Cell, RefCell};
use std::collections::{BTreeMap, BTreeSet, HashMap, HashSet, VecDeque};
use std::marker::PhantomData;
use std::num::NonZeroU16;
use std::rc::Rc;
use std::sync::{Arc, Mutex};
use std::time::Duration;

#[test]
fn scalars_keep_their_width() {
    let cases: Vec<(&str, Value, Value)> = vec![
        ("bool", to_value(&true).unwrap(), Value::Bool(true)),
        ("i8", to_value(&-8i8).unwrap(), Value::I8(-8)),
        ("i16", to_value(&-16i16).unwrap(), Value::I16(-16)),
        ("i32", to_value(&-32i32).unwrap(), Value::I32(-32)),
        ("i64", to_value(&i64::MIN).unwrap(), Value::I64(i64::MIN)),
        (
            "i128",
            to_value(&i128::MIN).unwrap(),
            Value::I128(i128::MIN),
        ),
        ("u8", to_value(&8u8).unwrap(), Value::U8(8)),
        ("u16", to_value(&16u16).unwrap(), Value::U16(16)),
        ("u32", to_value(&32u32).unwrap(), Value::U32(32)),
        ("u64", to_value(&u64::MAX).unwrap(), Value::U64(u64::MAX)),
        (
            "u128",
            to_value(&u128::MAX).unwrap(),
            Value::U128(u128::MAX),
        ),
        ("isize as i64", to_value(&-3isize).unwrap(), Value::I64(-3)),
        ("usize as u64", to_value(&3usize).unwrap(), Value::U64(3)),
        ("f32", to_value(&1.5f32).unwrap(), Value::F32(1.5)),
        ("f64", to_value(&-0.25f64).unwrap(), Value::F64(-0.25)),
        ("char", to_value(&'é').unwrap(), Value::Char('é')),
        ("str", to_value("hi").unwrap(), Value::string("hi")),
        (
            "String",
            to_value(&String::from("hi")).unwrap(),
            Value::string("hi"),
        ),
        ("unit", to_value(&()).unwrap(), Value::Unit),
        (
            "NonZero",
            to_value(&NonZeroU16::new(9).unwrap()).unwrap(),
            Value::U16(9),
        ),
        (
            "Wrapping",
            to_value(&std::num::Wrapping(5u8)).unwrap(),
            Value::U8(5),
        ),
        (
            "format_args",
            to_value(&format_args!("{}-{}", 1, 2)).unwrap(),
            Value::string("1-2"),
        ),
        (
            "PhantomData",
            to_value(&PhantomData::<String>).unwrap(),
            Value::UnitStruct("PhantomData"),
        ),
    ];
    for (label, got, want) in cases {
        assert_eq!(got, want, "{label}");
    }
}

#[test]
fn wrappers_are_transparent() {
    let shared = Rc::new(5u8);
    let cases: Vec<(&str, Value)> = vec![
        ("&T", to_value(&&5u8).unwrap()),
        ("&mut T", to_value(&&mut 5u8).unwrap()),
        ("Box", to_value(&Box::new(5u8)).unwrap()),
        ("Rc", to_value(&shared).unwrap()),
        ("Arc", to_value(&Arc::new(5u8)).unwrap()),
        ("Cell", to_value(&Cell::new(5u8)).unwrap()),
        ("RefCell", to_value(&RefCell::new(5u8)).unwrap()),
        ("Mutex", to_value(&Mutex::new(5u8)).unwrap()),
        ("Cow borrowed", to_value(&Cow::Borrowed(&5u8)).unwrap()),
    ];
    for (label, got) in cases {
        assert_eq!(got, Value::U8(5), "{label}");
    }
    let cow: Cow<'_, str> = Cow::Owned("x".to_owned());
    assert_eq!(to_value(&cow).unwrap(), Value::string("x"));
    let boxed: Box<str> = "y".into();
    assert_eq!(to_value(&boxed).unwrap(), Value::string("y"));
}

#[test]
fn compound_std_types() {
    let btree: BTreeMap<&str, u8> = [("b", 2), ("a", 1)].into_iter().collect();
    let one_entry: HashMap<String, bool> = [("k".to_owned(), true)].into_iter().collect();
    let set: BTreeSet<char> = ['z', 'a'].into_iter().collect();
    let one_item: HashSet<u8> = [7].into_iter().collect();
    let deque: VecDeque<i32> = [1, 2].into_iter().collect();
    let slice: &[u8] = &[1, 2];
    let ok: Result<u8, String> = Ok(1);
    let err: Result<u8, String> = Err("bad".to_owned());
    let cases: Vec<(&str, String, &str)> = vec![
        ("Vec", to_text(&vec![1, 2, 3]).unwrap(), "[1, 2, 3]"),
        ("empty Vec", to_text(&Vec::<u8>::new()).unwrap(), "[]"),
        ("slice", to_text(slice).unwrap(), "[1, 2]"),
        ("VecDeque", to_text(&deque).unwrap(), "[1, 2]"),
        (
            "array is a tuple",
            to_text(&[1u8, 2, 3]).unwrap(),
            "(1, 2, 3)",
        ),
        ("empty array", to_text(&[0u8; 0]).unwrap(), "(,)"),
        (
            "BTreeMap in key order",
            to_text(&btree).unwrap(),
            r#"{"a": 1, "b": 2}"#,
        ),
        ("HashMap", to_text(&one_entry).unwrap(), r#"{"k": true}"#),
        ("BTreeSet", to_text(&set).unwrap(), "['a', 'z']"),
        ("HashSet", to_text(&one_item).unwrap(), "[7]"),
        ("Option none", to_text(&None::<u8>).unwrap(), "None"),
        (
            "Option some",
            to_text(&Some(Some(1u8))).unwrap(),
            "Some(Some(1))",
        ),
        ("1-tuple", to_text(&(1u8,)).unwrap(), "(1,)"),
        ("pair", to_text(&(1u8, "a")).unwrap(), r#"(1, "a")"#),
        (
            "16-tuple",
            to_text(&(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)).unwrap(),
            "(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)",
        ),
        ("Result ok", to_text(&ok).unwrap(), "Result::Ok(1)"),
        (
            "Result err",
            to_text(&err).unwrap(),
            r#"Result::Err("bad")"#,
        ),
        (
            "Duration",
            to_text(&Duration::new(3, 7)).unwrap(),
            r#"Duration {"secs": 3, "nanos": 7}"#,
        ),
        (
            "Path",
            to_text(std::path::Path::new("a/b")).unwrap(),
            r#""a/b""#,
        ),
    ];
    for (label, got, want) in cases {
        assert_eq!(got, want, "{label}");
    }
}

#[test]
fn result_variants_carry_their_index() {
    let err: Result<(), u8> = Err(4);
    assert_eq!(
        to_value(&err).unwrap(),
        Value::NewtypeVariant {
            name: "Result",
            index: 1,
            variant: "Err",
            value: Box::new(Value::U8(4))
        }
    );
}

#[test]
fn borrowed_refcell_fails_instead_of_panicking() {
    let cell = RefCell::new(1u8);
    let _guard = cell.borrow_mut();
    let err = to_value(&cell).unwrap_err();
    assert_eq!(
        err.message(),
        "cannot serialize a RefCell that is mutably borrowed"
    );
}

#[cfg(unix)]
#[test]
fn non_utf8_path_is_an_error() {
    use std::os::unix::ffi::OsStrExt;
    let path = std::path::Path::new(std::ffi::OsStr::from_bytes(b"a\xffb"));
    assert_eq!(
        to_value(path).unwrap_err().message(),
        "path contains invalid UTF-8 characters"
    );
}
