#[derive(Serialize)]
#[korvo(rename_all = "camelCase")]
pub struct Point<'a, T: Clone> where T: Default {
    /// the x
    pub x: &'a T,
    #[korvo(skip_serializing_if = "Option::is_none")]
    y: Option<u8>,
}
