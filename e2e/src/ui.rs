//! Compile-fail harness: runs the real `rustc` on each `*.rs` fixture of a
//! directory, against the workspace's built crates, and compares what it
//! reports with the fixture's `*.stderr`.
//!
//! Only the stable part of rustc's output is compared: headlines (`error: …`,
//! `error[E0277]: …`, `warning: …`), their `--> file:line:column` locations and
//! a proc macro's panic message (`= help: message: …`); summaries such as
//! "aborting due to …" are dropped. An empty or whitespace-only `*.stderr`
//! means the fixture must compile. Run with `KORVO_BLESS=1` to write the
//! `*.stderr` files from the actual output.
//!
//! Fixtures are compiled as libraries (no `main` needed) with edition 2021 and
//! may name `korvo`, `korvo_derive`, `korvo_testfmt` and `korvo_echo`.

use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;

/// Crates a fixture can name, and the file cargo built for each.
const CRATES: [(&str, &str); 4] = [
    ("korvo", "rlib"),
    ("korvo_derive", "so"),
    ("korvo_testfmt", "rlib"),
    ("korvo_echo", "so"),
];

/// Compiles every fixture in `dir` and panics with a report of every mismatch.
pub fn run(dir: &Path) {
    let artifacts = Artifacts::build();
    let mut fixtures: Vec<PathBuf> = std::fs::read_dir(dir)
        .unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()))
        .map(|entry| entry.expect("directory entry").path())
        .filter(|path| path.extension().is_some_and(|e| e == "rs"))
        .collect();
    fixtures.sort();
    assert!(!fixtures.is_empty(), "no fixtures in {}", dir.display());

    let out_dir = artifacts
        .target
        .join("korvo-ui")
        .join(std::process::id().to_string());
    std::fs::create_dir_all(&out_dir).expect("cannot create the fixture output directory");
    let bless = std::env::var_os("KORVO_BLESS").is_some();
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    let workers = std::thread::available_parallelism()
        .map_or(1, |n| n.get())
        .min(fixtures.len());
    std::thread::scope(|scope| {
        for _ in 0..workers {
            scope.spawn(|| loop {
                let Some(fixture) = fixtures.get(next.fetch_add(1, Ordering::Relaxed)) else {
                    return;
                };
                if let Err(report) = check(fixture, &artifacts, &out_dir, bless) {
                    failures.lock().unwrap().push(report);
                }
            });
        }
    });
    let _ = std::fs::remove_dir_all(&out_dir);
    let mut failures = failures.into_inner().unwrap();
    failures.sort();
    if !failures.is_empty() {
        panic!(
            "{} of {} compile-fail fixtures failed (KORVO_BLESS=1 rewrites the .stderr files):\n\n{}",
            failures.len(),
            fixtures.len(),
            failures.join("\n")
        );
    }
}

fn check(fixture: &Path, artifacts: &Artifacts, out_dir: &Path, bless: bool) -> Result<(), String> {
    let name = fixture.file_name().unwrap().to_string_lossy().into_owned();
    let stem = fixture.file_stem().unwrap().to_string_lossy().into_owned();
    let output = artifacts
        .rustc(&stem, out_dir)
        .arg(&name)
        .current_dir(fixture.parent().unwrap())
        .output()
        .map_err(|e| format!("{name}: cannot run rustc: {e}"))?;
    let stderr = String::from_utf8_lossy(&output.stderr);
    let actual = condense(&stderr);
    let expected_path = fixture.with_extension("stderr");
    if bless {
        std::fs::write(&expected_path, &actual).map_err(|e| format!("{name}: {e}"))?;
        return Ok(());
    }
    let expected = std::fs::read_to_string(&expected_path).map_err(|_| {
        format!(
            "{name}: missing {}; rustc said:\n{actual}",
            expected_path.display()
        )
    })?;
    let must_compile = expected.trim().is_empty();
    if must_compile != output.status.success() {
        return Err(format!(
            "{name}: expected rustc to {}, but it did not; full output:\n{stderr}",
            if must_compile { "succeed" } else { "fail" }
        ));
    }
    if expected.trim_end() != actual.trim_end() {
        return Err(format!(
            "{name}: rustc reported something else\n--- expected\n{expected}--- actual\n{actual}--- full output\n{stderr}"
        ));
    }
    Ok(())
}

