//! Serialized names under every `rename_all` rule, for struct fields and for
//! enum variants, and how `rename_all_fields` and a variant's own
//! `rename_all` rename the fields of struct variants. Names that are the
//! same on both sides also read back.

mod support;

use korvo_derive::{Deserialize, Serialize};

macro_rules! rules {
    ($($module:ident: $rule:tt => $fields:literal, $unit:literal, $newtype:literal;)*) => {
        $(
            mod $module {
                #[derive(korvo_derive::Serialize, korvo_derive::Deserialize, Debug, PartialEq)]
                #[korvo(rename_all = $rule)]
                pub struct Fields {
                    pub user_id: u8,
                    pub name: u8,
                }

                #[derive(korvo_derive::Serialize, korvo_derive::Deserialize, Debug, PartialEq)]
                #[korvo(rename_all = $rule)]
                pub enum Variants {
                    HttpStatus,
                    IOError(u8),
                }
            }
        )*

        #[test]
        fn every_rule_renames_fields_and_variants() {
            $(
                expect_round_trip! {
                    $module::Fields { user_id: 1, name: 2 } => $fields;
                    $module::Variants::HttpStatus => $unit;
                    $module::Variants::IOError(3) => $newtype;
                }
            )*
        }
    };
}

rules! {
    lower: "lowercase" => r#"Fields {"user_id": 1u8, "name": 2u8}"#, "Variants::httpstatus@0", "Variants::ioerror@1(3u8)";
    upper: "UPPERCASE" => r#"Fields {"USER_ID": 1u8, "NAME": 2u8}"#, "Variants::HTTPSTATUS@0", "Variants::IOERROR@1(3u8)";
    pascal: "PascalCase" => r#"Fields {"UserId": 1u8, "Name": 2u8}"#, "Variants::HttpStatus@0", "Variants::IOError@1(3u8)";
    camel: "camelCase" => r#"Fields {"userId": 1u8, "name": 2u8}"#, "Variants::httpStatus@0", "Variants::iOError@1(3u8)";
    snake: "snake_case" => r#"Fields {"user_id": 1u8, "name": 2u8}"#, "Variants::http_status@0", "Variants::i_o_error@1(3u8)";
    screaming_snake: "SCREAMING_SNAKE_CASE" => r#"Fields {"USER_ID": 1u8, "NAME": 2u8}"#, "Variants::HTTP_STATUS@0", "Variants::I_O_ERROR@1(3u8)";
    kebab: "kebab-case" => r#"Fields {"user-id": 1u8, "name": 2u8}"#, "Variants::http-status@0", "Variants::i-o-error@1(3u8)";
    screaming_kebab: "SCREAMING-KEBAB-CASE" => r#"Fields {"USER-ID": 1u8, "NAME": 2u8}"#, "Variants::HTTP-STATUS@0", "Variants::I-O-ERROR@1(3u8)";
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename_all = "kebab-case", rename_all_fields = "camelCase")]
enum Fields {
    FirstVariant {
        user_id: u8,
        #[korvo(rename = "KEPT")]
        other_id: u8,
    },
    #[korvo(rename_all = "SCREAMING_SNAKE_CASE")]
    SecondVariant {
        user_id: u8,
    },
    #[korvo(rename_all(serialize = "PascalCase"))]
    ThirdVariant {
        user_id: u8,
    },
    Tuple(u8, u8),
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(tag = "type", rename_all_fields = "kebab-case")]
enum TaggedFields {
    Only { user_id: u8 },
}

#[test]
fn variant_fields_take_the_variant_rule_then_the_fields_rule() {
    expect_round_trip! {
        Fields::FirstVariant { user_id: 1, other_id: 2 } => r#"Fields::first-variant@0 {"userId": 1u8, "KEPT": 2u8}"#;
        Fields::SecondVariant { user_id: 1 } => r#"Fields::second-variant@1 {"USER_ID": 1u8}"#;
        Fields::Tuple(1, 2) => "Fields::tuple@3(1u8, 2u8)";
        TaggedFields::Only { user_id: 1 } => r#"TaggedFields {"type": "Only", "user-id": 1u8}"#;
    }
    // A rule for one side only: read back, the field has the other rule.
    expect! {
        Fields::ThirdVariant { user_id: 1 } => r#"Fields::third-variant@2 {"UserId": 1u8}"#;
    }
    assert_eq!(
        support::from_text::<Fields>(r#"Fields::third-variant {"userId": 1}"#),
        Ok(Fields::ThirdVariant { user_id: 1 })
    );
}
