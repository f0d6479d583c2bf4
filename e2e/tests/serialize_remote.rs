//! Remote derives: a local mirror of a type defined elsewhere gets an
//! inherent `serialize` function for that type, reading public fields
//! directly and private ones through getters. Mirrors that also derive
//! Deserialize read the remote type back: building it from public fields,
//! or from the mirror through `From`.

mod support;

use korvo_derive::{Deserialize, Serialize};
use korvo_testfmt::{Deserializer, Document, Error, Serializer, Value};
use std::ops::Range;
use std::sync::atomic::Ordering;
use support::is_zero;

/// Types owned by "another crate": private fields with accessors. Nothing
/// here reads the fields the mirrors skip.
#[allow(dead_code)]
mod remote {
    pub struct Account {
        id: u32,
        owner: String,
        pub active: bool,
        pub logins: u32,
    }

    impl Account {
        pub fn new(id: u32, owner: &str, active: bool, logins: u32) -> Account {
            Account {
                id,
                owner: owner.to_string(),
                active,
                logins,
            }
        }

        pub fn id(&self) -> u32 {
            self.id
        }
    }

    pub fn owner_name(account: &Account) -> String {
        account.owner.clone()
    }

    pub struct Rgb(pub u8, pub u8, pub u8);

    pub struct Celsius(f64);

    impl Celsius {
        pub fn new(degrees: f64) -> Celsius {
            Celsius(degrees)
        }

        pub fn degrees(&self) -> f64 {
            self.0
        }
    }

    pub struct Meters(pub f32);

    pub struct Nothing;

    #[repr(packed)]
    pub struct Packed {
        pub a: u8,
        pub b: u32,
    }

    pub enum Status {
        Active,
        Suspended { reason: String, days: u32 },
        Closed(u32),
        Pair(u8, u8),
    }

