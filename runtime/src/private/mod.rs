//! Items that only generated code names. Not a stable interface.

mod content;
pub mod de;
pub mod ser;

pub use core::clone::Clone;
pub use core::convert::{From, Into, TryFrom};
pub use core::default::Default;
pub use core::fmt::{self, Formatter};
pub use core::marker::PhantomData;
pub use core::option::Option::{self, None, Some};
pub use core::ptr;
pub use core::result::Result::{self, Err, Ok};
pub use std::string::ToString;
pub use std::vec::Vec;

/// `String::from_utf8_lossy` as a free function, so generated code can call
/// it without naming `String`.
#[inline]
pub fn from_utf8_lossy(bytes: &[u8]) -> std::borrow::Cow<'_, str> {
    String::from_utf8_lossy(bytes)
}
