// Conflicts that concern the item point at its keyword, a whole variant, or a
// key with its value.
#[derive(korvo_derive::Deserialize)]
#[korvo(field_identifier)]
pub struct NotAnEnum {
    pub x: u8,
}

#[derive(korvo_derive::Deserialize)]
#[korvo(tag = "type")]
pub enum Message {
    Ping,
    #[korvo(rename = "move")]
    Move(i32, i32),
}

#[derive(korvo_derive::Deserialize)]
#[korvo(content = "c")]
pub struct Tagged(u8);

// A unit struct has no field list to point at: the derive itself is shown.
#[derive(korvo_derive::Deserialize)]
#[korvo(default)]
pub struct Unit;
