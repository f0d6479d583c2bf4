//! The Serialize-side helpers that generated code calls: flattening into a
//! map, internally tagged newtype variants, and the adjacently tagged tag.

use korvo::__private::ser::{
    serialize_tagged_newtype, AdjacentlyTaggedEnumVariant, CannotSerializeVariant,
    FlatMapSerializer,
};
use korvo::ser::SerializeMap;
use korvo::{Serialize, Serializer};
use korvo_testfmt::{to_text, to_value, Value};

/// A map with one entry of its own and `.0` flattened after it, as a struct
/// with a flattened field writes it.
struct Flattened(Value);

impl Serialize for Flattened {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        let mut map = serializer.serialize_map(None)?;
        map.serialize_entry("id", &1u8)?;
        Serialize::serialize(&&self.0, FlatMapSerializer(&mut map))?;
        map.end()
    }
}

/// `.0` as the newtype variant `Enum::Variant` of an enum tagged "type",
/// whose variant is renamed "variant".
struct Tagged(Value);

impl Serialize for Tagged {
    fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
        serialize_tagged_newtype(serializer, "Enum", "Variant", "type", "variant", &self.0)
    }
}

fn field(key: &'static str, v: u8) -> (&'static str, Value) {
    (key, Value::U8(v))
}

fn inner() -> Value {
    Value::structure("Inner", [field("a", 2), field("b", 3)])
}

fn variants() -> [Value; 4] {
    let (name, v) = ("E", |n| Box::new(Value::U8(n)));
    [
        Value::UnitVariant {
            name,
            index: 0,
            variant: "A",
        },
        Value::NewtypeVariant {
            name,
            index: 1,
            variant: "B",
            value: v(4),
        },
        Value::TupleVariant {
            name,
            index: 2,
            variant: "C",
            fields: vec![Value::U8(5), Value::U8(6)],
        },
        Value::StructVariant {
            name,
            index: 3,
            variant: "D",
            fields: vec![field("x", 7)],
        },
    ]
}

/// Values that neither flatten nor carry a tag, with their wording.
fn scalars_and_sequences() -> Vec<(Value, &'static str)> {
    vec![
        (Value::Bool(true), "a boolean"),
        (Value::I32(1), "an integer"),
        (Value::U128(1), "an integer"),
        (Value::F64(1.0), "a float"),
        (Value::Char('c'), "a char"),
        (Value::string("s"), "a string"),
        (Value::Bytes(vec![1]), "a byte array"),
        (Value::seq([Value::U8(1)]), "a sequence"),
        (Value::Tuple(vec![Value::U8(1)]), "a tuple"),
        (
            Value::TupleStruct("T", vec![Value::U8(1)]),
            "a tuple struct",
        ),
    ]
}

