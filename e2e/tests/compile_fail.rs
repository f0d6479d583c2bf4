//! Every fixture in `e2e/ui/` is compiled by the real rustc and its errors and
//! `-->` locations compared with the fixture's `.stderr` (see `korvo_e2e::ui`).

#[test]
fn ui_fixtures() {
    korvo_e2e::ui::run(&std::path::Path::new(env!("CARGO_MANIFEST_DIR")).join("ui"));
}
