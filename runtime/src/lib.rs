//! Runtime support for the korvo derives.
//!
//! The `Serialize` and `Deserialize` derives generate code against this
//! crate: the data-model traits live in [`ser`] and [`de`], and the helpers
//! that only generated code calls live in the hidden `__private` module.
//! Formats implement [`Serializer`] and [`Deserializer`]; types implement
//! [`Serialize`] and [`Deserialize`], by hand or by derive.

#![deny(missing_docs)]

pub mod de;
pub mod ser;
mod size_hint;

#[doc(hidden)]
#[path = "private/mod.rs"]
pub mod __private;

pub use de::{Deserialize, Deserializer};
pub use ser::{Serialize, Serializer};
