//! Container and variant names that are not plain identifiers print quoted
//! and read back, through the tree and both text forms, in every form that
//! carries a name; plain identifiers print bare.

use korvo::de::{self, DeserializeSeed, EnumAccess, MapAccess, SeqAccess, VariantAccess, Visitor};
use korvo::ser::{
    SerializeStruct, SerializeStructVariant, SerializeTupleStruct, SerializeTupleVariant,
};
use korvo::{Deserialize, Serialize, Serializer};
use korvo_testfmt::{from_text, to_text, to_text_pretty, to_value, Document, Error, Value};
use std::fmt;

/// Each name, and how it prints as a container's name and as a variant's.
const NAMES: &[(&str, &str, &str)] = &[
    ("Plain", "Plain", "Plain"),
    ("_snake_9", "_snake_9", "_snake_9"),
    ("Größe", "Größe", "Größe"),
    ("My Variant", "`My Variant`", "`My Variant`"),
    ("a::b", "`a::b`", "`a::b`"),
    (r#"say "hi""#, r#"`say "hi"`"#, r#"`say "hi"`"#),
    ("it's", "`it's`", "`it's`"),
    (r"back\slash", r"`back\\slash`", r"`back\\slash`"),
    ("back`quote", r"`back\`quote`", r"`back\`quote`"),
    ("", "``", "``"),
    ("tab\there\n", r"`tab\there\n`", r"`tab\there\n`"),
    ("日本 語", "`日本 語`", "`日本 語`"),
    ("9lives", "`9lives`", "`9lives`"),
    ("kebab-case", "`kebab-case`", "`kebab-case`"),
    ("a,b", "`a,b`", "`a,b`"),
    // Words that read as values are names only after `::`.
    ("None", "`None`", "None"),
    ("Some", "`Some`", "Some"),
    ("true", "`true`", "true"),
    ("false", "`false`", "false"),
    ("NaN", "`NaN`", "NaN"),
    ("inf", "`inf`", "inf"),
];

/// Every form that carries a name.
#[derive(Clone, Copy, Debug)]
enum Form {
    UnitStruct,
    NewtypeStruct,
    TupleStruct,
    Struct,
    UnitVariant,
    NewtypeVariant,
    TupleVariant,
    StructVariant,
}

const FORMS: [Form; 8] = [
    Form::UnitStruct,
    Form::NewtypeStruct,
    Form::TupleStruct,
    Form::Struct,
    Form::UnitVariant,
    Form::NewtypeVariant,
    Form::TupleVariant,
    Form::StructVariant,
];

/// One value of `form`, its container and its variant both called `name`.
struct Named {
    form: Form,
    name: &'static str,
}

impl Serialize for Named {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let name = self.name;
        match self.form {
            Form::UnitStruct => serializer.serialize_unit_struct(name),
            Form::NewtypeStruct => serializer.serialize_newtype_struct(name, &1u8),
            Form::TupleStruct => {
                let mut s = serializer.serialize_tuple_struct(name, 2)?;
                s.serialize_field(&1u8)?;
                s.serialize_field(&2u8)?;
                s.end()
            }
            Form::Struct => {
                let mut s = serializer.serialize_struct(name, 1)?;
                s.serialize_field("f", &1u8)?;
                s.end()
            }
            Form::UnitVariant => serializer.serialize_unit_variant(name, 0, name),
            Form::NewtypeVariant => serializer.serialize_newtype_variant(name, 1, name, &1u8),
            Form::TupleVariant => {
                let mut s = serializer.serialize_tuple_variant(name, 2, name, 2)?;
                s.serialize_field(&1u8)?;
                s.serialize_field(&2u8)?;
                s.end()
            }
            Form::StructVariant => {
                let mut s = serializer.serialize_struct_variant(name, 3, name, 1)?;
                s.serialize_field("f", &1u8)?;
                s.end()
            }
        }
    }
}

/// What a reader was handed, and by which visitor method.
#[derive(Debug, PartialEq)]
enum Got {
    Unit,
    Newtype(u8),
    Seq(Vec<u8>),
    Map(Vec<(String, u8)>),
    Variant(String, Box<Got>),
}

impl Form {
    fn expected(self, name: &str) -> Got {
        let variant = |content| Got::Variant(name.to_owned(), Box::new(content));
        match self {
            Form::UnitStruct => Got::Unit,
            Form::NewtypeStruct => Got::Newtype(1),
            Form::TupleStruct => Got::Seq(vec![1, 2]),
            Form::Struct => Got::Map(vec![("f".to_owned(), 1)]),
            Form::UnitVariant => variant(Got::Unit),
            Form::NewtypeVariant => variant(Got::Newtype(1)),
            Form::TupleVariant => variant(Got::Seq(vec![1, 2])),
            Form::StructVariant => variant(Got::Map(vec![("f".to_owned(), 1)])),
        }
    }
}

/// Reads a value of `form` as a derived `Deserialize` would ask for it.
struct Read {
    form: Form,
    name: &'static str,
}

