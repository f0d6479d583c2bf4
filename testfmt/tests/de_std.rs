//! Standard types read back what they wrote, through the tree and both
//! text forms, borrowing from the input where they can.

use korvo::de::DeserializeOwned;
use korvo::Serialize;
use korvo_testfmt::{from_text, from_value, to_text, to_text_pretty, to_value};
use std::collections::{BTreeMap, HashMap};
use std::fmt::Debug;

fn round_trip<T: Serialize + DeserializeOwned + PartialEq + Debug>(value: T) {
    let tree = to_value(&value).unwrap();
    assert_eq!(from_value::<T>(&tree).unwrap(), value, "tree {tree}");
    for text in [to_text(&value).unwrap(), to_text_pretty(&value).unwrap()] {
        assert_eq!(from_text::<T>(&text).unwrap(), value, "text {text}");
    }
}

#[test]
fn scalars_strings_and_containers() {
    round_trip(true);
    round_trip(-7i8);
    round_trip(i64::MIN);
    round_trip(u64::MAX);
    round_trip(i128::MIN);
    round_trip(u128::MAX);
    round_trip(1.5f32);
    round_trip(0.1f64);
    round_trip(-1e300f64);
    round_trip(f64::INFINITY);
    round_trip('\'');
    round_trip('\u{1F600}');
    round_trip(String::from(
        "quote \" backslash \\ newline \n tab \t nul \0 é",
    ));
    round_trip(());
    round_trip(Some(3u8));
    round_trip(None::<u8>);
    round_trip(Some(()));
    round_trip(Some(None::<u8>));
    round_trip(vec![1u16, 2, 3]);
    round_trip(Vec::<u16>::new());
    round_trip([1u8, 2, 3]);
    round_trip((1u8,));
    round_trip((1u8, "two".to_owned(), [3.0f64]));
    round_trip(BTreeMap::from([(1u8, "a".to_owned()), (2, "b".to_owned())]));
    round_trip(HashMap::from([("k".to_owned(), vec![Some(1i32)])]));
    round_trip(Box::new(5u32));
    round_trip(std::rc::Rc::new("rc".to_owned()));
    round_trip(Ok::<u8, String>(1));
    round_trip(Err::<u8, String>("bad".into()));
    round_trip(std::time::Duration::new(3, 5));
    round_trip(std::marker::PhantomData::<u8>);
    round_trip(std::num::NonZeroU32::new(9).unwrap());
    round_trip(std::collections::LinkedList::from([1u8, 2]));
    round_trip(std::collections::BTreeSet::from(['a', 'b']));
    round_trip(std::collections::VecDeque::from([(1u8, 'a')]));
    round_trip(std::num::Wrapping(3u8));
    round_trip(std::cell::RefCell::new(4u8));
    round_trip(std::sync::Arc::<str>::from("shared"));
    round_trip(Box::<[u16]>::from([5, 6]));
    round_trip(std::path::PathBuf::from("/tmp/x"));
}

