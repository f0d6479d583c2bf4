//! Nesting is bounded the same on every path: what the serializer writes and
//! the printer prints, the readers accept, and anything deeper is an error
//! at the limit rather than a stack overflow.

use korvo::ser::{
    SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant, SerializeTuple,
    SerializeTupleStruct, SerializeTupleVariant,
};
use korvo::{Serialize, Serializer};
use korvo_testfmt::{to_text, to_text_pretty, to_value, Document, Value, MAX_DEPTH};
use std::fmt::Write;

/// Every form that holds another value.
const FORMS: [&str; 11] = [
    "seq",
    "tuple",
    "some",
    "newtype struct",
    "tuple struct",
    "struct",
    "map key",
    "map value",
    "newtype variant",
    "tuple variant",
    "struct variant",
];

/// `levels` compound values of one form around a `1u8` (or a `()`, which
/// nests nothing either), written level by level as the serializer asks: no
/// deep data, only deep calls.
struct Nest {
    form: &'static str,
    levels: usize,
    unit: bool,
}

impl Serialize for Nest {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        if self.levels == 0 {
            return if self.unit {
                serializer.serialize_unit()
            } else {
                serializer.serialize_u8(1)
            };
        }
        let inner = Nest {
            form: self.form,
            levels: self.levels - 1,
            unit: self.unit,
        };
        match self.form {
            "seq" => {
                let mut s = serializer.serialize_seq(Some(1))?;
                s.serialize_element(&inner)?;
                s.end()
            }
            "tuple" => {
                let mut s = serializer.serialize_tuple(1)?;
                s.serialize_element(&inner)?;
                s.end()
            }
            "some" => serializer.serialize_some(&inner),
            "newtype struct" => serializer.serialize_newtype_struct("N", &inner),
            "tuple struct" => {
                let mut s = serializer.serialize_tuple_struct("T", 1)?;
                s.serialize_field(&inner)?;
                s.end()
            }
            "struct" => {
                let mut s = serializer.serialize_struct("S", 1)?;
                s.serialize_field("a", &inner)?;
                s.end()
            }
            "map key" => {
                let mut s = serializer.serialize_map(Some(1))?;
                s.serialize_entry(&inner, &0u8)?;
                s.end()
            }
            "map value" => {
                let mut s = serializer.serialize_map(Some(1))?;
                s.serialize_entry(&0u8, &inner)?;
                s.end()
            }
            "newtype variant" => serializer.serialize_newtype_variant("E", 0, "V", &inner),
            "tuple variant" => {
                let mut s = serializer.serialize_tuple_variant("E", 0, "V", 1)?;
                s.serialize_field(&inner)?;
                s.end()
            }
            "struct variant" => {
                let mut s = serializer.serialize_struct_variant("E", 0, "V", 1)?;
                s.serialize_field("a", &inner)?;
                s.end()
            }
            _ => unreachable!(),
        }
    }
}

fn too_deep() -> String {
    format!("nesting deeper than {} levels", MAX_DEPTH)
}

#[test]
fn writing_stops_at_the_reading_limit() {
    for form in FORMS {
        let nest = |levels| Nest {
            form,
            levels,
            unit: false,
        };
        // At the limit both writing paths succeed and both readers accept
        // what they wrote, whatever the innermost value.
        for unit in [false, true] {
            let deepest = Nest {
                form,
                levels: MAX_DEPTH,
                unit,
            };
            let tree = to_value(&deepest).unwrap();
            assert!(Document::from_value(&tree).is_ok(), "{form}");
            for text in [
                to_text(&deepest).unwrap(),
                to_text_pretty(&deepest).unwrap(),
            ] {
                assert!(Document::parse(&text).is_ok(), "{form}: {text}");
            }
        }
        // One level more, or far more, is refused on both paths.
        for levels in [MAX_DEPTH + 1, 20_000] {
            for err in [
                to_value(&nest(levels)).unwrap_err(),
                to_text(&nest(levels)).unwrap_err(),
                to_text_pretty(&nest(levels)).unwrap_err(),
            ] {
                assert_eq!(err.message(), too_deep(), "{form} {levels}");
            }
        }
    }
    let text = to_text(&Nest {
        form: "seq",
        levels: MAX_DEPTH,
        unit: false,
    })
    .unwrap();
    assert_eq!(
        text,
        format!("{}1{}", "[".repeat(MAX_DEPTH), "]".repeat(MAX_DEPTH))
    );
}

fn nested_seqs(levels: usize) -> Value {
    let mut tree = Value::U8(1);
    for _ in 0..levels {
        tree = Value::Seq(vec![tree]);
    }
    tree
}

/// Takes a tree of nested sequences apart level by level: dropping it whole
/// would recurse as deep as it nests.
fn dismantle(mut tree: Value) {
    while let Value::Seq(mut items) = tree {
        tree = items.pop().unwrap_or(Value::Unit);
    }
}

#[test]
fn a_tree_built_by_hand_prints_and_replays_only_up_to_the_limit() {
    let print = |tree: &Value, pretty: bool| {
        let mut out = String::new();
        let result = if pretty {
            write!(out, "{:#}", tree)
        } else {
            write!(out, "{}", tree)
        };
        result.map(|()| out)
    };
    let at_limit = nested_seqs(MAX_DEPTH);
    for pretty in [false, true] {
        let text = print(&at_limit, pretty).unwrap();
        assert!(Document::parse(&text).is_ok());
    }
    assert_eq!(to_value(&at_limit).unwrap(), at_limit);

    for levels in [MAX_DEPTH + 1, 20_000] {
        let tree = nested_seqs(levels);
        for pretty in [false, true] {
            assert!(print(&tree, pretty).is_err(), "{levels}");
        }
        // Replaying it through the serializer is refused just the same.
        assert_eq!(to_value(&tree).unwrap_err().message(), too_deep());
        dismantle(tree);
    }
}
