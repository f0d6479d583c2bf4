//! Internally tagged enums (`tag = "..."`): the tag entry first in the
//! variant's own struct or map, newtype variants of every content kind,
//! custom functions, flattened struct variants and untagged variants.
//! What the Deserialize derive supports also reads back equal.

// Skipped fields are never read, by design.
#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::collections::BTreeMap;
use support::{as_map, is_zero, joined, Inner, Opaque};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Marker;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Wrapper(Inner);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type")]
enum Event {
    Unit,
    Struct {
        x: u8,
        #[korvo(default, skip_serializing_if = "is_zero")]
        n: u32,
        #[korvo(skip)]
        hidden: Opaque,
    },
    EmptyStruct {},
    Record(Inner),
    Map(BTreeMap<String, u8>),
    Marker(Marker),
    Wrapped(Wrapper),
    Nothing(()),
    Scalar(u8),
    List(Vec<u8>),
    Skipped(#[korvo(skip)] Opaque),
    #[korvo(rename = "renamed")]
    Renamed,
    Flat {
        id: u8,
        #[korvo(flatten)]
        inner: Inner,
        #[korvo(default, skip_serializing_if = "is_zero")]
        n: u32,
    },
    #[korvo(serialize_with = "as_map")]
    Custom {
        x: u8,
        y: u8,
    },
    #[korvo(serialize_with = "joined")]
    CustomScalar {
        a: u8,
        b: u8,
    },
    #[korvo(untagged)]
    Other(u8),
    #[korvo(untagged)]
    OtherStruct {
        z: u8,
    },
}

#[test]
fn the_tag_is_the_first_entry_of_each_variant() {
    expect_round_trip! {
        Event::Unit => r#"Event {"type": "Unit"}"#;
        Event::Struct { x: 1, n: 2, hidden: Opaque } => r#"Event {"type": "Struct", "x": 1u8, "n": 2u32}"#;
        Event::Struct { x: 1, n: 0, hidden: Opaque } => r#"Event {"type": "Struct", "x": 1u8}"#;
        Event::EmptyStruct {} => r#"Event {"type": "EmptyStruct"}"#;
        Event::Record(Inner { a: 1, b: 2 }) => r#"Inner {"type": "Record", "a": 1u8, "b": 2u8}"#;
        Event::Map([("k".to_string(), 1)].into()) => r#"{"type": "Map", "k": 1u8}"#;
        Event::Marker(Marker) => r#"Marker {"type": "Marker"}"#;
        Event::Wrapped(Wrapper(Inner { a: 1, b: 2 })) => r#"Inner {"type": "Wrapped", "a": 1u8, "b": 2u8}"#;
        Event::Nothing(()) => r#"{"type": "Nothing"}"#;
        Event::Skipped(Opaque) => r#"Event {"type": "Skipped"}"#;
        Event::Renamed => r#"Event {"type": "renamed"}"#;
        Event::Flat { id: 1, inner: Inner { a: 2, b: 3 }, n: 4 } => r#"{"type": "Flat", "id": 1u8, "a": 2u8, "b": 3u8, "n": 4u32}"#;
        Event::Flat { id: 1, inner: Inner { a: 2, b: 3 }, n: 0 } => r#"{"type": "Flat", "id": 1u8, "a": 2u8, "b": 3u8}"#;
        // Written by a function, read back as the fields it wrote.
        Event::Custom { x: 1, y: 2 } => r#"{"type": "Custom", "x": 1u8, "y": 2u8}"#;
        // Untagged variants are tried once no tag is found.
        Event::Other(7) => "7u8";
        Event::OtherStruct { z: 1 } => r#"Event {"z": 1u8}"#;
    }
    assert_eq!(
        support::skips(&Event::Struct {
            x: 1,
            n: 0,
            hidden: Opaque
        }),
        ["Event.n"]
    );
}

#[test]
fn newtype_content_without_entries_cannot_carry_the_tag() {
    expect! {
        Event::Scalar(1) => "error: cannot serialize tagged newtype variant Event::Scalar containing an integer";
        Event::List(vec![1]) => "error: cannot serialize tagged newtype variant Event::List containing a sequence";
        Event::CustomScalar { a: 1, b: 2 } => "error: cannot serialize tagged newtype variant Event::CustomScalar containing a string";
    }
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "kind", rename = "ev", rename_all = "kebab-case")]
enum Renamed {
    FirstVariant,
    SecondVariant {
        field_name: u8,
    },
    #[korvo(rename = "third")]
    ThirdVariant(u8),
}

#[test]
fn renames_change_the_tag_value_but_not_the_error_names() {
    expect_round_trip! {
        Renamed::FirstVariant => r#"ev {"kind": "first-variant"}"#;
        Renamed::SecondVariant { field_name: 1 } => r#"ev {"kind": "second-variant", "field_name": 1u8}"#;
    }
    expect! {
        Renamed::ThirdVariant(1) => "error: cannot serialize tagged newtype variant Renamed::ThirdVariant containing an integer";
    }
}
