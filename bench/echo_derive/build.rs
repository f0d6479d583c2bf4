// Links the same C++ core as the derive crate.
include!("../../derive/build_support.rs");

fn main() {
    build_korvo_core(std::path::Path::new(env!("CARGO_MANIFEST_DIR")).join("../../derive/core"));
}
