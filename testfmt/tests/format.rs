//! The test format itself: text forms, the protocol checks that catch wrong
//! generated code, and replaying a tree.

use korvo::ser::{
    SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant, SerializeTuple,
    SerializeTupleStruct, SerializeTupleVariant,
};
use korvo::{Serialize, Serializer};
use korvo_testfmt::{to_text, to_text_pretty, to_value, to_value_with_skips, Value};

fn unit_variant(variant: &'static str) -> Value {
    Value::UnitVariant {
        name: "E",
        index: 0,
        variant,
    }
}

/// One value of every shape, nested.
fn sample() -> Value {
    Value::structure(
        "Sample",
        [
            ("unit", Value::Unit),
            (
                "ints",
                Value::Tuple(vec![Value::I8(-1), Value::U128(2), Value::I64(3)]),
            ),
            (
                "floats",
                Value::seq([
                    Value::F32(1.0),
                    Value::F64(-2.5e-7),
                    Value::F64(f64::INFINITY),
                ]),
            ),
            (
                "text",
                Value::seq([
                    Value::Char('\''),
                    Value::string("a\"b\n"),
                    Value::Bytes(b"\x00ok\"".to_vec()),
                ]),
            ),
            (
                "opt",
                Value::seq([Value::None, Value::some(Value::Bool(false))]),
            ),
            (
                "map",
                Value::map([
                    (Value::U8(1), Value::string("one")),
                    (Value::Unit, Value::Unit),
                ]),
            ),
            (
                "structs",
                Value::seq([
                    Value::UnitStruct("U"),
                    Value::NewtypeStruct("N", Box::new(Value::U8(1))),
                    Value::TupleStruct("T", vec![Value::U8(1)]),
                    Value::TupleStruct("T0", vec![]),
                    Value::Struct("S0", vec![]),
                ]),
            ),
            (
                "variants",
                Value::seq([
                    unit_variant("A"),
                    Value::NewtypeVariant {
                        name: "E",
                        index: 1,
                        variant: "B",
                        value: Box::new(Value::U8(1)),
                    },
                    Value::TupleVariant {
                        name: "E",
                        index: 2,
                        variant: "C",
                        fields: vec![Value::U8(1), Value::U8(2)],
                    },
                    Value::StructVariant {
                        name: "E",
                        index: 3,
                        variant: "D",
                        fields: vec![("x", Value::U8(1))],
                    },
                ]),
            ),
            ("empty", Value::Tuple(vec![])),
        ],
    )
}

#[test]
fn compact_text_shows_every_shape() {
    let want = concat!(
        r#"Sample {"unit": (), "ints": (-1, 2, 3), "floats": [1.0, -2.5e-7, inf], "#,
        r#""text": ['\'', "a\"b\n", b"\x00ok\""], "opt": [None, Some(false)], "#,
        r#""map": {1: "one", (): ()}, "structs": [U, N(1), T(1,), T0(), S0 {}], "#,
        r#""variants": [E::A, E::B(1), E::C(1, 2), E::D {"x": 1}], "empty": (,)}"#,
    );
    assert_eq!(sample().to_string(), want);
}

#[test]
fn pretty_text_puts_one_element_per_line() {
    let value = Value::structure(
        "P",
        [
            ("xs", Value::seq([Value::U8(1), Value::U8(2)])),
            ("one", Value::Tuple(vec![Value::U8(1)])),
            ("none", Value::seq([])),
            (
                "m",
                Value::map([(
                    Value::string("k"),
                    Value::NewtypeStruct("N", Box::new(Value::U8(3))),
                )]),
            ),
        ],
    );
    let want = r#"P {
  "xs": [
    1,
    2
  ],
  "one": (
    1,
  ),
  "none": [],
  "m": {
    "k": N(3)
  }
}"#;
    assert_eq!(format!("{:#}", value), want);
    assert_eq!(to_text_pretty(&value).unwrap(), want);
}

#[test]
fn serializing_a_value_replays_it() {
    let value = sample();
    assert_eq!(to_value(&value).unwrap(), value);
    assert_eq!(to_text(&value).unwrap(), value.to_string());
}

/// Opens one compound form announcing `announced` parts and writes `wrote`.
struct Miscount {
    form: &'static str,
    announced: usize,
    wrote: usize,
}

