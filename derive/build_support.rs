// Shared by every build script that links the C++ core (`include!`d).
//
// Drives CMake and builds only the `korvo_core` library, always optimised: a
// proc macro built at opt-level 0 would still run an -O0 core otherwise. Tool
// output goes to stderr because cargo parses stdout.
//
// The core does not depend on the cargo profile, so every build script of one
// target directory (the derive and the test macros, each built for several
// profiles by `cargo test`) shares one CMake tree next to the profile
// directories, under a file lock; only the first of them compiles anything.

fn build_korvo_core(root: std::path::PathBuf) {
    use std::process::{Command, Stdio};

    let root = root.canonicalize().expect("korvo: source root not found");
    for watched in ["derive/core", "CMakeLists.txt"] {
        println!("cargo:rerun-if-changed={}", root.join(watched).display());
    }
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed={}", root.join("derive/build_support.rs").display());
    for var in ["CXX", "CXXFLAGS"] {
        println!("cargo:rerun-if-env-changed={var}");
    }

    let out = std::path::PathBuf::from(std::env::var_os("OUT_DIR").expect("OUT_DIR not set"));
    // OUT_DIR is <target>/<profile>/build/<package>-<hash>/out.
    let build = out.ancestors().nth(4).unwrap_or(&out).join("korvo-core");
    std::fs::create_dir_all(&build).expect("korvo: cannot create the CMake build directory");
    let lock = std::fs::File::create(build.join("korvo-build.lock"))
        .expect("korvo: cannot create the build lock");
    lock.lock().expect("korvo: cannot lock the C++ build directory");

    // A CMake cache keeps the compiler of its first configure: start over when
    // the compiler or its flags change.
    let cxx = std::env::var("CXX").unwrap_or_default();
    let cxxflags = std::env::var("CXXFLAGS").unwrap_or_default();
    let stamp = format!("CXX={cxx}\nCXXFLAGS={cxxflags}\n");
    let stamp_path = build.join("korvo-toolchain.stamp");
    if std::fs::read_to_string(&stamp_path).ok().as_deref() != Some(stamp.as_str()) {
        let _ = std::fs::remove_file(build.join("CMakeCache.txt"));
        let _ = std::fs::remove_dir_all(build.join("CMakeFiles"));
    }

    let run = |what: &str, cmd: &mut Command| {
        let status = cmd
            .stdin(Stdio::null())
            .stdout(Stdio::from(std::io::stderr()))
            .status()
            .unwrap_or_else(|e| {
                panic!("korvo: cannot run {what} ({e}); install cmake and a C++20 compiler")
            });
        assert!(status.success(), "korvo: {what} failed ({status}); see the output above");
    };

    let mut configure = Command::new("cmake");
    configure
        .arg("-S")
        .arg(&root)
        .arg("-B")
        .arg(&build)
        .arg("-DCMAKE_BUILD_TYPE=Release")
        .arg("-DCMAKE_POSITION_INDEPENDENT_CODE=ON")
        .arg("-DKORVO_TESTS=OFF")
        .arg("-DKORVO_BENCH=OFF")
        .arg("-DKORVO_FUZZ=OFF")
        .arg("-DKORVO_SANITIZE=OFF");
    if !cxx.is_empty() {
        configure.arg(format!("-DCMAKE_CXX_COMPILER={cxx}"));
    }
    run("the CMake configure step", &mut configure);

    let jobs = std::env::var("NUM_JOBS").unwrap_or_else(|_| {
        std::thread::available_parallelism().map_or(1, |n| n.get()).to_string()
    });
    run(
        "the C++ build",
        Command::new("cmake")
            .arg("--build")
            .arg(&build)
            .args(["--target", "korvo_core", "--parallel", &jobs]),
    );
    std::fs::write(&stamp_path, stamp).expect("korvo: cannot write the toolchain stamp");
    drop(lock);

    println!("cargo:rustc-link-search=native={}", build.display());
    println!("cargo:rustc-link-lib=static=korvo_core");
    println!("cargo:rustc-link-lib=dylib=stdc++");
    // A missing symbol must fail the link here, not later as rustc's bare
    // "can't find crate".
    println!("cargo:rustc-link-arg=-Wl,-z,defs");
}
