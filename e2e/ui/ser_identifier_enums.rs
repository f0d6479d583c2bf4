// Identifier enums only name fields or variants while reading; deriving
// Serialize on one is an error at the item.
#[derive(korvo_derive::Serialize)]
#[korvo(field_identifier)]
pub enum Field {
    Name,
    Age,
}

#[derive(korvo_derive::Serialize)]
#[korvo(variant_identifier, rename_all = "snake_case")]
pub enum Kind {
    First,
    Second,
}
