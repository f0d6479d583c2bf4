// Shared by every build script that links the C++ core (`include!`d): the
// derive's, and those of the test and benchmark derives.
//
// Compiles the core with the C++ compiler alone, as crates that bundle C or C++
// do: compiler, flags, archiver and C++ library come from `CXX`, `CXXFLAGS`,
// `AR` and `CXXSTDLIB`, each also in its per-target forms; at most `NUM_JOBS`
// compilers run at once; tool output goes to stderr because cargo parses
// stdout. The sources are compiled as unity batches joined from the pieces of
// `core/unity_batches.txt` (which the CMake build compiles one by one), as
// many as suit the jobs: one per class of code on one core, up to one per
// piece on many.
//
// The core is always optimised: a proc macro built at opt-level 0 would still
// run an -O0 core otherwise. It does not depend on the cargo profile, so every
// build script of one target directory (the derive and the test derives, each
// built for several profiles by `cargo test`) shares one build per toolchain
// next to the profile directories, under a lock file; the first compiles, the
// others find it up to date. Every file is written under a temporary name and
// renamed, so even two builds that ran at once leave whole files.

fn build_korvo_core(core: std::path::PathBuf) {
    korvo_core_build::build(&core);
}

mod korvo_core_build {
    use std::path::{Path, PathBuf};
    use std::process::{Command, Output, Stdio};
    use std::time::{Duration, SystemTime};

    pub fn build(core: &Path) {
        let plan = Plan::read(core);
        let toolchain = Toolchain::from_env();
        watch(core, &plan);

        let out = PathBuf::from(std::env::var_os("OUT_DIR").expect("OUT_DIR not set"));
        // OUT_DIR is <target dir>/<profile>/build/<package>-<hash>/out.
        let shared = out.ancestors().nth(4).unwrap_or(&out).join("korvo-core");
        let dir = shared.join(toolchain.key());
        std::fs::create_dir_all(&dir).unwrap_or_else(|e| {
            panic!(
                "korvo: cannot create the build directory {} ({e})",
                dir.display()
            )
        });
        let mut lock = Lock::acquire(&dir.join("build.lock"));
        let library = compile_and_archive(core, &dir, &plan, &toolchain, &mut lock);
        drop(lock);

        println!("cargo:rustc-link-search=native={}", dir.display());
        println!("cargo:rustc-link-lib=static={}", library);
        // After the static core, so the linker resolves the core's references.
        if let Some(stdlib) = &toolchain.stdlib {
            println!("cargo:rustc-link-lib={stdlib}");
        }
        if toolchain.target_os == "linux" {
            // A missing symbol must fail the link here, not later as rustc's
            // bare "can't find crate".
            println!("cargo:rustc-link-arg=-Wl,-z,defs");
        }
    }

    // ---- The batches --------------------------------------------------------

    /// Every source of the core, in the pieces that `unity_batches.txt`
    /// defines (the CMake build compiles each piece as one unit), and what a
    /// compile costs in CPU seconds: each piece's share and what each batch
    /// of a class pays for being one more (headers, templates and inline
    /// functions compiled again), cold and hot.
    // What the tests of the batches see (e2e/tests/unity_batches.rs) is
    // `pub(super)`.
    pub(super) struct Plan {
        pub(super) pieces: Vec<Piece>,
        overhead: [f64; 2],
        headers: Vec<PathBuf>,
    }

    pub(super) struct Piece {
        cost: f64,
        pub(super) hot: bool,
        pub(super) sources: Vec<String>,
    }

    /// Sources compiled as one translation unit.
    pub(super) struct Batch {
        pub(super) hot: bool,
        pub(super) sources: Vec<String>,
    }