impl<'de> DeserializeSeed<'de> for Read {
    type Value = Got;
    fn deserialize<D: de::Deserializer<'de>>(self, deserializer: D) -> Result<Got, D::Error> {
        let shape = Shape(self.form);
        match self.form {
            Form::UnitStruct => deserializer.deserialize_unit_struct(self.name, shape),
            Form::NewtypeStruct => deserializer.deserialize_newtype_struct(self.name, shape),
            Form::TupleStruct => deserializer.deserialize_tuple_struct(self.name, 2, shape),
            Form::Struct => deserializer.deserialize_struct(self.name, &["f"], shape),
            _ => deserializer.deserialize_enum(self.name, &[], shape),
        }
    }
}

struct Shape(Form);

impl<'de> Visitor<'de> for Shape {
    type Value = Got;
    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "a {:?}", self.0)
    }
    fn visit_unit<E: de::Error>(self) -> Result<Got, E> {
        Ok(Got::Unit)
    }
    fn visit_newtype_struct<D: de::Deserializer<'de>>(self, d: D) -> Result<Got, D::Error> {
        u8::deserialize(d).map(Got::Newtype)
    }
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Got, A::Error> {
        let mut items = Vec::new();
        while let Some(item) = seq.next_element()? {
            items.push(item);
        }
        Ok(Got::Seq(items))
    }
    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Got, A::Error> {
        let mut entries = Vec::new();
        while let Some(entry) = map.next_entry()? {
            entries.push(entry);
        }
        Ok(Got::Map(entries))
    }
    fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<Got, A::Error> {
        let (name, access): (String, _) = data.variant()?;
        let content = match self.0 {
            Form::UnitVariant => access.unit_variant().map(|()| Got::Unit),
            Form::NewtypeVariant => access.newtype_variant().map(Got::Newtype),
            Form::TupleVariant => access.tuple_variant(2, self),
            _ => access.struct_variant(&["f"], self),
        }?;
        Ok(Got::Variant(name, Box::new(content)))
    }
}

fn read(document: Result<Document<'_>, Error>, form: Form, name: &'static str) -> Got {
    let document = document.unwrap_or_else(|e| panic!("{form:?} {name:?}: {e}"));
    Read { form, name }
        .deserialize(document.deserializer())
        .unwrap_or_else(|e| panic!("{form:?} {name:?}: {e}"))
}

#[test]
fn names_print_bare_only_when_they_read_back_bare() {
    for &(name, container, variant) in NAMES {
        let text = |form| to_text(&Named { form, name }).unwrap();
        assert_eq!(text(Form::UnitStruct), container);
        assert_eq!(text(Form::NewtypeStruct), format!("{container}(1)"));
        assert_eq!(
            text(Form::StructVariant),
            format!(r#"{container}::{variant} {{"f": 1}}"#)
        );
    }
    // Only names are quoted: an `Option`, the value words and field keys are
    // as before.
    let tree = Value::structure(
        "S",
        [
            ("None", Value::some(Value::None)),
            ("a b", Value::seq([Value::Bool(true), Value::F64(f64::NAN)])),
        ],
    );
    assert_eq!(
        tree.to_string(),
        r#"S {"None": Some(None), "a b": [true, NaN]}"#
    );
}

#[test]
fn every_name_reads_back_in_every_form() {
    for &(name, ..) in NAMES {
        for form in FORMS {
            let want = form.expected(name);
            let named = Named { form, name };
            let tree = to_value(&named).unwrap();
            assert_eq!(read(Document::from_value(&tree), form, name), want);
            for text in [to_text(&named).unwrap(), to_text_pretty(&named).unwrap()] {
                assert_eq!(read(Document::parse(&text), form, name), want, "{text}");
            }
        }
    }
}

#[test]
fn a_quoted_name_is_not_a_string() {
    // Read without a type's hints, a quoted container name is a unit struct
    // and a string is a string.
    assert_eq!(from_text::<()>("`a b`"), Ok(()));
    assert!(from_text::<String>("`a b`").is_err());
    assert_eq!(from_text::<String>(r#""a b""#).unwrap(), "a b");
}

#[test]
fn quoted_names_lend_what_holds_no_escape() {
    let text = "E::`plain name`";
    let lent: &str = from_text(text).unwrap();
    assert!(std::ptr::eq(lent.as_ptr(), text[4..].as_ptr()));
    let owned: String = from_text(r"E::`a\`b`").unwrap();
    assert_eq!(owned, "a`b");
}

#[test]
fn broken_quoted_names_are_located_errors() {
    let cases = [
        ("`open", "unterminated quoted name at line 1 column 1"),
        ("E::`open", "unterminated quoted name at line 1 column 4"),
        (r"[`a\qb`]", r"unknown escape `\q` at line 1 column 4"),
        (
            "E::",
            "expected a variant name after `::` at line 1 column 4",
        ),
        (
            "`a` b",
            "trailing characters after the value at line 1 column 5",
        ),
    ];
    for (text, want) in cases {
        let err = from_text::<korvo::de::IgnoredAny>(text).unwrap_err();
        assert_eq!(err.to_string(), want, "{text}");
    }
}