    pub enum Signal {
        Stop,
        Go(u8),
        Wait { secs: u32 },
    }
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Account", rename_all = "camelCase")]
struct AccountDef {
    #[korvo(getter = "remote::Account::id")]
    account_id: u32,
    #[korvo(getter = "remote::owner_name")]
    owner: String,
    active: bool,
    #[korvo(default, skip_serializing_if = "is_zero")]
    logins: u32,
}

impl From<AccountDef> for remote::Account {
    fn from(def: AccountDef) -> remote::Account {
        remote::Account::new(def.account_id, &def.owner, def.active, def.logins)
    }
}

impl From<CelsiusDef> for remote::Celsius {
    fn from(def: CelsiusDef) -> remote::Celsius {
        remote::Celsius::new(def.0)
    }
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "Range")]
struct RangeDef<Idx> {
    start: Idx,
    end: Idx,
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Rgb", rename = "Rgb")]
struct RgbDef(u8, #[korvo(skip_serializing)] u8, u8);

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Celsius")]
struct CelsiusDef(#[korvo(getter = "remote::Celsius::degrees")] f64);

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Meters", transparent)]
struct MetersDef(f32);

#[derive(Serialize)]
#[korvo(remote = "remote::Celsius", transparent)]
struct TransparentCelsius(#[korvo(getter = "remote::Celsius::degrees")] f64);

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Nothing")]
struct NothingDef;

#[derive(Serialize, Deserialize)]
#[repr(packed)]
#[korvo(remote = "remote::Packed")]
struct PackedDef {
    a: u8,
    b: u32,
}

#[test]
fn remote_structs_serialize_the_remote_type() {
    let account = remote::Account::new(7, "ada", true, 3);
    let idle = remote::Account::new(8, "bo", false, 0);
    assert_eq!(
        support::exact_with(|s| AccountDef::serialize(&account, s)),
        r#"AccountDef {"accountId": 7u32, "owner": "ada", "active": true, "logins": 3u32}"#
    );
    assert_eq!(
        support::exact_with(|s| AccountDef::serialize(&idle, s)),
        r#"AccountDef {"accountId": 8u32, "owner": "bo", "active": false}"#
    );
    assert_eq!(
        support::exact_with(|s| RangeDef::serialize(&(1u16..4), s)),
        r#"RangeDef {"start": 1u16, "end": 4u16}"#
    );
    assert_eq!(
        support::exact_with(|s| RgbDef::serialize(&remote::Rgb(1, 2, 3), s)),
        "Rgb(1u8, 3u8)"
    );
    assert_eq!(
        support::exact_with(|s| CelsiusDef::serialize(&remote::Celsius::new(21.5), s)),
        "CelsiusDef(21.5f64)"
    );
    assert_eq!(
        support::exact_with(|s| MetersDef::serialize(&remote::Meters(2.0), s)),
        "2.0f32"
    );
    assert_eq!(
        support::exact_with(|s| TransparentCelsius::serialize(&remote::Celsius::new(-3.0), s)),
        "-3.0f64"
    );
    assert_eq!(
        support::exact_with(|s| NothingDef::serialize(&remote::Nothing, s)),
        "NothingDef"
    );
    assert_eq!(
        support::exact_with(|s| PackedDef::serialize(&remote::Packed { a: 1, b: 2 }, s)),
        r#"PackedDef {"a": 1u8, "b": 2u32}"#
    );
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "remote::Status", rename = "Status", rename_all = "lowercase")]
enum StatusDef {
    Active,
    Suspended {
        reason: String,
        #[korvo(default, skip_serializing_if = "is_zero")]
        days: u32,
    },
    Closed(u32),
    Pair(u8, u8),
}

#[derive(Serialize)]
#[korvo(remote = "remote::Signal", tag = "kind")]
enum SignalDef {
    Stop,
    Go(u8),
    #[korvo(skip_serializing)]
    Wait {
        secs: u32,
    },
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "Option")]
enum OptionDef<T> {
    None,
    Some(T),
}

#[derive(Serialize, Deserialize)]
#[korvo(remote = "Result", tag = "t", content = "c")]
enum ResultDef<T, E> {
    Ok(T),
    Err(E),
}

// Only two of the remote enum's variants; the others are unknown here.
#[derive(Serialize)]
#[korvo(remote = "Ordering")]
#[non_exhaustive]
enum OrderingDef {
    Relaxed,
    SeqCst,
}

#[test]
fn remote_enums_match_on_the_remote_variants() {
    let status = |value: remote::Status| support::exact_with(|s| StatusDef::serialize(&value, s));
    assert_eq!(status(remote::Status::Active), "Status::active@0");
    assert_eq!(
        status(remote::Status::Suspended {
            reason: "r".into(),
            days: 0
        }),
        r#"Status::suspended@1 {"reason": "r"}"#
    );
    assert_eq!(status(remote::Status::Closed(3)), "Status::closed@2(3u32)");
    assert_eq!(
        status(remote::Status::Pair(1, 2)),
        "Status::pair@3(1u8, 2u8)"
    );

    // Messages name the remote type, not the mirror.
    let signal = |value: remote::Signal| support::exact_with(|s| SignalDef::serialize(&value, s));
    assert_eq!(
        signal(remote::Signal::Stop),
        r#"SignalDef {"kind": "Stop"}"#
    );
    assert_eq!(
        signal(remote::Signal::Go(1)),
        "error: cannot serialize tagged newtype variant Signal::Go containing an integer"
    );
    assert_eq!(
        signal(remote::Signal::Wait { secs: 1 }),
        "error: the enum variant Signal::Wait cannot be serialized"
    );

    assert_eq!(
        support::exact_with(|s| OptionDef::serialize(&Some(3u8), s)),
        "OptionDef::Some@1(3u8)"
    );
    assert_eq!(
        support::exact_with(|s| OptionDef::<u8>::serialize(&None, s)),
        "OptionDef::None@0"
    );
    assert_eq!(
        support::exact_with(|s| ResultDef::serialize(&Err::<u8, &str>("e"), s)),
        r#"ResultDef {"t": ResultDef::Err@1, "c": "e"}"#
    );

    let ordering = |value: Ordering| support::exact_with(|s| OrderingDef::serialize(&value, s));
    assert_eq!(ordering(Ordering::Relaxed), "OrderingDef::Relaxed@0");
    assert_eq!(ordering(Ordering::SeqCst), "OrderingDef::SeqCst@1");
    assert_eq!(
        ordering(Ordering::Acquire),
        "error: cannot serialize an unknown variant of a non_exhaustive remote enum"
    );
}

#[derive(Serialize)]
struct Holder {
    #[korvo(with = "AccountDef")]
    account: remote::Account,
    #[korvo(serialize_with = "RangeDef::serialize")]
    span: Range<u32>,
    #[korvo(with = "OrderingDef")]
    ordering: Ordering,
    #[korvo(with = "StatusDef")]
    status: remote::Status,
}

#[test]
fn local_types_use_the_mirrors_through_with() {
    expect! {
        Holder {
            account: remote::Account::new(1, "c", true, 0),
            span: 0..2,
            ordering: Ordering::SeqCst,
            status: remote::Status::Closed(1),
        } => r#"Holder {"account": AccountDef {"accountId": 1u32, "owner": "c", "active": true}, "span": RangeDef {"start": 0u32, "end": 2u32}, "ordering": OrderingDef::SeqCst@1, "status": Status::closed@2(1u32)}"#;
    }
}

/// Writes `value` with a mirror, reads the tree and the text back with the
/// mirror, and writes what came back: the same tree each time.
fn mirrored<T>(
    value: &T,
    write: impl Fn(&T, Serializer) -> Result<Value, Error>,
    read: impl for<'n, 'de> Fn(Deserializer<'n, 'de>) -> Result<T, Error>,
) -> String {
    let tree = write(value, Serializer::new()).expect("serializes");
    let want = support::exact_with(|s| write(value, s));
    let text = tree.to_string();
    for doc in [
        Document::from_value(&tree).unwrap(),
        Document::parse(&text).unwrap(),
    ] {
        let back = read(doc.deserializer()).unwrap_or_else(|e| panic!("{text}: {e}"));
        assert_eq!(support::exact_with(|s| write(&back, s)), want, "{text}");
    }
    want
}

#[test]
fn remote_types_read_back_through_their_mirrors() {
    let account = remote::Account::new(7, "ada", true, 0);
    let cases = [
        mirrored(
            &account,
            |v, s| AccountDef::serialize(v, s),
            |d| AccountDef::deserialize(d),
        ),
        mirrored(
            &(1u16..4),
            |v, s| RangeDef::serialize(v, s),
            |d| RangeDef::deserialize(d),
        ),
        mirrored(
            &remote::Celsius::new(21.5),
            |v, s| CelsiusDef::serialize(v, s),
            |d| CelsiusDef::deserialize(d),
        ),
        mirrored(
            &remote::Meters(2.0),
            |v, s| MetersDef::serialize(v, s),
            |d| MetersDef::deserialize(d),
        ),
        mirrored(
            &remote::Nothing,
            |v, s| NothingDef::serialize(v, s),
            |d| NothingDef::deserialize(d),
        ),
        mirrored(
            &remote::Packed { a: 1, b: 2 },
            |v, s| PackedDef::serialize(v, s),
            |d| PackedDef::deserialize(d),
        ),
        mirrored(
            &remote::Status::Suspended {
                reason: "r".into(),
                days: 0,
            },
            |v, s| StatusDef::serialize(v, s),
            |d| StatusDef::deserialize(d),
        ),
        mirrored(
            &remote::Status::Pair(1, 2),
            |v, s| StatusDef::serialize(v, s),
            |d| StatusDef::deserialize(d),
        ),
        mirrored(
            &Some(3u8),
            |v, s| OptionDef::serialize(v, s),
            |d| OptionDef::deserialize(d),
        ),
        mirrored(
            &Err::<u8, String>("e".into()),
            |v, s| ResultDef::serialize(v, s),
            |d| ResultDef::deserialize(d),
        ),
    ];
    assert_eq!(
        cases,
        [
            r#"AccountDef {"accountId": 7u32, "owner": "ada", "active": true}"#,
            r#"RangeDef {"start": 1u16, "end": 4u16}"#,
            "CelsiusDef(21.5f64)",
            "2.0f32",
            "NothingDef",
            r#"PackedDef {"a": 1u8, "b": 2u32}"#,
            r#"Status::suspended@1 {"reason": "r"}"#,
            "Status::pair@3(1u8, 2u8)",
            "OptionDef::Some@1(3u8)",
            r#"ResultDef {"t": ResultDef::Err@1, "c": "e"}"#,
        ]
    );
}