    impl Plan {
        pub(super) fn read(core: &Path) -> Plan {
            let listing = core.join("unity_batches.txt");
            let text = std::fs::read_to_string(&listing).unwrap_or_else(|e| {
                panic!("korvo: the C++ core is not at {} ({e})", core.display())
            });
            let malformed = |line: &str| -> ! {
                panic!("korvo: {}: malformed line `{line}`", listing.display())
            };
            // `overhead hot|cold <seconds>`, or `<seconds> hot|cold <entries>`
            // naming the files and directories (ending in `/`) of a piece.
            let mut files = std::collections::BTreeMap::new();
            let mut dirs = Vec::new();
            let mut pieces = Vec::new();
            let mut overhead = [0.0; 2];
            for line in text.lines() {
                let words: Vec<&str> = line
                    .split('#')
                    .next()
                    .unwrap_or("")
                    .split_whitespace()
                    .collect();
                let seconds = |word: &str| word.parse::<f64>().unwrap_or_else(|_| malformed(line));
                let hot = |class: &str| match class {
                    "hot" => true,
                    "cold" => false,
                    _ => malformed(line),
                };
                match words[..] {
                    [] => continue,
                    ["overhead", class, value] => overhead[hot(class) as usize] = seconds(value),
                    [cost, class, ref entries @ ..] if !entries.is_empty() => {
                        let hot = hot(class);
                        for &entry in entries {
                            let known = if entry.ends_with('/') {
                                let known = dirs.iter().any(|(d, _)| d == entry);
                                dirs.push((entry.to_string(), pieces.len()));
                                known
                            } else {
                                files.insert(entry.to_string(), pieces.len()).is_some()
                            };
                            assert!(!known, "korvo: {} names `{entry}` twice", listing.display());
                        }
                        pieces.push(Piece {
                            cost: seconds(cost),
                            hot,
                            sources: Vec::new(),
                        });
                    }
                    _ => malformed(line),
                }
            }

            let mut sources = Vec::new();
            let mut headers = Vec::new();
            for top in ["platform", "src"] {
                walk(core, top, &mut sources, &mut headers);
            }
            sources.sort();
            for source in sources {
                let piece = files.get(&source).copied().or_else(|| {
                    dirs.iter()
                        .filter(|(dir, _)| source.starts_with(dir.as_str()))
                        .max_by_key(|(dir, _)| dir.len())
                        .map(|&(_, piece)| piece)
                });
                match piece {
                    Some(piece) => pieces[piece].sources.push(source),
                    None => panic!(
                        "korvo: {source} is in no batch of {}: name it or its directory there",
                        listing.display()
                    ),
                }
            }
            pieces.retain(|piece| !piece.sources.is_empty());
            Plan {
                pieces,
                overhead,
                headers,
            }
        }

        /// Neighbouring pieces of one class joined into the batches that
        /// `jobs` compilers finish soonest, costliest first: one compiler
        /// takes the fewest batches, eight take more, each paying for its
        /// headers again. Of layouts that finish as soon, the one of fewest
        /// batches, which costs the least CPU.
        pub(super) fn batches(&self, jobs: usize) -> Vec<Batch> {
            let n = self.pieces.len();
            let cost = |from: usize, to: usize| {
                let run = &self.pieces[from..to];
                if run.iter().any(|p| p.hot != run[0].hot) {
                    f64::INFINITY
                } else {
                    self.overhead[run[0].hot as usize] + run.iter().map(|p| p.cost).sum::<f64>()
                }
            };
            // least[k][i]: the least costliest batch when the first i pieces
            // form k batches; cut[k][i]: where the last of them starts.
            let mut least = vec![vec![f64::INFINITY; n + 1]; n + 1];
            let mut cut = vec![vec![0; n + 1]; n + 1];
            least[0][0] = 0.0;
            for k in 1..=n {
                for i in k..=n {
                    for j in k - 1..i {
                        let worst = least[k - 1][j].max(cost(j, i));
                        if worst < least[k][i] {
                            least[k][i] = worst;
                            cut[k][i] = j;
                        }
                    }
                }
            }
            let mut best: Option<(f64, Vec<(usize, usize)>)> = None;
            for k in 1..=n {
                if least[k][n].is_infinite() {
                    continue;
                }
                let mut runs = Vec::new();
                let mut end = n;
                for count in (1..=k).rev() {
                    runs.push((cut[count][end], end));
                    end = cut[count][end];
                }
                // Costliest first (a selection: there are a few), each dealt
                // to the compiler that is free first.
                for i in 0..k {
                    for j in i + 1..k {
                        if cost(runs[j].0, runs[j].1) > cost(runs[i].0, runs[i].1) {
                            runs.swap(i, j);
                        }
                    }
                }
                let mut loads = vec![0.0f64; jobs.clamp(1, k)];
                for &(from, to) in &runs {
                    let mut free = 0;
                    for (i, load) in loads.iter().enumerate() {
                        if *load < loads[free] {
                            free = i;
                        }
                    }
                    loads[free] += cost(from, to);
                }
                let end = loads.iter().fold(0.0f64, |a, &b| a.max(b));
                if best.as_ref().map_or(true, |(least, _)| end < *least) {
                    best = Some((end, runs));
                }
            }
            let runs = best.map(|(_, runs)| runs).unwrap_or_default();
            runs.into_iter()
                .map(|(from, to)| Batch {
                    hot: self.pieces[from].hot,
                    sources: self.pieces[from..to]
                        .iter()
                        .flat_map(|p| p.sources.iter().cloned())
                        .collect(),
                })
                .collect()
        }
    }

