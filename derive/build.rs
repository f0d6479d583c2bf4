// Builds the C++ core that does the derives' work.
include!("build_support.rs");

fn main() {
    build_korvo_core(std::path::Path::new(env!("CARGO_MANIFEST_DIR")).join("core"));
}
