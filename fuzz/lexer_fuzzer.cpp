// Lexes arbitrary bytes: every input must give tokens or a located error, with
// no out-of-bounds access, and a successful lex must survive printing and
// lexing again with the same tokens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "platform/lexer.hpp"

using namespace korvo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::vector<SpanPos> positions;
  LexOptions options;
  options.distinct_spans = true;
  options.positions = &positions;
  auto result = lex(source, options);
  if (auto* error = std::get_if<LexError>(&result)) {
    if (error->offset > size) std::abort();
    return 0;
  }
  for (const SpanPos& pos : positions) {
    if (pos.offset + pos.length > size) std::abort();
  }
  const TokenList& tokens = std::get<TokenList>(result);
  auto again = lex(to_string(tokens));
  if (!std::holds_alternative<TokenList>(again) || !(std::get<TokenList>(again) == tokens)) {
    std::abort();
  }
  return 0;
}