    /// Collects the `.cpp` files under `core/rel` as `/`-separated relative
    /// paths, and every other file as a path to watch.
    fn walk(core: &Path, rel: &str, sources: &mut Vec<String>, others: &mut Vec<PathBuf>) {
        let dir = core.join(rel);
        let entries = std::fs::read_dir(&dir)
            .unwrap_or_else(|e| panic!("korvo: cannot list {} ({e})", dir.display()));
        for entry in entries {
            let entry =
                entry.unwrap_or_else(|e| panic!("korvo: cannot list {} ({e})", dir.display()));
            let name = entry.file_name().to_string_lossy().into_owned();
            let child = format!("{rel}/{name}");
            let kind = entry
                .file_type()
                .unwrap_or_else(|e| panic!("korvo: {child}: {e}"));
            if kind.is_dir() {
                walk(core, &child, sources, others);
            } else if name.ends_with(".cpp") {
                sources.push(child);
            } else {
                others.push(entry.path());
            }
        }
    }

    fn watch(core: &Path, plan: &Plan) {
        // The directories catch added files; the files catch edits.
        for path in [
            core.join("platform"),
            core.join("src"),
            core.join("unity_batches.txt"),
        ] {
            println!("cargo:rerun-if-changed={}", path.display());
        }
        for source in plan.pieces.iter().flat_map(|p| &p.sources) {
            println!("cargo:rerun-if-changed={}", core.join(source).display());
        }
        for header in &plan.headers {
            println!("cargo:rerun-if-changed={}", header.display());
        }
        println!("cargo:rerun-if-changed=build.rs");
        let support = core.join("..").join("build_support.rs");
        println!("cargo:rerun-if-changed={}", support.display());
    }

    // ---- The toolchain ------------------------------------------------------

    struct Toolchain {
        /// The compiler and the arguments that came with it in `CXX`.
        cxx: Vec<String>,
        msvc_style: bool,
        flags: Vec<String>,
        /// The optimisation of hot and of cold batches.
        hot: Vec<String>,
        cold: Vec<String>,
        /// CXXFLAGS, last: they can override ours.
        user_flags: Vec<String>,
        ar: Vec<String>,
        stdlib: Option<String>,
        target_os: String,
    }