impl Serialize for Miscount {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let n = self.wrote;
        match self.form {
            "seq" => {
                let mut s = serializer.serialize_seq(Some(self.announced))?;
                (0..n).try_for_each(|_| s.serialize_element(&0u8))?;
                s.end()
            }
            "tuple" => {
                let mut s = serializer.serialize_tuple(self.announced)?;
                (0..n).try_for_each(|_| s.serialize_element(&0u8))?;
                s.end()
            }
            "tuple struct" => {
                let mut s = serializer.serialize_tuple_struct("T", self.announced)?;
                (0..n).try_for_each(|_| s.serialize_field(&0u8))?;
                s.end()
            }
            "tuple variant" => {
                let mut s = serializer.serialize_tuple_variant("E", 0, "C", self.announced)?;
                (0..n).try_for_each(|_| s.serialize_field(&0u8))?;
                s.end()
            }
            "map" => {
                let mut s = serializer.serialize_map(Some(self.announced))?;
                (0..n).try_for_each(|i| s.serialize_entry(&i, &0u8))?;
                s.end()
            }
            "struct" => {
                let mut s = serializer.serialize_struct("S", self.announced)?;
                (0..n).try_for_each(|_| s.serialize_field("f", &0u8))?;
                s.skip_field("skipped")?;
                s.end()
            }
            "struct variant" => {
                let mut s = serializer.serialize_struct_variant("E", 3, "D", self.announced)?;
                (0..n).try_for_each(|_| s.serialize_field("f", &0u8))?;
                s.end()
            }
            _ => unreachable!(),
        }
    }
}

#[test]
fn announced_lengths_must_match() {
    let cases = [
        ("seq", 2, 1, "sequence announced 2 elements but wrote 1"),
        ("tuple", 1, 2, "tuple announced 1 elements but wrote 2"),
        (
            "tuple struct",
            0,
            1,
            "tuple struct T announced 0 fields but wrote 1",
        ),
        (
            "tuple variant",
            3,
            2,
            "tuple variant E::C announced 3 fields but wrote 2",
        ),
        ("map", 1, 0, "map announced 1 entries but wrote 0"),
        ("struct", 2, 1, "struct S announced 2 fields but wrote 1"),
        (
            "struct variant",
            1,
            2,
            "struct variant E::D announced 1 fields but wrote 2",
        ),
    ];
    for (form, announced, wrote, message) in cases {
        let err = to_value(&Miscount {
            form,
            announced,
            wrote,
        })
        .unwrap_err();
        assert_eq!(err.message(), message, "{form}");
        assert!(
            to_value(&Miscount {
                form,
                announced: wrote,
                wrote
            })
            .is_ok(),
            "{form}"
        );
    }
}

#[test]
fn unknown_lengths_are_not_checked() {
    struct Open;
    impl Serialize for Open {
        fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
            let mut map = serializer.serialize_map(None)?;
            map.serialize_entry("a", &1u8)?;
            map.end()
        }
    }
    assert_eq!(to_text(&Open).unwrap(), r#"{"a": 1}"#);
}

/// Drives a map through a sequence of raw key and value calls.
struct MapCalls(&'static [&'static str]);

impl Serialize for MapCalls {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut map = serializer.serialize_map(None)?;
        for call in self.0 {
            match *call {
                "key" => map.serialize_key("k")?,
                "value" => map.serialize_value(&1u8)?,
                _ => unreachable!(),
            }
        }
        map.end()
    }
}

#[test]
fn map_keys_and_values_must_pair_up() {
    let cases: [(&[&str], &str); 3] = [
        (&["value"], "map value written before its key"),
        (
            &["key", "key"],
            r#"map key "k" has no value before the next key"#,
        ),
        (
            &["key", "value", "key"],
            r#"map ended after key "k" without its value"#,
        ),
    ];
    for (calls, message) in cases {
        assert_eq!(
            to_value(&MapCalls(calls)).unwrap_err().message(),
            message,
            "{calls:?}"
        );
    }
    assert_eq!(
        to_text(&MapCalls(&["key", "value"])).unwrap(),
        r#"{"k": 1}"#
    );
}

#[test]
fn skipped_fields_are_logged_with_their_container() {
    let nested = vec![
        Miscount {
            form: "struct",
            announced: 1,
            wrote: 1,
        },
        Miscount {
            form: "struct",
            announced: 0,
            wrote: 0,
        },
    ];
    let (value, skips) = to_value_with_skips(&nested).unwrap();
    assert_eq!(value.to_string(), r#"[S {"f": 0}, S {}]"#);
    assert_eq!(skips, ["S.skipped", "S.skipped"]);
}
