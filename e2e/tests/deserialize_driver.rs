//! The Deserialize driver through rustc: transparent, `from`, `try_from` and
//! remote containers read what their Serialize side wrote, and reject what
//! their conversion refuses.

#![allow(dead_code)]

mod support;

use korvo_derive::{Deserialize, Serialize};
use std::marker::PhantomData;
use support::{from_text, round_trip, text_error_message};

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(transparent)]
struct Meters {
    value: f64,
    #[korvo(skip)]
    unit: PhantomData<u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(transparent)]
struct Wrapped<'a, T> {
    #[korvo(skip, default = "seven")]
    extra: u32,
    #[korvo(borrow)]
    name: std::borrow::Cow<'a, str>,
    #[korvo(skip)]
    marker: PhantomData<T>,
}

fn seven() -> u32 {
    7
}

/// The skipped field takes its value from the container's default.
#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(transparent, default)]
struct Tagged {
    id: u32,
    #[korvo(skip)]
    label: String,
}

impl Default for Tagged {
    fn default() -> Self {
        Tagged {
            id: 0,
            label: "unlabelled".into(),
        }
    }
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(transparent)]
struct Hex(#[korvo(deserialize_with = "from_hex")] u32);

fn from_hex<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<u32, D::Error> {
    let text: String = korvo::Deserialize::deserialize(d)?;
    u32::from_str_radix(&text, 16).map_err(korvo::de::Error::custom)
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(from = "u32")]
struct Celsius {
    tenths: i64,
}

impl From<u32> for Celsius {
    fn from(v: u32) -> Self {
        Celsius {
            tenths: i64::from(v) * 10,
        }
    }
}

#[derive(Deserialize, Debug, PartialEq)]
#[korvo(try_from = "i64")]
struct Even(i64);

impl TryFrom<i64> for Even {
    type Error = String;
    fn try_from(v: i64) -> Result<Self, String> {
        if v % 2 == 0 {
            Ok(Even(v))
        } else {
            Err(format!("{v} is odd"))
        }
    }
}

mod other {
    #[derive(Debug, PartialEq, Default)]
    pub struct Span {
        pub start: u32,
        pub len: u32,
    }

    #[derive(Debug, PartialEq)]
    pub struct Id {
        value: u64,
    }

    impl Id {
        pub fn new(value: u64) -> Id {
            Id { value }
        }
        pub fn get(&self) -> u64 {
            self.value
        }
    }
}

#[derive(Deserialize)]
#[korvo(remote = "other::Span", from = "(u32, u32)")]
struct SpanDef {
    start: u32,
    len: u32,
}

impl From<(u32, u32)> for other::Span {
    fn from((start, len): (u32, u32)) -> Self {
        other::Span { start, len }
    }
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "other::Id", transparent)]
struct IdDef {
    #[korvo(getter = "other::Id::get")]
    value: u64,
}

impl From<IdDef> for other::Id {
    fn from(d: IdDef) -> Self {
        other::Id::new(d.value)
    }
}

#[test]
fn transparent_containers_read_their_one_field() {
    round_trip(&Meters {
        value: 2.5,
        unit: PhantomData,
    });
    assert_eq!(
        from_text::<Meters>("2.5"),
        Ok(Meters {
            value: 2.5,
            unit: PhantomData
        })
    );
    let back: Wrapped<'_, u8> = korvo_testfmt::from_text("\"ada\"").unwrap();
    assert_eq!(back.extra, 7);
    assert!(matches!(back.name, std::borrow::Cow::Borrowed("ada")));
    assert_eq!(
        from_text::<Tagged>("3"),
        Ok(Tagged {
            id: 3,
            label: "unlabelled".into()
        })
    );
    assert_eq!(from_text::<Hex>("\"ff\""), Ok(Hex(255)));
    assert!(text_error_message::<Hex>("\"zz\"").contains("invalid digit"));
}

#[test]
fn from_and_try_from_convert_what_they_read() {
    assert_eq!(from_text::<Celsius>("21"), Ok(Celsius { tenths: 210 }));
    assert_eq!(from_text::<Even>("4"), Ok(Even(4)));
    assert_eq!(text_error_message::<Even>("3"), "3 is odd");
    assert!(from_text::<Celsius>("\"warm\"").is_err());
}

#[test]
fn remote_containers_deserialize_the_remote_type() {
    let doc = korvo_testfmt::Document::parse("(4, 2)").unwrap();
    let span = SpanDef::deserialize(doc.deserializer()).unwrap();
    assert_eq!(span, other::Span { start: 4, len: 2 });
    let doc = korvo_testfmt::Document::parse("17").unwrap();
    assert_eq!(
        IdDef::deserialize(doc.deserializer()).unwrap(),
        other::Id::new(17)
    );
}