    impl Toolchain {
        fn from_env() -> Toolchain {
            let target = cargo_var("TARGET").expect("TARGET not set");
            let host = cargo_var("HOST").unwrap_or_else(|| target.clone());
            let lookup = |name: &str| target_var(name, &target, &host);
            let target_os = cargo_var("CARGO_CFG_TARGET_OS").unwrap_or_default();
            let target_env = cargo_var("CARGO_CFG_TARGET_ENV").unwrap_or_default();
            let msvc = target_env == "msvc";

            let cxx = match lookup("CXX") {
                Some(cxx) => words(&cxx),
                None if msvc => vec!["cl.exe".to_string()],
                None if matches!(target_os.as_str(), "macos" | "ios") => {
                    vec!["clang++".to_string()]
                }
                None => vec!["c++".to_string()],
            };
            let program = Path::new(&cxx[0]);
            let stem = program
                .file_stem()
                .map(|s| s.to_string_lossy().to_lowercase());
            let msvc_style = matches!(stem.as_deref(), Some("cl" | "clang-cl"));

            // Optimised at every opt-level. Opt-levels 0 and 1 take -O1 for
            // the hot code, which runs for every token: it compiles in half
            // the time of -O2. The cold code (parser, model, generators) runs
            // a few times per derive and takes -Og, which compiles in two
            // thirds of the time of -O1; the core's share of a crate's
            // expansion time makes either cost under 3% there. 2 and 3 ask
            // for -O2 and -O3, `s` and `z` for size. Debug info is left to
            // CXXFLAGS: it would make the core twenty times larger and twice
            // as slow to build in debug profiles.
            let opt = cargo_var("OPT_LEVEL").or_else(|| {
                cargo_var("PROFILE").map(|p| if p == "release" { "3" } else { "0" }.to_string())
            });
            let crt_static = cargo_var("CARGO_CFG_TARGET_FEATURE")
                .is_some_and(|f| f.split(',').any(|feature| feature == "crt-static"));

            let mut flags: Vec<String> = Vec::new();
            let mut add = |list: &[&str]| flags.extend(list.iter().map(|f| f.to_string()));
            if msvc_style {
                add(&["/nologo", "/std:c++20", "/EHsc", "/utf-8"]);
                add(&[if crt_static { "/MT" } else { "/MD" }]);
            } else {
                add(&[
                    "-std=c++20",
                    "-fvisibility=hidden",
                    "-fvisibility-inlines-hidden",
                ]);
                add(&["-ffunction-sections", "-fdata-sections"]);
                if target_os != "windows" {
                    add(&["-fPIC"]);
                }
            }
            let gcc = !msvc_style && is_gcc(&cxx);
            if gcc {
                // Collects garbage less often: a tenth less time, for a heap
                // that may grow to 512 MB before the first collection.
                flags.push("--param=ggc-min-heapsize=524288".to_string());
            }
            let (hot, cold): (&[&str], &[&str]) = match (msvc_style, opt.as_deref()) {
                (true, Some("s" | "z")) => (&["/O1"], &["/O1"]),
                (true, _) => (&["/O2"], &["/O2"]),
                (false, Some("3")) => (&["-O3"], &["-O3"]),
                (false, Some("2")) => (&["-O2"], &["-O2"]),
                (false, Some("s" | "z")) => (&["-Os"], &["-Os"]),
                // Inlining what is called once costs GCC no compile time and
                // wins back a third of the speed that -Og loses.
                (false, _) if gcc => (&["-O1"], &["-Og", "-finline-functions-called-once"]),
                (false, _) => (&["-O1"], &["-Og"]),
            };
            let strings = |list: &[&str]| list.iter().map(|f| f.to_string()).collect();
            let user_flags = lookup("CXXFLAGS").map(|f| words(&f)).unwrap_or_default();

            let ar = match lookup("AR") {
                Some(ar) => words(&ar),
                None if msvc_style => vec!["lib.exe".to_string()],
                None => vec!["ar".to_string()],
            };
            let stdlib = match lookup("CXXSTDLIB") {
                Some(lib) => Some(lib).filter(|lib| !lib.is_empty()),
                None if msvc => None,
                None if matches!(
                    target_os.as_str(),
                    "macos" | "ios" | "freebsd" | "openbsd" | "netbsd" | "dragonfly"
                ) =>
                {
                    Some("c++".to_string())
                }
                None => Some("stdc++".to_string()),
            };
            Toolchain {
                cxx,
                msvc_style,
                flags,
                hot: strings(hot),
                cold: strings(cold),
                user_flags,
                ar,
                stdlib,
                target_os,
            }
        }

        /// Names the build directory of this toolchain: builds with other
        /// compilers or flags keep their own.
        fn key(&self) -> String {
            let mut hash: u64 = 0xcbf2_9ce4_8422_2325; // FNV-1a
            let words = self
                .cxx
                .iter()
                .chain(&self.flags)
                .chain(&self.hot)
                .chain(&self.cold)
                .chain(&self.user_flags);
            for word in words.chain(&self.ar) {
                for byte in word.bytes().chain([0]) {
                    hash = (hash ^ u64::from(byte)).wrapping_mul(0x0100_0000_01b3);
                }
            }
            format!("{hash:016x}")
        }

        fn object_name(&self, batch: usize) -> String {
            format!(
                "batch{batch:02}.{}",
                if self.msvc_style { "obj" } else { "o" }
            )
        }

        fn opt(&self, hot: bool) -> &[String] {
            if hot {
                &self.hot
            } else {
                &self.cold
            }
        }