#[test]
fn strs_and_bytes_borrow_from_unescaped_input() {
    let text = r#"("plain", b"raw")"#;
    let (s, b): (&str, &[u8]) = from_text(text).unwrap();
    assert_eq!((s, b), ("plain", &b"raw"[..]));
    assert!(std::ptr::eq(s.as_ptr(), text[2..].as_ptr()));

    let tree = to_value(&("held", korvo_testfmt::Value::Bytes(b"kept".to_vec()))).unwrap();
    let (s, b): (&str, &[u8]) = from_value(&tree).unwrap();
    assert_eq!((s, b), ("held", &b"kept"[..]));
    match &tree {
        korvo_testfmt::Value::Tuple(items) => match (&items[0], &items[1]) {
            (korvo_testfmt::Value::String(held), korvo_testfmt::Value::Bytes(kept)) => {
                assert!(std::ptr::eq(s.as_ptr(), held.as_ptr()));
                assert!(std::ptr::eq(b.as_ptr(), kept.as_ptr()));
            }
            other => panic!("{other:?}"),
        },
        other => panic!("{other:?}"),
    }

    // An escape makes the text a new string that cannot be lent.
    assert_eq!(
        from_text::<&str>(r#""a\nb""#).unwrap_err().to_string(),
        r#"invalid type: string "a\nb", expected a borrowed string at line 1 column 1"#
    );
}

#[test]
fn errors_name_the_place() {
    let cases: &[(&str, fn(&str) -> String, &str)] = &[
        (
            "[1, 2, x]",
            |t| from_text::<Vec<u8>>(t).unwrap_err().to_string(),
            "invalid type: unit value, expected u8 at line 1 column 8",
        ),
        (
            "[1,\n 300]",
            |t| from_text::<Vec<u8>>(t).unwrap_err().to_string(),
            "invalid value: integer `300`, expected u8 at line 2 column 2",
        ),
        (
            "(1, 2, 3)",
            |t| from_text::<(u8, u8)>(t).unwrap_err().to_string(),
            "invalid length 3, expected 2 elements in sequence at line 1 column 1",
        ),
        (
            "(1,)",
            |t| from_text::<(u8, u8)>(t).unwrap_err().to_string(),
            "invalid length 1, expected a tuple of size 2 at line 1 column 1",
        ),
        (
            "[1, 2",
            |t| from_text::<Vec<u8>>(t).unwrap_err().to_string(),
            "expected `]`, found the end of input at line 1 column 6",
        ),
        (
            "\"abc",
            |t| from_text::<String>(t).unwrap_err().to_string(),
            "unterminated string at line 1 column 1",
        ),
        (
            "1 2",
            |t| from_text::<u8>(t).unwrap_err().to_string(),
            "trailing characters after the value at line 1 column 3",
        ),
        (
            "12x",
            |t| from_text::<u8>(t).unwrap_err().to_string(),
            "invalid number `12x` at line 1 column 1",
        ),
    ];
    for (text, read, want) in cases {
        assert_eq!(read(text), *want, "{text}");
    }

    let tree = to_value(&BTreeMap::from([("k", vec![1i32, -1])])).unwrap();
    assert_eq!(
        from_value::<BTreeMap<String, Vec<u32>>>(&tree)
            .unwrap_err()
            .to_string(),
        r#"invalid value: integer `-1`, expected u32 at $["k"][1]"#
    );
}

#[test]
fn escapes_read_as_the_printer_writes_them() {
    assert_eq!(
        from_text::<String>(r#""\u{1F600}\x41\'\"\\\n\r\t\0""#).unwrap(),
        "\u{1F600}A'\"\\\n\r\t\0"
    );
    assert_eq!(from_text::<char>(r"'\u{e9}'").unwrap(), 'é');
    for (text, want) in [
        (r#""\x+f""#, "invalid `\\x` escape at line 1 column 2"),
        (r#""\xff""#, "invalid `\\x` escape at line 1 column 2"),
        (r#""\u{+1F}""#, "invalid `\\u` escape at line 1 column 2"),
        (r#""\u{D800}""#, "invalid `\\u` escape at line 1 column 2"),
        (
            r#""\u{1234567}""#,
            "invalid `\\u` escape at line 1 column 2",
        ),
        (r#""\q""#, "unknown escape `\\q` at line 1 column 2"),
        (r#"b"\u{41}""#, "unknown escape `\\u` at line 1 column 3"),
        ("'ab'", "unterminated char at line 1 column 1"),
        ("''", "empty or unterminated char at line 1 column 1"),
        (r#""é"#, "unterminated string at line 1 column 1"),
    ] {
        let err = from_text::<korvo::de::IgnoredAny>(text).unwrap_err();
        assert_eq!(err.to_string(), want, "{text}");
    }
    let bytes: Vec<u8> = {
        let text = r#"b"\xff\x00a""#;
        let b: &[u8] = &from_text::<Cowless>(text).unwrap().0;
        b.to_vec()
    };
    assert_eq!(bytes, [0xff, 0, b'a']);
}

/// Reads bytes into an owned buffer.
struct Cowless(Vec<u8>);

impl<'de> korvo::Deserialize<'de> for Cowless {
    fn deserialize<D: korvo::Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
        struct V;
        impl<'de> korvo::de::Visitor<'de> for V {
            type Value = Cowless;
            fn expecting(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
                f.write_str("bytes")
            }
            fn visit_bytes<E: korvo::de::Error>(self, v: &[u8]) -> Result<Cowless, E> {
                Ok(Cowless(v.to_vec()))
            }
        }
        d.deserialize_byte_buf(V)
    }
}
