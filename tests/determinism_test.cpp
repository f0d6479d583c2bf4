// The same input must give byte-identical output in every compiler process:
// nothing may depend on addresses, hash order or allocation. The test runs
// this binary twice as a child that writes the expansion of every item of the
// expansion seed corpus and of the regression inputs, tokens and spans, and
// compares the two files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/lexer.hpp"
#include "src/lib.hpp"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* k_out_variable = "KORVO_DETERMINISM_OUT";

std::vector<fs::path> corpus() {
  const fs::path root = fs::path(__FILE__).parent_path().parent_path();
  std::vector<fs::path> paths;
  for (const fs::path& dir :
       {root / "fuzz/corpus/expand_fuzzer", root / "tests/regressions/expand"}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".rs") paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Text, spacing and every span of each token.
void dump(std::ostream& out, const TokenList& list) {
  for (const TokenNode& node : list) {
    if (node.is_group()) {
      out << open_char(node.delimiter) << '@' << node.span.index << ',' << node.span_open.index
          << ',' << node.span_close.index << ' ';
      dump(out, node.children);
      out << close_char(node.delimiter) << ' ';
      continue;
    }
    out << node.text << (node.spacing == PunctSpacing::Joint ? "~" : "") << '@' << node.span.index
        << ' ';
  }
}

// An item the derive refuses by failing (const generics with a bare
// `default`) must fail the same way every time too.
void dump_expansion(std::ostream& out, TokenList (*derive)(const TokenList&),
                    const TokenList& input) {
  try {
    dump(out, derive(input));
  } catch (const InternalError& e) {
    out << "failed: " << e.what();
  }
  out << '\n';
}

// The child: runs only when the parent names an output file.
TEST(DeterminismChild, WriteExpansions) {
  const char* out_path = std::getenv(k_out_variable);
  if (out_path == nullptr) GTEST_SKIP() << "run by Determinism.ExpansionIsIdenticalAcrossProcesses";
  // Allocation sizes that differ per process move later allocations around.
  auto perturb = std::make_unique<char[]>(static_cast<size_t>(getpid() % 4096) + 1);
  std::ofstream out(out_path, std::ios::binary);
  for (const fs::path& path : corpus()) {
    LexOptions options;
    options.distinct_spans = true;
    TokenList input = lex_or_throw(read_file(path), options);
    out << "== " << path.filename().string() << '\n';
    dump_expansion(out, derive_serialize, input);
    dump_expansion(out, derive_deserialize, input);
  }
}

fs::path self_path() {
  return fs::read_symlink("/proc/self/exe");
}

TEST(Determinism, ExpansionIsIdenticalAcrossProcesses) {
  const fs::path dir =
      fs::temp_directory_path() / ("korvo-determinism-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string outputs[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path file = dir / ("run" + std::to_string(run));
    const std::string command = std::string(k_out_variable) + "='" + file.string() + "' '" +
                                self_path().string() +
                                "' --gtest_filter=DeterminismChild.* >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    outputs[run] = read_file(file);
  }
  fs::remove_all(dir);
  EXPECT_GT(outputs[0].size(), corpus().size() * 100);
  EXPECT_TRUE(outputs[0] == outputs[1]) << "the two runs expanded the corpus differently";
}

}  // namespace
}  // namespace korvo::platform
