//! The forwarding defaults of `Visitor`: a visitor that accepts the 64-bit
//! numbers and the transient string and bytes receives every narrower,
//! borrowed and owned form through them; anything else is `invalid_type`.

mod support;

use korvo::de::value::{
    BorrowedBytesDeserializer, BorrowedStrDeserializer, ByteBufDeserializer, StringDeserializer,
};
use korvo::de::{Error, IntoDeserializer, Visitor};
use korvo::Deserializer;
use std::fmt;
use support::Message;

/// Says which method received the value.
struct Wide;

impl<'de> Visitor<'de> for Wide {
    type Value = String;
    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str("a wide value")
    }
    fn visit_i64<E: Error>(self, v: i64) -> Result<String, E> {
        Ok(format!("i64 {v}"))
    }
    fn visit_u64<E: Error>(self, v: u64) -> Result<String, E> {
        Ok(format!("u64 {v}"))
    }
    fn visit_f64<E: Error>(self, v: f64) -> Result<String, E> {
        Ok(format!("f64 {v}"))
    }
    fn visit_str<E: Error>(self, v: &str) -> Result<String, E> {
        Ok(format!("str {v}"))
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<String, E> {
        Ok(format!("bytes {v:?}"))
    }
}

fn visit<'de, D: Deserializer<'de, Error = Message>>(d: D) -> String {
    match d.deserialize_any(Wide) {
        Ok(s) => s,
        Err(e) => format!("error: {e}"),
    }
}

fn into<'de, T: IntoDeserializer<'de, Message>>(v: T) -> String {
    visit(v.into_deserializer())
}

#[test]
fn narrow_borrowed_and_owned_forms_reach_the_wide_methods() {
    let cases = [
        (into(-8i8), "i64 -8"),
        (into(-16i16), "i64 -16"),
        (into(-32i32), "i64 -32"),
        (into(8u8), "u64 8"),
        (into(16u16), "u64 16"),
        (into(32u32), "u64 32"),
        (into(1.5f32), "f64 1.5"),
        (into('c'), "str c"),
        (into("s"), "str s"),
        (into(String::from("owned")), "str owned"),
        (
            visit(BorrowedStrDeserializer::<Message>::new("lent")),
            "str lent",
        ),
        (
            visit(StringDeserializer::<Message>::new("given".into())),
            "str given",
        ),
        (
            visit(BorrowedBytesDeserializer::<Message>::new(b"ab")),
            "bytes [97, 98]",
        ),
        (
            visit(ByteBufDeserializer::<Message>::new(vec![1])),
            "bytes [1]",
        ),
        (
            into(true),
            "error: invalid type: boolean `true`, expected a wide value",
        ),
        (
            into(()),
            "error: invalid type: unit value, expected a wide value",
        ),
    ];
    for (got, want) in cases {
        assert_eq!(got, want);
    }
}

#[test]
fn wide_integers_forward_when_they_fit() {
    struct V;
    impl<'de> Visitor<'de> for V {
        type Value = String;
        fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
            formatter.write_str("a 64-bit integer")
        }
        fn visit_i64<E: Error>(self, v: i64) -> Result<String, E> {
            Ok(format!("i64 {v}"))
        }
        fn visit_u64<E: Error>(self, v: u64) -> Result<String, E> {
            Ok(format!("u64 {v}"))
        }
    }
    let show = |r: Result<String, Message>| r.unwrap_or_else(|e| format!("error: {e}"));
    assert_eq!(show(V.visit_i128(-5)), "i64 -5");
    assert_eq!(show(V.visit_u128(5)), "u64 5");
    assert_eq!(
        show(V.visit_i128(i128::MIN)),
        "error: invalid type: i128, expected a 64-bit integer"
    );
    assert_eq!(
        show(V.visit_u128(u128::MAX)),
        "error: invalid type: u128, expected a 64-bit integer"
    );
}