        fn compile(&self, core: &Path, hot: bool, source: &Path, object: &Path) -> Command {
            let mut cmd = Command::new(&self.cxx[0]);
            cmd.args(&self.cxx[1..]).args(&self.flags);
            cmd.args(self.opt(hot)).args(&self.user_flags);
            if self.msvc_style {
                cmd.arg(format!("/I{}", core.display()))
                    .arg("/c")
                    .arg(source)
                    .arg(format!("/Fo{}", object.display()));
            } else {
                cmd.arg("-I")
                    .arg(core)
                    .arg("-c")
                    .arg(source)
                    .arg("-o")
                    .arg(object);
            }
            cmd
        }

        fn archive(&self, library: &Path, objects: &[PathBuf]) -> Command {
            let mut cmd = Command::new(&self.ar[0]);
            cmd.args(&self.ar[1..]);
            if self.msvc_style {
                cmd.arg("/NOLOGO")
                    .arg(format!("/OUT:{}", library.display()));
            } else {
                cmd.arg("crs").arg(library);
            }
            cmd.args(objects);
            cmd
        }
    }

    /// The first of `NAME_<target>`, `NAME_<target_with_underscores>`,
    /// `HOST_NAME` or `TARGET_NAME`, and `NAME` that is set.
    fn target_var(name: &str, target: &str, host: &str) -> Option<String> {
        let kind = if target == host { "HOST" } else { "TARGET" };
        let names = [
            format!("{name}_{target}"),
            format!("{name}_{}", target.replace('-', "_")),
            format!("{kind}_{name}"),
            name.to_string(),
        ];
        // Every name is watched, so setting a more specific one reruns us.
        names
            .iter()
            .map(|n| var(n))
            .fold(None, |found, value| found.or(value))
    }

    /// A variable the user sets: watched.
    fn var(name: &str) -> Option<String> {
        println!("cargo:rerun-if-env-changed={name}");
        cargo_var(name)
    }

    /// A variable cargo sets for build scripts.
    fn cargo_var(name: &str) -> Option<String> {
        std::env::var(name)
            .ok()
            .filter(|value| !value.trim().is_empty())
    }

    /// True when `cxx` says it is GCC, whose options clang does not take.
    fn is_gcc(cxx: &[String]) -> bool {
        let output = Command::new(&cxx[0])
            .args(&cxx[1..])
            .arg("--version")
            .stdin(Stdio::null())
            .stderr(Stdio::null())
            .output();
        output.is_ok_and(|o| {
            let text = String::from_utf8_lossy(&o.stdout);
            o.status.success()
                && text.contains("Free Software Foundation")
                && !text.contains("clang")
        })
    }

    fn words(text: &str) -> Vec<String> {
        text.split_whitespace().map(str::to_string).collect()
    }

    // ---- Compiling ----------------------------------------------------------

