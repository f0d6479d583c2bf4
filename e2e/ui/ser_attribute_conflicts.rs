// Attribute combinations a Serialize derive rejects before generating
// anything: each item reports its own message and gets no impl.
#[derive(korvo_derive::Serialize)]
pub enum Misplaced {
    #[korvo(untagged)]
    Early(u8),
    Tagged(u8),
}

#[derive(korvo_derive::Serialize)]
pub struct GetterWithoutRemote {
    #[korvo(getter = "GetterWithoutRemote::get")]
    value: u8,
}

#[derive(korvo_derive::Serialize)]
pub struct FlattenTuple(u8, #[korvo(flatten)] std::collections::BTreeMap<String, u8>);

#[derive(korvo_derive::Serialize)]
#[korvo(transparent)]
pub struct TwoFields {
    a: u8,
    b: u8,
}

#[derive(korvo_derive::Serialize)]
pub enum WithAndSkip {
    #[korvo(serialize_with = "write")]
    Pair(u8, #[korvo(skip_serializing)] u8),
}

#[derive(korvo_derive::Serialize)]
#[korvo(tag = "type")]
pub enum TagConflict {
    Named {
        #[korvo(rename = "type")]
        kind: u8,
    },
}

#[derive(korvo_derive::Serialize)]
#[korvo(tag = "t", content = "t")]
pub enum SameKeys {
    A(u8),
}

#[derive(korvo_derive::Serialize)]
pub union Bits {
    a: u8,
    b: i8,
}
