//! Serialize derives end to end: types derived in this file are serialized
//! into `korvo_testfmt` values and compared with the expected text, one
//! module per body form.

mod structs {}

mod enums {}

mod attributes {}
