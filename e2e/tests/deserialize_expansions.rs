//! Compiles, with the real rustc against the `korvo` runtime, every
//! Deserialize expansion that the C++ expansion tests made.
//!
//! `e2e/de_expansions.sh <C++ build dir>` does both steps: it runs the C++
//! tests with `KORVO_DE_RUSTC_DIR=<dir>` (an existing, empty directory), then
//! this test with the same variable; without the variable this test does
//! nothing. Each file there holds, on fixed
//! lines, the test's support code (line 3), its item without the `korvo`
//! attributes (line 4) and the expansion (line 5).
//!
//! A file passes when it compiles. Test items often name types or functions
//! they never define; a file whose only errors are such unresolved names, or
//! lie in the item or support lines, is listed as not checkable. Any other
//! error is a failure.

use korvo_e2e::rustc::Artifacts;
use std::path::{Path, PathBuf};

const ITEM_LINES: [usize; 2] = [3, 4];

/// Error codes of names that do not resolve. Such an error counts as the
/// item's own only when the name it quotes is written in the item or its
/// support code, so a runtime item that the expansion names and the runtime
/// lacks is still a failure.
const UNRESOLVED: [&str; 8] = [
    "E0405", "E0412", "E0422", "E0425", "E0432", "E0433", "E0531", "E0532",
];

#[test]
fn cpp_expansions_compile() {
    let Some(dir) = std::env::var_os("KORVO_DE_RUSTC_DIR") else {
        eprintln!("KORVO_DE_RUSTC_DIR is not set: nothing to compile");
        return;
    };
    let dir = PathBuf::from(dir);
    let mut files: Vec<PathBuf> = std::fs::read_dir(&dir)
        .unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()))
        .map(|entry| entry.expect("directory entry").path())
        .filter(|path| path.extension().is_some_and(|e| e == "rs"))
        .collect();
    files.sort();
    assert!(!files.is_empty(), "no expansions in {}", dir.display());

    let artifacts = Artifacts::build();
    let out_dir = artifacts
        .target
        .join("korvo-de-expansions")
        .join(std::process::id().to_string());
    std::fs::create_dir_all(&out_dir).expect("cannot create the output directory");
    let results = std::sync::Mutex::new(Vec::new());
    let next = std::sync::atomic::AtomicUsize::new(0);
    let workers = std::thread::available_parallelism()
        .map_or(1, |n| n.get())
        .min(6);
    std::thread::scope(|scope| {
        for _ in 0..workers {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, std::sync::atomic::Ordering::Relaxed);
                let Some(file) = files.get(i) else { return };
                let outcome = check(&artifacts, file, &out_dir, i);
                results.lock().unwrap().push((file.clone(), outcome));
            });
        }
    });
    let _ = std::fs::remove_dir_all(&out_dir);

    let mut results = results.into_inner().unwrap();
    results.sort_by(|a, b| a.0.cmp(&b.0));
    let mut compiled = 0;
    let mut unchecked = Vec::new();
    let mut failures = Vec::new();
    for (file, outcome) in results {
        let name = file.file_name().unwrap().to_string_lossy().into_owned();
        match outcome {
            Outcome::Compiled => compiled += 1,
            Outcome::Unresolved => unchecked.push(name),
            Outcome::Failed(stderr) => failures.push(format!("{name}:\n{stderr}")),
        }
    }
    eprintln!(
        "{compiled} expansions compiled, {} not checkable (unresolved names in the test item):",
        unchecked.len()
    );
    for name in &unchecked {
        eprintln!("  {name}");
    }
    assert!(
        failures.is_empty(),
        "{} expansions do not compile:\n\n{}",
        failures.len(),
        failures.join("\n")
    );
    assert!(compiled > 0, "no expansion could be checked");
}

enum Outcome {
    Compiled,
    Unresolved,
    Failed(String),
}

fn check(artifacts: &Artifacts, file: &Path, out_dir: &Path, i: usize) -> Outcome {
    let output = artifacts
        .rustc(&format!("de_expansion_{i}"), out_dir)
        .arg(file)
        .output()
        .expect("cannot run rustc");
    if output.status.success() {
        return Outcome::Compiled;
    }
    let stderr = String::from_utf8_lossy(&output.stderr).into_owned();
    let source = std::fs::read_to_string(file).expect("cannot read the expansion");
    let item: Vec<&str> = source
        .lines()
        .skip(ITEM_LINES[0] - 1)
        .take(ITEM_LINES.len())
        .collect();
    let in_item = |name: &str| item.iter().any(|line| has_word(line, name));
    let all_items_own = errors(&stderr)
        .iter()
        .all(|e| ITEM_LINES.contains(&e.line) || e.unresolved.as_deref().is_some_and(in_item));
    if all_items_own {
        Outcome::Unresolved
    } else {
        Outcome::Failed(stderr)
    }
}

struct Located {
    /// For an unresolved-name error, the first name it quotes.
    unresolved: Option<String>,
    /// 1-based; 0 when rustc gave no location.
    line: usize,
}

/// Every error headline with the line of its first `-->` location.
fn errors(stderr: &str) -> Vec<Located> {
    let mut out = Vec::new();
    let mut pending: Option<Option<String>> = None;
    for line in stderr.lines() {
        if line.starts_with("error") && !line.starts_with("error: aborting due to") {
            if let Some(unresolved) = pending.take() {
                out.push(Located {
                    unresolved,
                    line: 0,
                });
            }
            let is_unresolved = UNRESOLVED
                .iter()
                .any(|code| line.starts_with(&format!("error[{code}]")));
            pending = Some(if is_unresolved { quoted(line) } else { None });
        } else if let Some(location) = line.trim_start().strip_prefix("--> ") {
            if let Some(unresolved) = pending.take() {
                let line = location
                    .rsplit(':')
                    .nth(1)
                    .and_then(|l| l.parse().ok())
                    .unwrap_or(0);
                out.push(Located { unresolved, line });
            }
        }
    }
    if let Some(unresolved) = pending {
        out.push(Located {
            unresolved,
            line: 0,
        });
    }
    out
}

/// The text between the first pair of backticks.
fn quoted(line: &str) -> Option<String> {
    let start = line.find('`')? + 1;
    let end = start + line[start..].find('`')?;
    Some(line[start..end].to_string())
}

/// Whether `name` stands in `line` as a whole word.
fn has_word(line: &str, name: &str) -> bool {
    let is_word = |c: char| c.is_alphanumeric() || c == '_';
    line.match_indices(name).any(|(at, _)| {
        let before = line[..at].chars().next_back();
        let after = line[at + name.len()..].chars().next();
        !before.is_some_and(is_word) && !after.is_some_and(is_word)
    })
}