    /// Compiles the batches whose object is missing or older than its inputs,
    /// in parallel, costliest first, and archives the objects when any
    /// changed. Returns the library's name.
    fn compile_and_archive(
        core: &Path,
        dir: &Path,
        plan: &Plan,
        tc: &Toolchain,
        lock: &mut Lock,
    ) -> String {
        let jobs = cargo_var("NUM_JOBS")
            .and_then(|n| n.parse::<usize>().ok())
            .unwrap_or_else(|| std::thread::available_parallelism().map_or(1, |n| n.get()))
            .max(1);
        let newest_header = plan.headers.iter().filter_map(|h| modified(h)).max();
        let (library, file) = if tc.msvc_style {
            ("korvo_core", "korvo_core.lib")
        } else {
            ("korvo_core", "libkorvo_core.a")
        };
        let library_path = dir.join(file);
        let listing = dir.join("archive.list");
        // The archive's listing names its objects, then every source with its
        // class. An archive newer than all sources and headers whose sources
        // and classes are these is up to date whatever batches it was built
        // from: a build with other jobs does not compile the core again.
        let mut contents = String::new();
        for piece in &plan.pieces {
            for source in &piece.sources {
                let class = if piece.hot { "hot" } else { "cold" };
                contents.push_str(&format!("{class} {source}\n"));
            }
        }
        let built = modified(&library_path);
        let listed = std::fs::read_to_string(&listing).unwrap_or_default();
        let sources = plan.pieces.iter().flat_map(|p| &p.sources);
        let newest = sources.filter_map(|s| modified(&core.join(s))).max();
        if built.is_some_and(|built| newest.max(newest_header).is_some_and(|t| t <= built))
            && listed.split_once("\n\n").map(|(_, c)| c) == Some(contents.as_str())
        {
            return library.to_string();
        }

        let batches = plan.batches(jobs);
        let mut stale = Vec::new();
        let mut objects = Vec::new();
        for (index, batch) in batches.iter().enumerate() {
            let unity = dir.join(format!("batch{index:02}.cpp"));
            // The options are named in the text, so a batch compiled with
            // others is compiled again.
            let mut text = format!("// {}\n", tc.opt(batch.hot).join(" "));
            for source in &batch.sources {
                text.push_str(&format!("#include \"{source}\"\n"));
            }
            if std::fs::read_to_string(&unity).ok().as_deref() != Some(text.as_str()) {
                write_whole(&unity, text.as_bytes());
            }
            let object = dir.join(tc.object_name(index));
            let mut inputs: Vec<Option<SystemTime>> = batch
                .sources
                .iter()
                .map(|s| modified(&core.join(s)))
                .collect();
            inputs.push(modified(&unity));
            inputs.extend(newest_header.map(Some));
            let up_to_date = modified(&object).is_some_and(|built| {
                inputs
                    .iter()
                    .all(|input| input.is_some_and(|input| input <= built))
            });
            if !up_to_date {
                stale.push((index, batch.hot, unity, object.clone()));
            }
            objects.push(object);
        }

        // Up to `jobs` compilers at once, polled (std waits for one child,
        // not for the first of several), which keeps the lock fresh. Each
        // writes to a log that is copied to stderr in one piece when it ends,
        // so the output of parallel compiles does not interleave.
        let mut running = Vec::new();
        let mut failures = Vec::new();
        let mut next = 0;
        while next < stale.len() || !running.is_empty() {
            if running.len() < jobs && next < stale.len() {
                let (index, hot, unity, object) = &stale[next];
                next += 1;
                let log = temporary_name(&object.with_extension("log"));
                let temporary = temporary_name(object);
                match spawn(tc.compile(core, *hot, unity, &temporary), &log) {
                    Ok(child) => running.push((*index, child, log, temporary, object)),
                    Err(e) => failures.push((*index, Err(e))),
                }
                continue;
            }
            lock.refresh();
            let mut ended = None;
            for (i, (_, child, ..)) in running.iter_mut().enumerate() {
                match child.try_wait() {
                    Ok(Some(status)) => ended = Some((i, Ok(status))),
                    Ok(None) => continue,
                    Err(e) => ended = Some((i, Err(e))),
                }
                break;
            }
            let Some((i, status)) = ended else {
                std::thread::sleep(Duration::from_millis(5));
                continue;
            };
            let (index, _, log, temporary, object) = running.swap_remove(i);
            copy_log(&log);
            match status {
                Ok(status) if status.success() => rename(&temporary, object),
                status => {
                    let _ = std::fs::remove_file(&temporary);
                    failures.push((index, status));
                }
            }
        }
        let first = failures.into_iter().min_by_key(|(index, _)| *index);
        if let Some((index, result)) = first {
            let files = batches[index].sources.join(", ");
            match result {
                Err(e) => panic!(
                    "korvo: cannot run the C++ compiler `{}` ({e}); install a C++20 compiler \
                     (g++ or clang++) or name yours in CXX",
                    tc.cxx[0]
                ),
                Ok(status) => panic!(
                    "korvo: the C++ compiler `{}` failed ({status}) on {files}; its output is above",
                    tc.cxx[0]
                ),
            }
        }

        // Hot objects first: a linker keeps the first copy it meets of an
        // inline function that both classes emit, and the hot code calls it.
        let (hot, cold): (Vec<_>, Vec<_>) = objects
            .into_iter()
            .zip(&batches)
            .partition(|(_, batch)| batch.hot);
        let objects: Vec<PathBuf> = hot.into_iter().chain(cold).map(|(o, _)| o).collect();
        let mut members: String = objects
            .iter()
            .map(|o| format!("{}\n", o.display()))
            .collect();
        members.push('\n');
        members.push_str(&contents);
        let unchanged = stale.is_empty() && built.is_some() && listed == members;
        if !unchanged {
            // A fresh archive, renamed into place: `ar` would otherwise add to
            // the old one, and another crate may be linking it right now.
            let temporary = temporary_name(&library_path);
            let _ = std::fs::remove_file(&temporary);
            match run(tc.archive(&temporary, &objects)) {
                Ok(output) if output.status.success() => rename(&temporary, &library_path),
                Ok(output) => panic!(
                    "korvo: the archiver `{}` failed ({})",
                    tc.ar[0], output.status
                ),
                Err(e) => panic!(
                    "korvo: cannot run the archiver `{}` ({e}); set AR",
                    tc.ar[0]
                ),
            }
            write_whole(&listing, members.as_bytes());
        }
        library.to_string()
    }

