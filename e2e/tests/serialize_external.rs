//! Externally tagged enums (the default representation): each variant form
//! with its index, renames, skipped variants and fields, custom functions on
//! variants and fields, flattened struct variants and untagged variants at
//! the end. Where the Deserialize derive supports the same shape, each
//! value also reads back equal through the tree and the texts.

// Skipped fields are never read, by design.
#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::collections::BTreeMap;
use support::{as_hex, as_map, is_zero, joined, unit_text, upper, Inner, Opaque};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Shape {
    Unit,
    Newtype(u8),
    Tuple(u8, i16),
    Struct { x: u8, y: Option<u64> },
    EmptyTuple(),
    EmptyStruct {},
    Nested(Box<Shape>),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Never {}

/// Indices are positions, not discriminants.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Discriminants {
    A = 10,
    B = 20,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum RawNames {
    r#Variant { r#type: u8, r#match: u8 },
}

#[test]
fn each_variant_form_makes_its_call_with_its_index() {
    expect_round_trip! {
        Shape::Unit => "Shape::Unit@0";
        Shape::Newtype(1) => "Shape::Newtype@1(1u8)";
        Shape::Tuple(1, -2) => "Shape::Tuple@2(1u8, -2i16)";
        Shape::Struct { x: 1, y: None } => r#"Shape::Struct@3 {"x": 1u8, "y": None}"#;
        Shape::EmptyTuple() => "Shape::EmptyTuple@4()";
        Shape::EmptyStruct {} => "Shape::EmptyStruct@5 {}";
        Shape::Nested(Box::new(Shape::Unit)) => "Shape::Nested@6(Shape::Unit@0)";
        Discriminants::B => "Discriminants::B@1";
        RawNames::r#Variant { r#type: 1, r#match: 2 } => r#"RawNames::Variant@0 {"type": 1u8, "match": 2u8}"#;
    }
    // An enum without variants still gets impls; nothing reads as one.
    fn _serializes(never: &Never) -> String {
        support::exact(never)
    }
    assert_eq!(
        support::text_error::<Never>("Never::A"),
        "unknown variant `A`, there are no variants at line 1 column 1"
    );
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename = "shape", rename_all = "snake_case")]
enum Renamed {
    UnitVariant,
    #[korvo(rename = "N")]
    NewtypeVariant(u8),
    TupleVariant(u8, u8),
    #[korvo(rename(serialize = "s"))]
    StructVariant {
        field_name: u8,
    },
}

