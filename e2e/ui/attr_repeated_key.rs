// A repeated key is reported at the repeat, once per side of a two-sided key
// (rustc shows the two identical `rename` messages once).
#[derive(korvo_derive::Deserialize)]
#[korvo(rename = "a", rename = "b")]
pub struct Point {
    #[korvo(skip, skip)]
    pub x: i32,
}
