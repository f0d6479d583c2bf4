//! The Deserialize-side helpers that generated code calls, driven by the
//! test format: buffered content, the tagged-enum visitors and seeds,
//! flattening, identifiers handed on, missing fields and borrowed `Cow`s.

use korvo::__private::de::{
    borrow_cow_bytes, borrow_cow_str, missing_field, AdjacentlyTaggedEnumVariantSeed, Borrowed,
    Content, ContentDeserializer, ContentRefDeserializer, FlatMapDeserializer,
    IdentifierDeserializer, InternallyTaggedUnitVisitor, TagContentOtherField,
    TagContentOtherFieldVisitor, TagOrContentField, TagOrContentFieldVisitor, TaggedContentVisitor,
    UntaggedUnitVisitor,
};
use korvo::de::{DeserializeSeed, IgnoredAny};
use korvo::{Deserialize, Deserializer};
use korvo_testfmt::{from_text, Document, Error};
use std::borrow::Cow;
use std::collections::BTreeMap;
use std::marker::PhantomData;

type Entries<'de> = Vec<Option<(Content<'de>, Content<'de>)>>;

fn content(text: &str) -> Content<'_> {
    from_text(text).unwrap()
}

fn owned<'de, T: Deserialize<'de>>(c: Content<'de>) -> Result<T, Error> {
    T::deserialize(ContentDeserializer::<Error>::new(c))
}

fn by_ref<'de, T: Deserialize<'de>>(c: &Content<'de>) -> Result<T, Error> {
    T::deserialize(ContentRefDeserializer::<Error>::new(c))
}

#[test]
fn content_buffers_any_value_and_replays_it() {
    let text =
        r#"{"a": [1, -2, 3.5, 'c', "s", b"b", (), None, Some(true)], "e": E::V(1), "u": E::U}"#;
    let buffered = content(text);
    assert_eq!(
        buffered,
        Content::Map(vec![
            (
                Content::Str("a"),
                Content::Seq(vec![
                    Content::U64(1),
                    Content::I64(-2),
                    Content::F64(3.5),
                    Content::Char('c'),
                    Content::Str("s"),
                    Content::Bytes(b"b"),
                    Content::Unit,
                    Content::None,
                    Content::Some(Box::new(Content::Bool(true))),
                ])
            ),
            // Variants are buffered as a bare name or a one-entry map.
            (
                Content::Str("e"),
                Content::Map(vec![(Content::Str("V"), Content::U64(1))])
            ),
            (Content::Str("u"), Content::Str("U")),
        ])
    );
    // Replayed, by value and by reference, it reads as what the text held.
    let again: Content = owned(buffered.clone()).unwrap();
    assert_eq!(again, buffered);
    let again: Content = by_ref(&buffered).unwrap();
    assert_eq!(again, buffered);
    let r: Result<u8, String> = by_ref(&content("E::Ok(5)")).unwrap();
    assert_eq!(r, Ok(5));
}

#[test]
fn replayed_strings_stay_borrowed_from_the_input() {
    let text = r#"["lent", "esc\naped"]"#;
    let buffered = content(text);
    let [lent, escaped] = match &buffered {
        Content::Seq(items) => [&items[0], &items[1]],
        other => panic!("{other:?}"),
    };
    assert!(matches!(lent, Content::Str(_)));
    assert!(matches!(escaped, Content::String(_)));
    let s: &str = by_ref(lent).unwrap();
    assert!(std::ptr::eq(s.as_ptr(), text[2..].as_ptr()));
    assert_eq!(
        by_ref::<&str>(escaped).unwrap_err().message(),
        "invalid type: string \"esc\\naped\", expected a borrowed string"
    );
    // The reference deserializer is Copy, whatever the error type.
    let de = ContentRefDeserializer::<Error>::new(lent);
    let (a, b) = (de, de);
    assert_eq!(
        String::deserialize(a).unwrap(),
        String::deserialize(b).unwrap()
    );
}

