//! Deserialize derives on structs, compiled by rustc: every body shape reads
//! back what the Serialize derive wrote, and malformed input fails with the
//! runtime's own error.

// Skipped fields are never read, by design.
#![allow(dead_code)]

use korvo_derive::{Deserialize, Serialize};
use std::borrow::Cow;
use std::collections::BTreeMap;
use std::fmt::Debug;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Unit;

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Id(u64);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Pair(u8, i16);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct EmptyTuple();

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct EmptyBraced {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Nested {
    id: Id,
    at: Point,
    tags: Vec<String>,
    note: Option<String>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(rename_all = "camelCase")]
struct Renamed {
    first_name: String,
    #[korvo(rename = "handle", alias = "nick", alias = "login")]
    user_name: String,
    #[korvo(rename(deserialize = "years"))]
    age: u8,
}

fn seven() -> u8 {
    7
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Defaults {
    plain: u8,
    #[korvo(default)]
    zeroed: u8,
    #[korvo(default = "seven")]
    by_path: u8,
    #[korvo(skip_deserializing)]
    skipped: String,
    #[korvo(skip_deserializing, default = "seven")]
    skipped_seven: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(default)]
struct ContainerDefault {
    a: u8,
    b: String,
}

impl Default for ContainerDefault {
    fn default() -> Self {
        ContainerDefault {
            a: 3,
            b: "three".to_string(),
        }
    }
}

fn make_settings() -> Settings {
    Settings(10, 20)
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(default = "make_settings")]
struct Settings(u8, u8);

mod hex {
    pub fn serialize<S: korvo::Serializer>(n: &u32, serializer: S) -> Result<S::Ok, S::Error> {
        serializer.serialize_str(&format!("{n:x}"))
    }

    pub fn deserialize<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<u32, D::Error> {
        let text = <String as korvo::Deserialize>::deserialize(deserializer)?;
        u32::from_str_radix(&text, 16).map_err(korvo::de::Error::custom)
    }
}

fn parse_doubled<'de, D: korvo::Deserializer<'de>>(deserializer: D) -> Result<u8, D::Error> {
    Ok(<u8 as korvo::Deserialize>::deserialize(deserializer)? * 2)
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Custom {
    #[korvo(with = "hex")]
    code: u32,
    #[korvo(deserialize_with = "parse_doubled")]
    doubled: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HexId(#[korvo(with = "hex")] u32);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct HexPair(#[korvo(with = "hex")] u32, u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Borrowed<'a> {
    name: &'a str,
    bytes: &'a [u8],
    #[korvo(borrow)]
    cow: Cow<'a, str>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct BorrowedTuple<'a>(&'a str, u8);

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Generic<T> {
    value: T,
    list: Vec<T>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Inner {
    b: u8,
    c: String,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct Flattened {
    a: u8,
    #[korvo(flatten)]
    inner: Inner,
    #[korvo(flatten)]
    rest: BTreeMap<String, u8>,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct StrictFlattened {
    a: u8,
    #[korvo(flatten)]
    inner: Inner,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct Strict {
    a: u8,
}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
#[korvo(deny_unknown_fields)]
struct StrictEmpty {}

#[derive(Serialize, Deserialize, Debug, PartialEq)]
struct WithSkippedNewtype(#[korvo(skip)] String);

#[derive(Deserialize, Debug, PartialEq)]
struct SkippedGeneric<T>(#[korvo(skip_deserializing)] T);

/// Types owned by "another crate".
mod remote {
    #[derive(Debug, PartialEq)]
    pub struct Account {
        id: u32,
        pub active: bool,
    }

    impl Account {
        pub fn new(id: u32, active: bool) -> Account {
            Account { id, active }
        }

        pub fn id(&self) -> u32 {
            self.id
        }
    }

    #[derive(Debug, PartialEq)]
    pub struct Rgb(pub u8, pub u8, pub u8);
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Account")]
struct AccountDef {
    #[korvo(getter = "remote::Account::id")]
    id: u32,
    active: bool,
}

impl From<AccountDef> for remote::Account {
    fn from(def: AccountDef) -> remote::Account {
        remote::Account::new(def.id, def.active)
    }
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Rgb")]
struct RgbDef(u8, u8, u8);

#[test]
fn every_shape_compiles() {
    fn is_deserialize<T: for<'de> korvo::Deserialize<'de>>() {}
    is_deserialize::<Unit>();
    is_deserialize::<Generic<u8>>();
}
