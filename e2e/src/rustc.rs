//! The workspace's crates as the tests' own cargo build made them, and rustc
//! commands that compile a test file against them.

use std::path::{Path, PathBuf};
use std::process::Command;

/// Crates a test file can name, and the file cargo built for each.
const CRATES: [(&str, &str); 4] = [
    ("korvo", "rlib"),
    ("korvo_derive", "so"),
    ("korvo_testfmt", "rlib"),
    ("korvo_echo", "so"),
];

/// The workspace's built crates, as cargo reports them.
pub struct Artifacts {
    /// The target directory.
    pub target: PathBuf,
    deps: PathBuf,
    externs: Vec<(String, PathBuf)>,
}

impl Artifacts {
    /// Builds the crates test files may name with the same target directory and
    /// profile as the running test (normally a no-op: they are fresh), and
    /// collects their file names.
    pub fn build() -> Artifacts {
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
            "building the crates for the test files failed:\n{}",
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

    /// A rustc command that checks a library crate named `crate_name`
    /// against the built crates, writing its metadata to `out_dir`; the
    /// caller adds the source file.
    pub fn rustc(&self, crate_name: &str, out_dir: &Path) -> Command {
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
            .arg(crate_name)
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