#[test]
fn content_reads_back_in_every_shape_a_type_asks_for() {
    #[derive(Debug, PartialEq)]
    struct Wrapped(u8);
    impl<'de> Deserialize<'de> for Wrapped {
        fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
            struct V;
            impl<'de> korvo::de::Visitor<'de> for V {
                type Value = Wrapped;
                fn expecting(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
                    f.write_str("Wrapped")
                }
                fn visit_newtype_struct<D: Deserializer<'de>>(
                    self,
                    d: D,
                ) -> Result<Wrapped, D::Error> {
                    u8::deserialize(d).map(Wrapped)
                }
            }
            d.deserialize_newtype_struct("Wrapped", V)
        }
    }
    assert_eq!(owned::<Wrapped>(content("W(3)")).unwrap(), Wrapped(3));
    assert_eq!(owned::<Wrapped>(content("3")).unwrap(), Wrapped(3));
    assert_eq!(owned::<Option<u8>>(content("Some(3)")).unwrap(), Some(3));
    assert_eq!(owned::<Option<u8>>(content("3")).unwrap(), Some(3));
    assert_eq!(owned::<Option<u8>>(content("None")).unwrap(), None);
    assert_eq!(owned::<(u8, u8)>(content("(1, 2)")).unwrap(), (1, 2));
    let cases: &[(&str, fn(Content) -> Result<(), Error>, &str)] = &[
        (
            "(1, 2, 3)",
            |c| owned::<(u8, u8)>(c).map(drop),
            "invalid length 3, expected 2 elements in sequence",
        ),
        (
            "{1: 2, 3: 4}",
            |c| owned::<Result<u8, u8>>(c).map(drop),
            "invalid value: map, expected map with a single key",
        ),
        (
            "[1]",
            |c| owned::<Result<u8, u8>>(c).map(drop),
            "invalid type: sequence, expected string or map",
        ),
        (
            "E::Ok",
            |c| owned::<Result<u8, u8>>(c).map(drop),
            "invalid type: unit variant, expected newtype variant",
        ),
    ];
    for (text, read, want) in cases {
        let c = content(text);
        assert_eq!(read(c.clone()).unwrap_err().message(), *want, "{text}");
    }
}

