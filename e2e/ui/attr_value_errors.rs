// Errors in a value point at the string literal; an unknown key at the key.
#[derive(korvo_derive::Deserialize)]
#[korvo(from = "Vec<")]
pub struct Wrapper {
    #[korvo(frobnicate)]
    pub inner: u8,
    #[korvo(borrow = "'a + 'a")]
    pub name: &'static str,
}
