//! The wording of the provided `de::Error` constructors, which formats get
//! for free by implementing only `custom`.

mod support;

use korvo::de::{Error, Unexpected};
use support::Message;

#[test]
fn provided_constructors_name_what_went_wrong() {
    let cases: Vec<(Message, &str)> = vec![
        (
            Message::invalid_type(Unexpected::Str("x"), &"struct Point"),
            r#"invalid type: string "x", expected struct Point"#,
        ),
        (
            Message::invalid_value(Unexpected::Unsigned(7), &"field index 0 <= i < 3"),
            "invalid value: integer `7`, expected field index 0 <= i < 3",
        ),
        (
            Message::invalid_length(1, &"tuple struct S with 3 elements"),
            "invalid length 1, expected tuple struct S with 3 elements",
        ),
        (
            Message::unknown_field("z", &[]),
            "unknown field `z`, there are no fields",
        ),
        (
            Message::unknown_field("z", &["x"]),
            "unknown field `z`, expected `x`",
        ),
        (
            Message::unknown_field("z", &["x", "y"]),
            "unknown field `z`, expected `x` or `y`",
        ),
        (
            Message::unknown_field("z", &["x", "y", "w"]),
            "unknown field `z`, expected one of `x`, `y`, `w`",
        ),
        (
            Message::unknown_variant("Q", &[]),
            "unknown variant `Q`, there are no variants",
        ),
        (
            Message::unknown_variant("Q", &["A", "B"]),
            "unknown variant `Q`, expected `A` or `B`",
        ),
        (Message::missing_field("x"), "missing field `x`"),
        (Message::duplicate_field("x"), "duplicate field `x`"),
    ];
    for (got, want) in cases {
        assert_eq!(got.0, want);
    }
}