#[test]
fn tagged_content_finds_the_tag_anywhere() {
    let read = |text: &'static str| -> Result<(String, Content<'static>), Error> {
        Document::parse(text)
            .unwrap()
            .deserializer()
            .deserialize_any(TaggedContentVisitor::<String>::new(
                "t",
                "internally tagged enum E",
            ))
    };
    assert_eq!(
        read(r#"{"a": 1, "t": "V", "b": 2}"#).unwrap(),
        (
            "V".to_owned(),
            Content::Map(vec![
                (Content::Str("a"), Content::U64(1)),
                (Content::Str("b"), Content::U64(2)),
            ])
        )
    );
    assert_eq!(
        read(r#"("V", 1)"#).unwrap().1,
        Content::Seq(vec![Content::U64(1)])
    );
    for (text, want) in [
        (r#"{"a": 1}"#, "missing field `t` at line 1 column 1"),
        (
            r#"{"t": "V", "t": "W"}"#,
            "duplicate field `t` at line 1 column 1",
        ),
        (
            "7",
            "invalid type: integer `7`, expected internally tagged enum E at line 1 column 1",
        ),
        (
            "()",
            "invalid type: unit value, expected internally tagged enum E at line 1 column 1",
        ),
    ] {
        assert_eq!(read(text).unwrap_err().to_string(), want, "{text}");
    }
}

#[test]
fn unit_visitors_take_what_a_unit_variant_leaves() {
    let internal = |text: &str| {
        Document::parse(text)
            .unwrap()
            .deserializer()
            .deserialize_any(InternallyTaggedUnitVisitor::new("E", "A"))
            .map_err(|e| e.message().to_owned())
    };
    assert_eq!(internal("{}"), Ok(()));
    assert_eq!(internal(r#"{"ignored": [1]}"#), Ok(()));
    assert_eq!(internal("()"), Ok(()));
    assert_eq!(
        internal("[1, 2]"),
        Err("invalid length 2, expected an empty sequence".to_owned())
    );
    assert_eq!(
        internal("1"),
        Err("invalid type: integer `1`, expected unit variant E::A".to_owned())
    );
    let untagged = |text: &str| {
        Document::parse(text)
            .unwrap()
            .deserializer()
            .deserialize_any(UntaggedUnitVisitor::new("E", "A"))
            .map_err(|e| e.message().to_owned())
    };
    assert_eq!(untagged("()"), Ok(()));
    assert_eq!(untagged("None"), Ok(()));
    assert_eq!(
        untagged("{}"),
        Err("invalid type: map, expected unit variant E::A".to_owned())
    );
}

#[test]
fn adjacent_keys_and_tag() {
    let key = |text: &str| {
        TagOrContentFieldVisitor {
            tag: "t",
            content: "c",
        }
        .deserialize(Document::parse(text).unwrap().deserializer())
        .map_err(|e| e.message().to_owned())
    };
    assert_eq!(key(r#""t""#), Ok(TagOrContentField::Tag));
    assert_eq!(key(r#""c""#), Ok(TagOrContentField::Content));
    assert_eq!(key("1"), Ok(TagOrContentField::Content));
    assert_eq!(
        key(r#""x""#),
        Err("unknown field `x`, expected `t` or `c`".to_owned())
    );
    let other = |text: &str| {
        TagContentOtherFieldVisitor {
            tag: "t",
            content: "c",
        }
        .deserialize(Document::parse(text).unwrap().deserializer())
        .unwrap()
    };
    assert_eq!(other(r#""t""#), TagContentOtherField::Tag);
    assert_eq!(other(r#""c""#), TagContentOtherField::Content);
    assert_eq!(other(r#""x""#), TagContentOtherField::Other);
    assert_eq!(other("true"), TagContentOtherField::Other);

    // The tag is a unit variant, written under the serialize name of the
    // enum, which need not be the name the seed was given.
    let tag = |text: &str| {
        AdjacentlyTaggedEnumVariantSeed::<String> {
            enum_name: "RustName",
            variants: &["A", "B"],
            fields_enum: PhantomData,
        }
        .deserialize(Document::parse(text).unwrap().deserializer())
        .map_err(|e| e.message().to_owned())
    };
    assert_eq!(tag("Renamed::B"), Ok("B".to_owned()));
    assert_eq!(tag(r#""A""#), Ok("A".to_owned()));
    assert_eq!(
        tag("Renamed::B(1)"),
        Err("invalid type: integer `1`, expected unit variant".to_owned())
    );
    assert_eq!(
        tag("[1]"),
        Err("invalid type: sequence, expected variant of enum RustName".to_owned())
    );
}

fn collected(text: &str) -> Entries<'_> {
    match content(text) {
        Content::Map(entries) => entries.into_iter().map(Some).collect(),
        other => panic!("{other:?}"),
    }
}

fn flat<'a, 'de, T: Deserialize<'de>>(entries: &'a mut Entries<'de>) -> Result<T, Error> {
    T::deserialize(FlatMapDeserializer(entries, PhantomData))
}

fn left(entries: &Entries<'_>) -> Vec<String> {
    entries
        .iter()
        .flatten()
        .map(|(k, _)| k.as_str().unwrap().to_owned())
        .collect()
}

#[test]
fn flattened_fields_take_the_entries_they_read() {
    struct Point {
        x: u8,
    }
    impl<'de> Deserialize<'de> for Point {
        fn deserialize<D: Deserializer<'de>>(d: D) -> Result<Self, D::Error> {
            struct V;
            impl<'de> korvo::de::Visitor<'de> for V {
                type Value = Point;
                fn expecting(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
                    f.write_str("struct Point")
                }
                fn visit_map<A: korvo::de::MapAccess<'de>>(
                    self,
                    mut map: A,
                ) -> Result<Point, A::Error> {
                    let mut x = None;
                    while let Some(key) = map.next_key::<String>()? {
                        match key.as_str() {
                            "x" => x = Some(map.next_value()?),
                            _ => {
                                map.next_value::<IgnoredAny>()?;
                            }
                        }
                    }
                    Ok(Point {
                        x: x.ok_or_else(|| <A::Error as korvo::de::Error>::missing_field("x"))?,
                    })
                }
            }
            d.deserialize_struct("Point", &["x"], V)
        }
    }

    let mut entries = collected(r#"{"y": 1, "x": 2, "z": 3}"#);
    assert_eq!(flat::<Point>(&mut entries).unwrap().x, 2);
    assert_eq!(left(&entries), ["y", "z"]);
    let rest: BTreeMap<String, u8> = flat(&mut entries).unwrap();
    assert_eq!(rest, BTreeMap::from([("y".into(), 1), ("z".into(), 3)]));
    assert!(left(&entries).is_empty());

    // An optional flattened value is absent when it cannot be read, and
    // the attempt gives back what it took.
    let mut entries = collected(r#"{"x": 1}"#);
    assert_eq!(
        flat::<Option<Point>>(&mut entries).unwrap().map(|p| p.x),
        Some(1)
    );
    assert!(left(&entries).is_empty());
    let mut entries = collected(r#"{"x": "one", "y": 2}"#);
    assert!(flat::<Option<Point>>(&mut entries).unwrap().is_none());
    assert_eq!(left(&entries), ["x", "y"]);

    // An externally tagged enum is the entry named by one of its variants.
    let mut entries = collected(r#"{"a": 1, "Ok": 2}"#);
    assert_eq!(flat::<Result<u8, u8>>(&mut entries).unwrap(), Ok(2));
    assert_eq!(left(&entries), ["a"]);

    let mut entries = collected(r#"{"a": 1}"#);
    assert_eq!(
        flat::<u8>(&mut entries).unwrap_err().message(),
        "can only flatten structs and maps (got an integer)"
    );
    assert_eq!(
        flat::<Result<u8, u8>>(&mut entries).unwrap_err().message(),
        "no variant of enum Result found in flattened data"
    );
}

#[test]
fn identifiers_are_handed_on_unchanged() {
    fn hand_on<'de, I: IdentifierDeserializer<'de, Error>>(input: I) -> Content<'de> {
        Content::deserialize(input.from()).unwrap()
    }
    let text = String::from("name");
    assert_eq!(hand_on(7u64), Content::U64(7));
    assert_eq!(hand_on(text.as_str()), Content::String("name".into()));
    assert_eq!(hand_on(&b"raw"[..]), Content::ByteBuf(b"raw".to_vec()));
    assert_eq!(hand_on(Borrowed("lent")), Content::Str("lent"));
    assert_eq!(hand_on(Borrowed(&b"lent"[..])), Content::Bytes(b"lent"));
}

#[test]
fn missing_fields_are_none_when_optional() {
    assert_eq!(missing_field::<Option<u8>, Error>("x"), Ok(None));
    assert_eq!(
        missing_field::<u8, Error>("x").unwrap_err().message(),
        "missing field `x`"
    );
    assert_eq!(
        missing_field::<Vec<u8>, Error>("list")
            .unwrap_err()
            .message(),
        "missing field `list`"
    );
}

#[test]
fn borrowed_cows_borrow_when_the_input_lends() {
    let text = r#"("lent", "esc\"aped", b"raw", b"\xff")"#;
    let doc = Document::parse(text).unwrap();
    let items: Vec<Content> = doc.deserialize().unwrap();
    let strs: Vec<Cow<str>> = items[..2]
        .iter()
        .map(|c| borrow_cow_str(ContentRefDeserializer::<Error>::new(c)).unwrap())
        .collect();
    assert!(matches!(strs[0], Cow::Borrowed("lent")));
    assert!(matches!(&strs[1], Cow::Owned(s) if s == "esc\"aped"));
    let bytes: Vec<Cow<[u8]>> = items[2..]
        .iter()
        .map(|c| borrow_cow_bytes(ContentRefDeserializer::<Error>::new(c)).unwrap())
        .collect();
    assert!(matches!(bytes[0], Cow::Borrowed(b"raw")));
    assert!(matches!(&bytes[1], Cow::Owned(b) if b == &[0xff]));
    let err = borrow_cow_str::<_, Cow<str>>(ContentRefDeserializer::<Error>::new(&items[3]));
    assert_eq!(
        err.unwrap_err().message(),
        "invalid value: byte array, expected a string"
    );
}