#[test]
fn flattening_merges_entries_into_the_outer_map() {
    let [unit_variant, newtype_variant, tuple_variant, struct_variant] = variants();
    let cases = [
        ("struct", inner(), r#"{"id": 1, "a": 2, "b": 3}"#),
        (
            "map",
            Value::map([(Value::string("k"), Value::Bool(true))]),
            r#"{"id": 1, "k": true}"#,
        ),
        ("empty map", Value::map([]), r#"{"id": 1}"#),
        ("none", Value::None, r#"{"id": 1}"#),
        (
            "some struct",
            Value::some(inner()),
            r#"{"id": 1, "a": 2, "b": 3}"#,
        ),
        ("unit", Value::Unit, r#"{"id": 1}"#),
        ("unit struct", Value::UnitStruct("U"), r#"{"id": 1}"#),
        (
            "newtype struct",
            Value::NewtypeStruct("N", Box::new(inner())),
            r#"{"id": 1, "a": 2, "b": 3}"#,
        ),
        ("unit variant", unit_variant, r#"{"id": 1, "A": ()}"#),
        ("newtype variant", newtype_variant, r#"{"id": 1, "B": 4}"#),
        ("tuple variant", tuple_variant, r#"{"id": 1, "C": (5, 6)}"#),
        (
            "struct variant",
            struct_variant,
            r#"{"id": 1, "D": D {"x": 7}}"#,
        ),
    ];
    for (label, value, want) in cases {
        assert_eq!(to_text(&Flattened(value)).unwrap(), want, "{label}");
    }
}

#[test]
fn flattening_a_value_without_entries_is_an_error() {
    let mut cases = scalars_and_sequences();
    cases.push((Value::some(Value::U8(1)), "an integer"));
    for (value, kind) in cases {
        let label = value.to_string();
        let err = to_value(&Flattened(value)).unwrap_err();
        assert_eq!(
            err.message(),
            format!("can only flatten structs and maps (got {kind})"),
            "{label}"
        );
    }
}

#[test]
fn tagged_newtype_puts_the_tag_first() {
    let [unit_variant, newtype_variant, tuple_variant, struct_variant] = variants();
    let cases = [
        (
            "struct",
            inner(),
            r#"Inner {"type": "variant", "a": 2, "b": 3}"#,
        ),
        (
            "map",
            Value::map([(Value::string("k"), Value::U8(1))]),
            r#"{"type": "variant", "k": 1}"#,
        ),
        ("unit", Value::Unit, r#"{"type": "variant"}"#),
        (
            "unit struct",
            Value::UnitStruct("U"),
            r#"U {"type": "variant"}"#,
        ),
        (
            "newtype struct",
            Value::NewtypeStruct("N", Box::new(inner())),
            r#"Inner {"type": "variant", "a": 2, "b": 3}"#,
        ),
        (
            "unit variant",
            unit_variant,
            r#"{"type": "variant", "A": ()}"#,
        ),
        (
            "newtype variant",
            newtype_variant,
            r#"{"type": "variant", "B": 4}"#,
        ),
        (
            "tuple variant",
            tuple_variant,
            r#"{"type": "variant", "C": (5, 6)}"#,
        ),
        (
            "struct variant",
            struct_variant,
            r#"{"type": "variant", "D": D {"x": 7}}"#,
        ),
    ];
    // The test serializer rejects a wrong announced length, so these also
    // check that the tag is counted.
    for (label, value, want) in cases {
        assert_eq!(to_text(&Tagged(value)).unwrap(), want, "{label}");
    }
}

#[test]
fn tagged_newtype_of_a_value_without_a_map_is_an_error() {
    let mut cases = scalars_and_sequences();
    cases.push((Value::None, "an Option"));
    cases.push((Value::some(inner()), "an Option"));
    for (value, kind) in cases {
        let label = value.to_string();
        let err = to_value(&Tagged(value)).unwrap_err();
        assert_eq!(
            err.message(),
            format!("cannot serialize tagged newtype variant Enum::Variant containing {kind}"),
            "{label}"
        );
    }
}

#[test]
fn errors_of_buffered_variant_fields_propagate() {
    let cell = std::cell::RefCell::new(0u8);
    let _guard = cell.borrow_mut();
    struct BadVariant<'a>(&'a std::cell::RefCell<u8>);
    impl Serialize for BadVariant<'_> {
        fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
            use korvo::ser::SerializeStructVariant;
            let mut state = serializer.serialize_struct_variant("E", 0, "D", 1)?;
            state.serialize_field("x", self.0)?;
            state.end()
        }
    }
    struct FlattenBad<'a>(BadVariant<'a>);
    impl Serialize for FlattenBad<'_> {
        fn serialize<S: Serializer>(&self, serializer: S) -> Result<S::Ok, S::Error> {
            let mut map = serializer.serialize_map(None)?;
            self.0.serialize(FlatMapSerializer(&mut map))?;
            map.end()
        }
    }
    let err = to_value(&FlattenBad(BadVariant(&cell))).unwrap_err();
    assert_eq!(
        err.message(),
        "cannot serialize a RefCell that is mutably borrowed"
    );
}

#[test]
fn adjacent_tag_is_the_unit_variant_it_names() {
    let tag = AdjacentlyTaggedEnumVariant {
        enum_name: "Msg",
        variant_index: 2,
        variant_name: "Pair",
    };
    assert_eq!(
        to_value(&tag).unwrap(),
        Value::UnitVariant {
            name: "Msg",
            index: 2,
            variant: "Pair"
        }
    );
}

#[test]
fn cannot_serialize_variant_prints_without_bounds_on_its_value() {
    struct Opaque;
    assert_eq!(
        CannotSerializeVariant(&Opaque).to_string(),
        "cannot serialize an unknown variant of a non_exhaustive remote enum"
    );
}

#[test]
fn std_reexports_work_in_every_position_generated_code_uses() {
    use korvo::__private as p;

    // Variants usable in patterns, with a turbofish on the type.
    let found = match p::Result::<u8, ()>::Ok(1) {
        p::Result::<_, ()>::Ok(v) => v + 1,
        p::Err(()) => 0,
    };
    assert_eq!(found, 2);
    assert!(matches!(p::None::<&u8>, p::None));
    assert_eq!(p::Option::map(Some(2u8), u16::from), Some(2u16));
    assert_eq!(
        [Some(1), None]
            .into_iter()
            .filter(p::Option::is_some)
            .count(),
        1
    );

    // Traits usable as bounds and by path.
    fn defaulted<T: p::Default>() -> T {
        p::Default::default()
    }
    assert_eq!(defaulted::<u8>(), 0);
    let narrowed: Result<u8, _> = p::TryFrom::try_from(300u32);
    assert!(narrowed.is_err());
    let wide: u64 = p::Into::<u64>::into(3u8);
    assert_eq!(wide, 3);
    assert_eq!(p::ToString::to_string("s"), "s");
    assert_eq!(p::Clone::clone(&"c"), "c");

    // Types, modules and the free function.
    let collected = p::Vec::<p::Option<(u8, u8)>>::new();
    assert!(collected.is_empty());
    struct Expecting;
    impl std::fmt::Display for Expecting {
        fn fmt(&self, formatter: &mut p::Formatter) -> p::fmt::Result {
            p::Formatter::write_str(formatter, "struct S")
        }
    }
    assert_eq!(Expecting.to_string(), "struct S");
    let point = (1u8, 2u8);
    assert_eq!(unsafe { *p::ptr::addr_of!(point.1) }, 2);
    assert_eq!(&*p::from_utf8_lossy(b"a\xffb"), "a\u{fffd}b");
    let _marker: p::PhantomData<String> = p::PhantomData;
}
