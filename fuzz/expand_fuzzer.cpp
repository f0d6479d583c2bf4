// Runs both derives on fuzzer input. A first byte below 0x80 makes the whole
// input Rust source text, lexed into tokens; from 0x80 up, the remaining bytes
// drive the item grammar (item_grammar.hpp), which builds a declaration with
// random `korvo` attributes.
//
// Each derive must return tokens the shim can rebuild (every span from the
// input, every text a valid token) that print and lex back to the same tokens.
// An internal failure is a crash unless user input is known to reach it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.hpp"
#include "item_grammar.hpp"
#include "platform/internal_error.hpp"
#include "platform/lexer.hpp"
#include "platform/wire.hpp"
#include "src/lib.hpp"

using namespace korvo::platform;
using korvo::fuzz::fail;
using korvo::fuzz::require;

namespace {

// Internal failures that a declaration can trigger on purpose.
bool reachable_from_input(std::string_view message) {
  return message == "Korvo does not support const generics yet";
}

// Spacing only joins punctuation to punctuation; a derive may keep the joint
// spacing an input token had before something else, which printing loses.
void clear_loose_joints(TokenList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    TokenNode& node = list[i];
    if (node.is_group()) clear_loose_joints(node.children);
    // A lifetime's `'` does not join with what comes before it either.
    bool joins = i + 1 < list.size() && list[i + 1].is_punct() && !list[i + 1].is_punct('\'');
    if (node.is_punct() && !joins) {
      node.spacing = PunctSpacing::Alone;
    }
  }
}

void check_output(const TokenList& out, uint32_t span_count) {
  korvo::fuzz::require_spans_below(out, span_count);
  // Throws InternalError, uncaught here, for anything the shim cannot rebuild.
  (void)encode_tokens(out, span_count);
  std::string printed = to_string(out);
  if (printed.find("\r\n") != std::string::npos) return;  // see lexer_fuzzer.cpp
  auto again = lex(printed);
  require(holds_alternative<TokenList>(again), "derive output does not lex back");
  TokenList expected = out;
  clear_loose_joints(expected);
  clear_loose_joints(get<TokenList>(again));
  require(get<TokenList>(again) == expected, "derive output lexes back to other tokens");
}

void expand(TokenList (*derive)(const TokenList&), const TokenList& input, uint32_t span_count) {
  TokenList out;
  try {
    out = derive(input);
  } catch (const InternalError& e) {
    if (reachable_from_input(e.what())) return;
    fail(std::string("internal failure: ") + e.what());
  }
  check_output(out, span_count);
}

void expand_source(std::string_view source) {
  std::vector<SpanPos> positions;
  LexOptions options;
  options.distinct_spans = true;
  options.positions = &positions;
  auto lexed = lex(source, options);
  if (!holds_alternative<TokenList>(lexed)) return;
  const auto span_count = static_cast<uint32_t>(positions.size() + 1);
  expand(korvo::derive_serialize, get<TokenList>(lexed), span_count);
  expand(korvo::derive_deserialize, get<TokenList>(lexed), span_count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] < 0x80) {
    expand_source(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
  }
  FuzzedDataProvider in(data + 1, size - 1);
  expand_source(korvo::fuzz::ItemGrammar(in).item());
  return 0;
}