    /// Starts a tool whose output goes to `log`, named first.
    fn spawn(mut cmd: Command, log: &Path) -> std::io::Result<std::process::Child> {
        use std::io::Write;
        let mut file = std::fs::File::create(log)?;
        let _ = writeln!(file, "running: {cmd:?}");
        cmd.stdin(Stdio::null())
            .stdout(file.try_clone()?)
            .stderr(file)
            .spawn()
    }

    /// Copies a tool's log to stderr in one piece and removes it.
    fn copy_log(log: &Path) {
        use std::io::Write;
        let text = std::fs::read(log).unwrap_or_default();
        let _ = std::io::stderr().lock().write_all(&text);
        let _ = std::fs::remove_file(log);
    }

    /// Runs a tool and copies what it printed to stderr in one piece.
    fn run(mut cmd: Command) -> std::io::Result<Output> {
        use std::io::Write;
        let output = cmd.stdin(Stdio::null()).output()?;
        let mut err = std::io::stderr().lock();
        let _ = writeln!(err, "running: {cmd:?}");
        let _ = err.write_all(&output.stdout);
        let _ = err.write_all(&output.stderr);
        Ok(output)
    }

    fn modified(path: &Path) -> Option<SystemTime> {
        std::fs::metadata(path).and_then(|m| m.modified()).ok()
    }

    fn temporary_name(path: &Path) -> PathBuf {
        let mut name = path.as_os_str().to_owned();
        name.push(format!(".{}.tmp", std::process::id()));
        PathBuf::from(name)
    }

    fn write_whole(path: &Path, bytes: &[u8]) {
        let temporary = temporary_name(path);
        std::fs::write(&temporary, bytes)
            .unwrap_or_else(|e| panic!("korvo: cannot write {} ({e})", temporary.display()));
        rename(&temporary, path);
    }

    fn rename(from: &Path, to: &Path) {
        std::fs::rename(from, to)
            .unwrap_or_else(|e| panic!("korvo: cannot write {} ({e})", to.display()));
    }

    // ---- The lock -----------------------------------------------------------

    /// Held while one build script builds; the others wait. The holder
    /// refreshes the file's time every second while it compiles, so a lock
    /// left behind by a killed build is recognised as stale and taken over.
    struct Lock {
        path: PathBuf,
        file: std::fs::File,
        beat: std::time::Instant,
        len: u64,
    }

    const STALE_AFTER: Duration = Duration::from_secs(10);

    impl Lock {
        fn acquire(path: &Path) -> Lock {
            use std::io::ErrorKind;
            let file = loop {
                match std::fs::OpenOptions::new()
                    .write(true)
                    .create_new(true)
                    .open(path)
                {
                    Ok(file) => break file,
                    Err(e) if e.kind() == ErrorKind::AlreadyExists => {
                        let age =
                            modified(path).and_then(|t| SystemTime::now().duration_since(t).ok());
                        if age.is_some_and(|age| age > STALE_AFTER) {
                            let _ = std::fs::remove_file(path);
                        } else {
                            std::thread::sleep(Duration::from_millis(50));
                        }
                    }
                    Err(e) => panic!("korvo: cannot create the lock {} ({e})", path.display()),
                }
            };
            Lock {
                path: path.to_path_buf(),
                file,
                beat: std::time::Instant::now(),
                len: 0,
            }
        }

        /// Called often while the lock is held.
        fn refresh(&mut self) {
            if self.beat.elapsed() >= Duration::from_secs(1) {
                // A change of length updates the modification time.
                self.len ^= 1;
                let _ = self.file.set_len(self.len);
                self.beat = std::time::Instant::now();
            }
        }
    }

    impl Drop for Lock {
        fn drop(&mut self) {
            let _ = std::fs::remove_file(&self.path);
        }
    }
}
