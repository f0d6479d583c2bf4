// One expansion reports every problem it found, in the order it found them:
// the container's attributes, then each field's (a repeated `skip` once per
// side it sets).
#[derive(korvo_derive::Serialize)]
#[korvo(bogus)]
pub struct Three {
    #[korvo(rename = 1)]
    pub a: u8,
    #[korvo(skip, skip)]
    pub b: u8,
}
