// Replays the inputs that once broke a fuzz target (tests/regressions/<target>/)
// through the checks of that target: lexer inputs must lex, or fail at an
// offset inside them, and print back to the same tokens; expansion inputs are
// Rust items that both derives must expand into rebuildable tokens without an
// internal failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/lexer.hpp"
#include "platform/wire.hpp"
#include "src/lib.hpp"

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;

fs::path regressions_dir(const char* target) {
  return fs::path(__FILE__).parent_path() / "regressions" / target;
}

// Every input of one target, in name order so failures read the same each run.
std::vector<fs::path> inputs(const char* target) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(regressions_dir(target))) {
    if (entry.is_regular_file()) paths.push_back(entry.path());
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

TEST(Regressions, LexerInputs) {
  for (const fs::path& path : inputs("lexer")) {
    SCOPED_TRACE(path.filename().string());
    std::string source = read_file(path);
    auto result = lex(source);
    if (auto* error = get_if<LexError>(&result)) {
      EXPECT_LE(error->offset, source.size());
      continue;
    }
    std::string printed = to_string(get<TokenList>(result));
    // A CR LF that survives one reading is read again (see lexer_fuzzer.cpp).
    if (printed.find("\r\n") != std::string::npos) continue;
    auto again = lex(printed);
    ASSERT_TRUE(holds_alternative<TokenList>(again));
    EXPECT_EQ(get<TokenList>(again), get<TokenList>(result));
  }
}

TEST(Regressions, ExpansionInputs) {
  for (const fs::path& path : inputs("expand")) {
    SCOPED_TRACE(path.filename().string());
    std::vector<SpanPos> positions;
    LexOptions options;
    options.distinct_spans = true;
    options.positions = &positions;
    TokenList input = lex_or_throw(read_file(path), options);
    const auto span_count = static_cast<uint32_t>(positions.size() + 1);
    for (auto derive : {derive_serialize, derive_deserialize}) {
      TokenList out;
      ASSERT_NO_THROW(out = derive(input));
      EXPECT_FALSE(out.empty());
      EXPECT_NO_THROW((void)encode_tokens(out, span_count));
      EXPECT_TRUE(holds_alternative<TokenList>(lex(to_string(out))));
    }
  }
}

}  // namespace
}  // namespace korvo::platform
