//! Identifier enums through rustc: names, aliases, byte strings and indices
//! select a variant; `other` and a trailing newtype variant take what no
//! variant names; anything else is the runtime's unknown-name error.

#![allow(dead_code)]

mod support;

use korvo_derive::Deserialize;
use std::collections::BTreeMap;
use support::{from_text, text_error_message};

#[derive(Deserialize, Debug, PartialEq, Eq, PartialOrd, Ord)]
#[korvo(field_identifier, rename_all = "snake_case")]
enum Key {
    Name,
    #[korvo(alias = "years", alias = "alter")]
    Age,
    #[korvo(skip_deserializing)]
    Hidden,
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(field_identifier)]
enum Open {
    A,
    B,
    #[korvo(other)]
    Unknown,
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(field_identifier)]
enum Spill {
    Id,
    Rest(String),
}

/// In the static case a borrowed name goes to the newtype variant as is.
#[derive(Deserialize, Debug, PartialEq)]
#[korvo(field_identifier)]
enum StaticSpill {
    Id,
    Rest(&'static str),
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(variant_identifier, expecting = "a colour name")]
enum Colour {
    Red,
    #[korvo(rename = "verde")]
    Green,
}

#[test]
fn names_aliases_bytes_and_indices_select_a_variant() {
    let cases: &[(&str, Key)] = &[
        ("\"name\"", Key::Name),
        ("\"age\"", Key::Age),
        ("\"years\"", Key::Age),
        ("\"alter\"", Key::Age),
        ("b\"years\"", Key::Age),
        ("\"hidden\"", Key::Hidden),
        ("0", Key::Name),
        ("2", Key::Hidden),
    ];
    for (text, key) in cases {
        assert_eq!(from_text::<Key>(text).as_ref(), Ok(key), "{text}");
    }
    let map: BTreeMap<Key, u8> = korvo_testfmt::from_text("{\"years\": 3, \"name\": 1}").unwrap();
    assert_eq!(
        map.into_iter().collect::<Vec<_>>(),
        [(Key::Name, 1), (Key::Age, 3)]
    );
    assert_eq!(from_text::<Colour>("\"verde\""), Ok(Colour::Green));
}

#[test]
fn unknown_names_and_indices_are_errors() {
    assert_eq!(
        text_error_message::<Key>("\"nope\""),
        "unknown field `nope`, expected one of `name`, `age`, `alter`, `years`, `hidden`"
    );
    assert_eq!(
        text_error_message::<Key>("b\"n\\xffpe\""),
        "unknown field `n\u{fffd}pe`, expected one of `name`, `age`, `alter`, `years`, `hidden`"
    );
    assert_eq!(
        text_error_message::<Key>("3"),
        "invalid value: integer `3`, expected field index 0 <= i < 3"
    );
    assert_eq!(
        text_error_message::<Colour>("\"Green\""),
        "unknown variant `Green`, expected `Red` or `verde`"
    );
    assert_eq!(
        text_error_message::<Colour>("7"),
        "invalid value: integer `7`, expected variant index 0 <= i < 2"
    );
    assert_eq!(
        text_error_message::<Colour>("true"),
        "invalid type: boolean `true`, expected a colour name"
    );
}

#[test]
fn other_and_newtype_variants_take_what_no_variant_names() {
    assert_eq!(from_text::<Open>("\"b\""), Ok(Open::Unknown));
    assert_eq!(from_text::<Open>("\"B\""), Ok(Open::B));
    assert_eq!(from_text::<Open>("9"), Ok(Open::Unknown));
    assert_eq!(from_text::<Spill>("\"Id\""), Ok(Spill::Id));
    assert_eq!(
        from_text::<Spill>("\"extra\""),
        Ok(Spill::Rest("extra".into()))
    );
    assert_eq!(
        from_text::<Spill>("b\"raw\""),
        Ok(Spill::Rest("raw".into()))
    );
    let text: &'static str = "\"kept\"";
    assert_eq!(
        korvo_testfmt::from_text::<StaticSpill>(text).unwrap(),
        StaticSpill::Rest("kept")
    );
}
