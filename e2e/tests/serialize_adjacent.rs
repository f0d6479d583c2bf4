//! Adjacently tagged enums (`tag` with `content`): a struct of the tag,
//! which is the variant as a unit variant, and the content for every
//! variant form, custom functions, skips, flatten and untagged variants.
//! What the Deserialize derive supports also reads back equal.

// Skipped fields are never read, by design.
#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use support::{as_hex, is_zero, joined, unit_text, Inner, Opaque};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "t", content = "c")]
enum Message {
    Unit,
    Newtype(u8),
    Tuple(u8, #[korvo(skip)] Opaque, u16),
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
    AllSkipped(#[korvo(skip)] Opaque, #[korvo(skip)] Opaque),
    #[korvo(skip_serializing)]
    Hidden,
    #[korvo(untagged)]
    Other(u8),
}

#[test]
fn tag_and_content_are_two_fields() {
    expect_round_trip! {
        Message::Unit => r#"Message {"t": Message::Unit@0}"#;
        Message::Newtype(1) => r#"Message {"t": Message::Newtype@1, "c": 1u8}"#;
        Message::Tuple(1, Opaque, 2) => r#"Message {"t": Message::Tuple@2, "c": (1u8, 2u16)}"#;
        // The content struct is named after the variant.
        Message::Struct { x: 1, n: 2 } => r#"Message {"t": Message::Struct@3, "c": Struct {"x": 1u8, "n": 2u32}}"#;
        Message::Struct { x: 1, n: 0 } => r#"Message {"t": Message::Struct@3, "c": Struct {"x": 1u8}}"#;
        Message::Flat { id: 1, inner: Inner { a: 2, b: 3 } } => r#"Message {"t": Message::Flat@4, "c": {"id": 1u8, "a": 2u8, "b": 3u8}}"#;
        Message::Skipped(Opaque) => r#"Message {"t": Message::Skipped@8}"#;
        Message::EmptyTuple() => r#"Message {"t": Message::EmptyTuple@9, "c": (,)}"#;
        Message::AllSkipped(Opaque, Opaque) => r#"Message {"t": Message::AllSkipped@10, "c": (,)}"#;
        Message::Other(3) => "3u8";
    }
    // Content written by a function does not read back as the fields.
    expect! {
        Message::Custom(1, 2) => r#"Message {"t": Message::Custom@5, "c": "1-2"}"#;
        Message::CustomUnit => r#"Message {"t": Message::CustomUnit@6, "c": "unit"}"#;
        Message::Field(16) => r#"Message {"t": Message::Field@7, "c": "0x10"}"#;
        Message::Hidden => "error: the enum variant Message::Hidden cannot be serialized";
    }
    assert_eq!(
        support::skips(&Message::Struct { x: 1, n: 0 }),
        ["Struct.n"]
    );
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(
    tag = "type",
    content = "data",
    rename = "msg",
    rename_all = "snake_case"
)]
enum Renamed {
    FirstOne,
    #[korvo(rename = "two")]
    SecondOne {
        value: u8,
    },
}

#[test]
fn the_tag_carries_the_serialized_names() {
    expect_round_trip! {
        Renamed::FirstOne => r#"msg {"type": msg::first_one@0}"#;
        Renamed::SecondOne { value: 1 } => r#"msg {"type": msg::two@1, "data": two {"value": 1u8}}"#;
    }
}
