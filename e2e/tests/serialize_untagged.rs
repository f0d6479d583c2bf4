//! Untagged enums: every variant is its bare content, struct variants a
//! struct named after the enum. Read back, the first variant that accepts
//! the content wins, so each value below reads back as itself.

// Skipped fields are never read, by design.
#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use support::{as_hex, is_zero, joined, unit_text, Inner, Opaque};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged)]
enum Loose {
    Unit,
    Newtype(u8),
    Tuple(u8, #[korvo(skip_serializing_if = "is_zero")] u32, u16),
    Struct {
        x: u8,
        #[korvo(default, skip_serializing_if = "is_zero")]
        n: u32,
    },
    Flat {
        id: u8,
        #[korvo(flatten)]
        inner: Inner,
    },
    #[korvo(serialize_with = "joined")]
    Custom(u8, u8),
    #[korvo(serialize_with = "unit_text")]
    CustomUnit,
    Field(#[korvo(serialize_with = "as_hex")] u32),
    Skipped(#[korvo(skip)] Opaque),
    EmptyTuple(),
    #[korvo(skip_serializing)]
    Hidden(u8),
}

#[test]
fn variants_are_their_content() {
    expect_round_trip! {
        Loose::Unit => "()";
        Loose::Newtype(1) => "1u8";
        Loose::Tuple(1, 5, 2) => "(1u8, 5u32, 2u16)";
        Loose::Struct { x: 1, n: 2 } => r#"Loose {"x": 1u8, "n": 2u32}"#;
        Loose::Struct { x: 1, n: 0 } => r#"Loose {"x": 1u8}"#;
        Loose::Flat { id: 1, inner: Inner { a: 2, b: 3 } } => r#"{"id": 1u8, "a": 2u8, "b": 3u8}"#;
        Loose::EmptyTuple() => "(,)";
    }
    expect! {
        Loose::Tuple(1, 0, 2) => "(1u8, 2u16)";
        Loose::Custom(1, 2) => r#""1-2""#;
        Loose::CustomUnit => r#""unit""#;
        Loose::Field(1) => r#""0x1""#;
        Loose::Skipped(Opaque) => "()";
        Loose::Hidden(1) => "error: the enum variant Loose::Hidden cannot be serialized";
    }
    assert_eq!(support::skips(&Loose::Struct { x: 1, n: 0 }), ["Loose.n"]);
    // Content that an earlier variant also accepts reads as that variant.
    assert_eq!(
        support::read_as::<_, Loose>(&Loose::Skipped(Opaque)),
        Ok(Loose::Unit)
    );
    // Content written by a function may match no variant.
    assert_eq!(
        support::read_as::<_, Loose>(&Loose::CustomUnit),
        Err("data did not match any variant of untagged enum Loose at $".to_owned())
    );
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(untagged, rename = "any", rename_all = "UPPERCASE")]
enum Renamed {
    Named { field_name: u8 },
}

#[test]
fn struct_variants_take_the_enum_name() {
    expect_round_trip! {
        Renamed::Named { field_name: 1 } => r#"any {"field_name": 1u8}"#;
    }
}
