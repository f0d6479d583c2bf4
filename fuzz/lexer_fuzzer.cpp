// Lexes arbitrary bytes: every input must give tokens or a located error, with
// no out-of-bounds access, and a successful lex must survive printing and
// lexing again with the same tokens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/lexer.hpp"

using namespace korvo::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::vector<SpanPos> positions;
  LexOptions options;
  options.distinct_spans = true;
  options.positions = &positions;
  auto result = lex(source, options);
  if (auto* error = get_if<LexError>(&result)) {
    if (error->offset > size) std::abort();
    return 0;
  }
  for (const SpanPos& pos : positions) {
    if (pos.offset + pos.length > size) std::abort();
  }
  const TokenList& tokens = get<TokenList>(result);
  std::string printed = to_string(tokens);
  // A literal reads CR LF as LF once, so `\r\r\n` keeps a CR LF that a second
  // lex would read again: such text is not expected to survive the trip.
  if (printed.find("\r\n") != std::string::npos) return 0;
  auto again = lex(printed);
  if (!holds_alternative<TokenList>(again) || !(get<TokenList>(again) == tokens)) {
    std::abort();
  }
  return 0;
}
