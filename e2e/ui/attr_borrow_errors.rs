// Borrow problems point at the whole field, its attributes included.
#[derive(korvo_derive::Deserialize)]
pub struct Borrowing<'a> {
    #[korvo(borrow)]
    pub count: u32,
    #[korvo(borrow = "'b")]
    pub text: &'a str,
}
