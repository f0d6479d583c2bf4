// Errors of the container model point at the whole item, a variant's name, a
// field or its type, and come out in the order they were recorded.
#[derive(korvo_derive::Serialize)]
#[korvo(deny_unknown_fields, bogus)]
pub union Bits {
    pub a: u8,
}

#[derive(korvo_derive::Serialize)]
pub enum Order {
    #[korvo(untagged)]
    Early(u8),
    Tagged,
    Flat(#[korvo(flatten)] u8),
}

#[derive(korvo_derive::Deserialize)]
pub struct Defaults(#[korvo(default)] u8, u16);

#[derive(korvo_derive::Deserialize)]
#[korvo(transparent)]
pub struct Nothing {
    #[korvo(default)]
    a: u8,
}