#[test]
fn enum_and_variant_names_follow_renames() {
    expect_round_trip! {
        Renamed::UnitVariant => "shape::unit_variant@0";
        Renamed::NewtypeVariant(1) => "shape::N@1(1u8)";
        Renamed::TupleVariant(1, 2) => "shape::tuple_variant@2(1u8, 2u8)";
    }
    expect! {
        // The container's rule renames variants, not their fields.
        Renamed::StructVariant { field_name: 1 } => r#"shape::s@3 {"field_name": 1u8}"#;
    }
    // Read back, the variant has its deserialize name, from the rule.
    assert_eq!(
        support::text_error::<Renamed>(r#"shape::s {"field_name": 1}"#),
        "unknown variant `s`, expected one of `unit_variant`, `N`, `tuple_variant`, `struct_variant` at line 1 column 1"
    );
    assert_eq!(
        support::from_text::<Renamed>(r#"shape::struct_variant {"field_name": 1}"#),
        Ok(Renamed::StructVariant { field_name: 1 })
    );
}

#[derive(Serialize)]
enum Skips {
    A,
    #[korvo(skip_serializing)]
    B(Opaque),
    C(
        u8,
        #[korvo(skip_serializing)] Opaque,
        #[korvo(skip_serializing_if = "is_zero")] u32,
    ),
    D {
        #[korvo(skip)]
        hidden: Opaque,
        #[korvo(skip_serializing_if = "is_zero")]
        n: u32,
        m: u8,
    },
    // A newtype whose field is skipped is written as a unit variant.
    E(#[korvo(skip_serializing)] Opaque),
    #[korvo(skip)]
    F {
        a: u8,
    },
    #[korvo(skip_serializing)]
    G,
    H(#[korvo(skip)] Opaque, #[korvo(skip)] Opaque),
    I {
        #[korvo(skip)]
        only: Opaque,
    },
    Last,
}

#[test]
fn skipped_variants_fail_and_keep_the_later_indices() {
    expect! {
        Skips::A => "Skips::A@0";
        Skips::B(Opaque) => "error: the enum variant Skips::B cannot be serialized";
        Skips::C(1, Opaque, 5) => "Skips::C@2(1u8, 5u32)";
        Skips::C(1, Opaque, 0) => "Skips::C@2(1u8,)";
        Skips::D { hidden: Opaque, n: 2, m: 1 } => r#"Skips::D@3 {"n": 2u32, "m": 1u8}"#;
        Skips::D { hidden: Opaque, n: 0, m: 1 } => r#"Skips::D@3 {"m": 1u8}"#;
        Skips::E(Opaque) => "Skips::E@4";
        Skips::F { a: 1 } => "error: the enum variant Skips::F cannot be serialized";
        Skips::G => "error: the enum variant Skips::G cannot be serialized";
        Skips::H(Opaque, Opaque) => "Skips::H@7()";
        Skips::I { only: Opaque } => "Skips::I@8 {}";
        Skips::Last => "Skips::Last@9";
    }
    assert_eq!(
        support::skips(&Skips::D {
            hidden: Opaque,
            n: 0,
            m: 1
        }),
        ["Skips::D.n"]
    );
}

#[derive(Serialize)]
#[korvo(rename = "Renamed")]
enum SkipMessage {
    #[korvo(skip_serializing, rename = "other")]
    Variant,
}

#[test]
fn the_skip_message_names_the_rust_items() {
    expect! {
        SkipMessage::Variant => "error: the enum variant SkipMessage::Variant cannot be serialized";
    }
}

#[derive(Serialize)]
enum Custom {
    #[korvo(serialize_with = "unit_text")]
    Unit,
    #[korvo(serialize_with = "joined")]
    Pair(u8, u8),
    #[korvo(serialize_with = "as_hex")]
    Code(u32),
    #[korvo(serialize_with = "as_map")]
    Point {
        x: u8,
        y: u8,
    },
    Field(#[korvo(serialize_with = "as_hex")] u32),
    Fields(#[korvo(serialize_with = "as_hex")] u32, u8),
    Named {
        #[korvo(with = "upper")]
        name: String,
        #[korvo(serialize_with = "as_hex", skip_serializing_if = "is_zero")]
        flags: u32,
    },
}

#[test]
fn custom_functions_write_variants_and_fields() {
    expect! {
        Custom::Unit => r#"Custom::Unit@0("unit")"#;
        Custom::Pair(1, 2) => r#"Custom::Pair@1("1-2")"#;
        Custom::Code(10) => r#"Custom::Code@2("0xa")"#;
        Custom::Point { x: 1, y: 2 } => r#"Custom::Point@3({"x": 1u8, "y": 2u8})"#;
        Custom::Field(1) => r#"Custom::Field@4("0x1")"#;
        Custom::Fields(1, 2) => r#"Custom::Fields@5("0x1", 2u8)"#;
        Custom::Named { name: "ada".into(), flags: 0 } => r#"Custom::Named@6 {"name": "ADA"}"#;
        Custom::Named { name: "b".into(), flags: 2 } => r#"Custom::Named@6 {"name": "B", "flags": "0x2"}"#;
    }
}

#[derive(Serialize)]
enum Flattened {
    Plain(u8),
    Flat {
        id: u8,
        #[korvo(flatten)]
        inner: Inner,
        #[korvo(flatten)]
        labels: BTreeMap<&'static str, bool>,
        #[korvo(skip_serializing_if = "is_zero")]
        n: u32,
        #[korvo(skip)]
        hidden: Opaque,
    },
    // Still written as a map although the flattened field is skipped.
    SkippedFlat {
        a: u8,
        #[korvo(flatten, skip_serializing)]
        inner: Opaque,
    },
}

#[test]
fn flattened_struct_variants_are_a_newtype_variant_of_a_map() {
    expect! {
        Flattened::Flat {
            id: 1,
            inner: Inner { a: 2, b: 3 },
            labels: [("k", true)].into(),
            n: 4,
            hidden: Opaque,
        } => r#"Flattened::Flat@1({"id": 1u8, "a": 2u8, "b": 3u8, "k": true, "n": 4u32})"#;
        Flattened::Flat {
            id: 1,
            inner: Inner { a: 2, b: 3 },
            labels: BTreeMap::new(),
            n: 0,
            hidden: Opaque,
        } => r#"Flattened::Flat@1({"id": 1u8, "a": 2u8, "b": 3u8})"#;
        Flattened::SkippedFlat { a: 1, inner: Opaque } => r#"Flattened::SkippedFlat@2({"a": 1u8})"#;
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum FlattenedBack {
    Plain(u8),
    Flat {
        id: u8,
        #[korvo(flatten)]
        inner: Inner,
        #[korvo(flatten)]
        labels: BTreeMap<String, bool>,
        #[korvo(default, skip_serializing_if = "is_zero")]
        n: u32,
        #[korvo(skip)]
        hidden: Opaque,
    },
}

#[test]
fn flattened_struct_variants_read_back_from_their_map() {
    let flat = |labels: &[(&str, bool)], n| FlattenedBack::Flat {
        id: 1,
        inner: Inner { a: 2, b: 3 },
        labels: labels.iter().map(|(k, v)| (k.to_string(), *v)).collect(),
        n,
        hidden: Opaque,
    };
    expect_round_trip! {
        FlattenedBack::Plain(1) => "FlattenedBack::Plain@0(1u8)";
        flat(&[("k", true)], 4) => r#"FlattenedBack::Flat@1({"id": 1u8, "a": 2u8, "b": 3u8, "k": true, "n": 4u32})"#;
        flat(&[], 0) => r#"FlattenedBack::Flat@1({"id": 1u8, "a": 2u8, "b": 3u8})"#;
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
enum Fallback {
    Known(u8),
    #[korvo(untagged)]
    Other(String),
    #[korvo(untagged)]
    Raw {
        a: u8,
    },
    #[korvo(untagged)]
    Pair(u8, u16),
    #[korvo(untagged)]
    Nothing,
}

#[test]
fn untagged_variants_are_their_bare_content() {
    expect_round_trip! {
        Fallback::Known(1) => "Fallback::Known@0(1u8)";
        Fallback::Other("x".into()) => r#""x""#;
        Fallback::Raw { a: 1 } => r#"Fallback {"a": 1u8}"#;
        Fallback::Pair(1, 2) => "(1u8, 2u16)";
        Fallback::Nothing => "()";
    }
}
