//! Deserialize derives end to end: values of `korvo_testfmt` are read back
//! into derived types, one module per body form.

mod structs {}

mod enums {}

mod attributes {}
