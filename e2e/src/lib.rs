//! End-to-end tests of the korvo derives. The tests live in `tests/`; this
//! library holds what they share.

pub mod rustc;
pub mod ui;
