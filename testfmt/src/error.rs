use std::fmt::{self, Display};

/// An error of the test format, or one raised by a `Serialize` or
/// `Deserialize` impl.
///
/// A deserialization error knows where in the input it arose: a line and
/// column of the text, or a path into the value tree such as `$.points[2].x`.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Error {
    message: String,
    location: Option<String>,
}

impl Error {
    /// Creates an error with `message` and no location.
    pub fn new(message: impl Into<String>) -> Self {
        Error {
            message: message.into(),
            location: None,
        }
    }

    /// The error's message, without its location.
    pub fn message(&self) -> &str {
        &self.message
    }

    /// Where in the input the error arose: `line 2 column 7`, or a path
    /// into the value tree (`$.field[0]`).
    pub fn location(&self) -> Option<&str> {
        self.location.as_deref()
    }

    /// Places the error at `location` unless a deeper value placed it first.
    pub(crate) fn or_at(mut self, location: impl FnOnce() -> String) -> Self {
        if self.location.is_none() {
            self.location = Some(location());
        }
        self
    }
}

impl Display for Error {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str(&self.message)?;
        match &self.location {
            Some(location) => write!(formatter, " at {}", location),
            None => Ok(()),
        }
    }
}

impl std::error::Error for Error {}

impl korvo::ser::Error for Error {
    fn custom<T: Display>(msg: T) -> Self {
        Error::new(msg.to_string())
    }
}

impl korvo::de::Error for Error {
    fn custom<T: Display>(msg: T) -> Self {
        Error::new(msg.to_string())
    }
}
