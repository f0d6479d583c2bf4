//! What the runtime's tests share.

use korvo::de::Error;
use std::fmt::{self, Display};

/// The least error a format can have: only `custom`, so the provided
/// constructors' wording shows through as the text.
#[derive(Debug, PartialEq)]
pub struct Message(pub String);

impl Display for Message {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str(&self.0)
    }
}

impl Error for Message {
    fn custom<T: Display>(msg: T) -> Self {
        Message(msg.to_string())
    }
}
