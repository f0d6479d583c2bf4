//! The shim builds runs of call-site tokens from text: for a range of items,
//! both derives' expansions built that way must equal, inside the compiler,
//! the same expansions built token by token (printed text, kinds, spacing,
//! delimiters and every span). A difference fails the build.

use korvo_echo::text_runs;

#[test]
fn expansions_from_text_runs_equal_those_from_records() {
    let runs: &[[usize; 2]] = &[
        text_runs! {
            /// A point.
            pub struct Point { pub x: i32, pub y: i32, pub label: String }
        },
        text_runs! {
            #[korvo(rename_all = "camelCase", deny_unknown_fields)]
            struct Borrowed<'a, T: Clone + 'a, const N: usize> where T: Default {
                #[korvo(borrow)] name: &'a str,
                r#type: [T; N],
                #[korvo(default, skip_serializing_if = "is_zero")] count: u32,
                #[korvo(skip)] cache: Vec<u8>,
            }
        },
        text_runs! {
            #[korvo(tag = "type")]
            enum Event { Connected { client: String }, Heartbeat, Metrics(std::collections::BTreeMap<String, u64>) }
        },
        text_runs! {
            #[korvo(tag = "t", content = "c")]
            enum Adjacent { Unit, Newtype(u8), Tuple(u8, i64), Struct { a: u8, #[korvo(flatten)] rest: Extra } }
        },
        text_runs! {
            #[korvo(untagged)]
            enum Untagged { A(#[korvo(deserialize_with = "doubled")] u8), B { b: String }, C }
        },
        text_runs! {
            #[korvo(remote = "Interval")]
            struct IntervalDef { #[korvo(getter = "Interval::start")] start: u64, end: u64 }
        },
        text_runs! {
            #[korvo(transparent)]
            struct Wrapper(Vec<(u32, u32)>);
        },
        text_runs! {
            #[korvo(field_identifier)]
            enum Key { First, #[korvo(rename = "2nd")] Second }
        },
    ];
    // Each item's comparison covers text runs (a short expansion may have none).
    assert!(
        runs.iter().all(|[s, d]| s + d > 0),
        "an item without text runs: {runs:?}"
    );
}
