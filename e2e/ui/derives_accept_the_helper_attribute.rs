// Both derives exist under their names and take `#[korvo(...)]` on the
// container, its fields and its variants.
#[derive(korvo_derive::Serialize, korvo_derive::Deserialize)]
#[korvo(rename = "point")]
pub struct Point {
    #[korvo(rename = "x_coordinate")]
    pub x: i32,
    pub y: i32,
}

#[derive(korvo_derive::Serialize, korvo_derive::Deserialize)]
pub enum Shape {
    #[korvo(rename = "circle")]
    Circle { radius: u32 },
    Square(u32),
}