/// The lines of rustc's output that a fixture pins down.
pub fn condense(stderr: &str) -> String {
    let mut out = String::new();
    for line in stderr.lines() {
        let trimmed = line.trim_start();
        let headline = (line.starts_with("error") || line.starts_with("warning"))
            && !line.starts_with("error: aborting due to")
            && !(line.starts_with("warning: ") && line.ends_with(" emitted"));
        if headline || trimmed.starts_with("--> ") || trimmed.starts_with("= help: message: ") {
            out.push_str(if headline { line } else { trimmed });
            out.push('\n');
        }
    }
    out
}

/// The workspace's built crates, as cargo reports them.
struct Artifacts {
    target: PathBuf,
    deps: PathBuf,
    externs: Vec<(String, PathBuf)>,
}

impl Artifacts {
    /// Builds the crates fixtures may name with the same target directory and
    /// profile as the running test (normally a no-op: they are fresh), and
    /// collects their file names.
    fn build() -> Artifacts {
        // The test runs from <target>/<profile>/deps/.
        let exe = std::env::current_exe().expect("current_exe");
        let profile_dir = exe
            .parent()
            .and_then(Path::parent)
            .expect("test binary outside a target dir");
        let target = profile_dir.parent().expect("target dir").to_path_buf();
        let profile = profile_dir
            .file_name()
            .unwrap()
            .to_string_lossy()
            .into_owned();
        let cargo = std::env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
        let mut command = Command::new(cargo);
        command
            .args([
                "build",
                "--offline",
                "--message-format=json",
                "--target-dir",
            ])
            .arg(&target);
        match profile.as_str() {
            "debug" => {}
            "release" => {
                command.arg("--release");
            }
            other => {
                command.args(["--profile", other]);
            }
        }
        // Built as dependencies of this crate, the proc macros get the same
        // profile (build-override) as in the test build and in users' builds;
        // selected directly they would be built again at opt-level 0.
        command.args(["-p", "korvo_e2e", "--lib"]);
        let output = command.output().expect("cannot run cargo");
        assert!(
            output.status.success(),
            "building the crates for the fixtures failed:\n{}",
            String::from_utf8_lossy(&output.stderr)
        );
        let stdout = String::from_utf8_lossy(&output.stdout);
        let externs: Vec<(String, PathBuf)> = CRATES
            .iter()
            .map(|&(krate, extension)| {
                let file = artifact(&stdout, krate, extension)
                    .unwrap_or_else(|| panic!("cargo reported no .{extension} for {krate}"));
                (krate.to_string(), file)
            })
            .collect();
        Artifacts {
            deps: profile_dir.join("deps"),
            target,
            externs,
        }
    }

    fn rustc(&self, crate_name: &str, out_dir: &Path) -> Command {
        let mut command = Command::new(std::env::var_os("RUSTC").unwrap_or_else(|| "rustc".into()));
        command
            .args([
                "--edition",
                "2021",
                "--crate-type",
                "lib",
                "--emit",
                "metadata",
                "--color",
                "never",
            ])
            .arg("--crate-name")
            .arg(format!("ui_{}", crate_name.replace('-', "_")))
            .arg("--out-dir")
            .arg(out_dir)
            .arg("-L")
            .arg(format!("dependency={}", self.deps.display()))
            .env("RUST_BACKTRACE", "0");
        for (krate, file) in &self.externs {
            command
                .arg("--extern")
                .arg(format!("{krate}={}", file.display()));
        }
        command
    }
}

/// The file with `extension` among the filenames of `krate`'s
/// compiler-artifact message (one JSON object per line).
fn artifact(messages: &str, krate: &str, extension: &str) -> Option<PathBuf> {
    // Only a target object has a "src_path" right after its name.
    let target = format!("\"name\":\"{krate}\",\"src_path\":");
    let suffix = format!(".{extension}");
    messages
        .lines()
        .filter(|line| line.contains("\"reason\":\"compiler-artifact\"") && line.contains(&target))
        .find_map(|line| {
            let start = line.find("\"filenames\":[")? + "\"filenames\":[".len();
            let list = &line[start..start + line[start..].find(']')?];
            list.split(',')
                .map(|quoted| quoted.trim_matches('"'))
                .find(|file| file.ends_with(&suffix))
                .map(PathBuf::from)
        })
}
