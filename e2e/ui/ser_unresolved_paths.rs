// Function paths written in attributes are resolved by the compiler, which
// reports a missing one at its string literal.
#[derive(korvo_derive::Serialize)]
pub struct Paths {
    #[korvo(serialize_with = "missing_writer")]
    a: u8,
    #[korvo(skip_serializing_if = "missing_predicate")]
    b: u8,
}

#[derive(korvo_derive::Serialize)]
pub enum Variants {
    #[korvo(with = "missing_module")]
    Pair(u8, u8),
}
