//! Items with thousands of fields, whose Serialize length would be a sum too
//! long for rustc to compile. Each source is written here, compiled by the
//! real rustc against the workspace's crates and, for items just past the
//! width where the sum is folded, run: the test format checks every
//! announced length against what is written, and the values read back.

use korvo_e2e::rustc::Artifacts;
use std::fmt::Write;
use std::path::{Path, PathBuf};
use std::process::Command;

const SER: &str = "Serialize";
const BOTH: &str = "Serialize, Deserialize, Debug, PartialEq";

/// Serialize-only items far past the width where rustc overflowed its stack
/// on the unfolded sum (some 5,000 terms).
#[test]
fn very_wide_items_compile() {
    let items = [
        ("braced", braced_struct(SER, "Braced", 10_000, &[])),
        ("tuple", tuple_struct(SER, "Tuple", 10_000)),
        // Kept nearer the crash width: rustc's borrow check of a variant's
        // thousands of live bindings grows faster than linearly.
        ("variant", struct_variant(SER, "Variant", 6_000, &[])),
        // As many conditional terms, which are summed in chunks.
        (
            "conditional",
            braced_struct(SER, "Conditional", 7_000, &(0..7_000).collect::<Vec<_>>()),
        ),
    ];
    let artifacts = Artifacts::build();
    let dir = out_dir(&artifacts, "compile");
    std::thread::scope(|scope| {
        for (name, item) in &items {
            let dir = &dir;
            let artifacts = &artifacts;
            scope.spawn(move || {
                let source = format!(
                    "use korvo_derive::Serialize;\n\
                     fn is_zero(v: &u8) -> bool {{ *v == 0 }}\n{item}"
                );
                let file = write(dir, name, &source);
                let mut rustc = artifacts.rustc(&format!("wide_{name}"), dir);
                succeeds(rustc.arg(&file), &format!("compiling the {name} item"));
            });
        }
    });
    let _ = std::fs::remove_dir_all(&dir);
}

/// Just past the folding width, with conditional fields both skipped and
/// written, every shape serializes and reads back.
#[test]
fn folded_lengths_match_what_is_written() {
    // One term past the derive's limit of 1,000.
    const WIDTH: usize = 1_001;
    let conditional: Vec<usize> = (0..WIDTH).step_by(100).collect();
    let mut source = String::from(
        "use korvo_derive::{Deserialize, Serialize};\n\
         fn is_zero(n: &u8) -> bool { *n == 0 }\n\
         fn check<T>(value: T) where T: korvo::Serialize + korvo::de::DeserializeOwned + PartialEq + std::fmt::Debug {\n\
         let tree = korvo_testfmt::to_value(&value).unwrap();\n\
         let back: T = korvo_testfmt::from_value(&tree).unwrap();\n\
         assert_eq!(back, value);\n\
         }\n",
    );
    source += &braced_struct(BOTH, "Braced", WIDTH, &conditional);
    source += &tuple_struct(BOTH, "Tuple", WIDTH);
    source += &struct_variant(BOTH, "Variant", WIDTH, &conditional);
    source += &tuple_variant(BOTH, "TupleVariant", WIDTH);
    // Alternate conditional fields are zero, so skipped.
    let value = |i: usize| {
        if conditional.contains(&i) {
            i / 100 % 2
        } else {
            i % 256
        }
    };
    let named: String = (0..WIDTH)
        .map(|i| format!("f{i}: {}, ", value(i)))
        .collect();
    let positional: String = (0..WIDTH).map(|i| format!("{}, ", value(i))).collect();
    writeln!(
        source,
        "fn main() {{ check(Braced {{ {named} }}); check(Tuple({positional})); \
         check(Variant::V {{ {named} }}); check(TupleVariant::V({positional})); }}"
    )
    .unwrap();

    let artifacts = Artifacts::build();
    let dir = out_dir(&artifacts, "run");
    let file = write(&dir, "folded", &source);
    let mut rustc = as_binary(artifacts.rustc("wide_folded", &dir));
    succeeds(rustc.arg(&file), "compiling the folded items");
    succeeds(
        &mut Command::new(dir.join("wide_folded")),
        "round-tripping the folded items",
    );
    let _ = std::fs::remove_dir_all(&dir);
}

/// `fields` fields `f«i»: u8`; those at the `conditional` positions have
/// `skip_serializing_if` and `default`, so they read back when skipped.
fn named_fields(fields: usize, conditional: &[usize]) -> String {
    let mut out = String::new();
    for i in 0..fields {
        if conditional.contains(&i) {
            out += "#[korvo(skip_serializing_if = \"is_zero\", default)] ";
        }
        write!(out, "f{i}: u8, ").unwrap();
    }
    out
}

fn braced_struct(derives: &str, name: &str, fields: usize, conditional: &[usize]) -> String {
    let fields = named_fields(fields, conditional);
    format!("#[derive({derives})] pub struct {name} {{ {fields} }}\n")
}

fn struct_variant(derives: &str, name: &str, fields: usize, conditional: &[usize]) -> String {
    let fields = named_fields(fields, conditional);
    format!("#[derive({derives})] pub enum {name} {{ V {{ {fields} }} }}\n")
}

fn tuple_struct(derives: &str, name: &str, fields: usize) -> String {
    let fields = "u8, ".repeat(fields);
    format!("#[derive({derives})] pub struct {name}({fields});\n")
}

fn tuple_variant(derives: &str, name: &str, fields: usize) -> String {
    let fields = "u8, ".repeat(fields);
    format!("#[derive({derives})] pub enum {name} {{ V({fields}) }}\n")
}

/// Runs `command`, failing the test with its status and error output unless
/// it succeeds.
fn succeeds(command: &mut Command, what: &str) {
    let output = command
        .output()
        .unwrap_or_else(|e| panic!("{what}: cannot start: {e}"));
    assert!(
        output.status.success(),
        "{what} failed ({}):\n{}",
        output.status,
        String::from_utf8_lossy(&output.stderr)
    );
}

/// A fresh directory for one test's sources and outputs.
fn out_dir(artifacts: &Artifacts, test: &str) -> PathBuf {
    let dir = artifacts
        .target
        .join("korvo-wide")
        .join(format!("{test}-{}", std::process::id()));
    std::fs::create_dir_all(&dir).expect("cannot create the output directory");
    dir
}

fn write(dir: &Path, name: &str, source: &str) -> PathBuf {
    let file = dir.join(format!("{name}.rs"));
    std::fs::write(&file, source).expect("cannot write the source");
    file
}

/// `library` with its crate type and output kind turned into those of a
/// linked program: the same compiler, flags and crates.
fn as_binary(library: Command) -> Command {
    let mut binary = Command::new(library.get_program());
    let mut args = library.get_args().peekable();
    while let Some(arg) = args.next() {
        binary.arg(arg);
        if arg == "--crate-type" || arg == "--emit" {
            args.next();
            binary.arg(if arg == "--crate-type" { "bin" } else { "link" });
        }
    }
    for (key, value) in library.get_envs() {
        if let Some(value) = value {
            binary.env(key, value);
        }
    }
    binary
}
