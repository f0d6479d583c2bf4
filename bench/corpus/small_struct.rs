/// A point on the screen.
pub struct Point {
    pub x: i32,
    pub y: i32,
    pub label: String,
}
