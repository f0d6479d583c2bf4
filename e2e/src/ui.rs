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

use crate::rustc::Artifacts;
use std::path::{Path, PathBuf};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;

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
        .rustc(&format!("ui_{}", stem.replace('-', "_")), out_dir)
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
