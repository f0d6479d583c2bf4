// A borrowed field ties the value to its input: it cannot outlive the text
// it was read from.
use korvo_derive::Deserialize;

#[derive(Deserialize)]
pub struct Named<'a> {
    pub name: &'a str,
}

pub fn read() -> Named<'static> {
    let text = String::from(r#"Named {"name": "kept"}"#);
    korvo_testfmt::from_text(&text).unwrap()
}

// Reading from input that lives long enough compiles.
pub fn read_from(text: &str) -> Named<'_> {
    korvo_testfmt::from_text(text).unwrap()
}
