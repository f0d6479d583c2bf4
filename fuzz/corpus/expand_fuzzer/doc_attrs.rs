/// Documented.
#[derive(Debug)]
pub struct D {
    /// a field
    pub a: u8,
}
