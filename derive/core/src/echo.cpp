// Test-only entry points, linked only by the end-to-end test macros: they
// exercise the token transport and located errors without the generators, and
// give the derives' expansions in records alone, to set beside the same
// expansions with text runs.
#include <string>

#include "platform/internal_error.hpp"
#include "platform/syntax_error.hpp"
#include "src/ffi.hpp"
#include "src/lib.hpp"

namespace korvo::echo {
namespace {

using platform::TokenList;
using platform::TokenNode;

platform::TokenList identity(const TokenList& input) {
  return input;
}

// Preorder: a group comes before its children.
const TokenNode* nth_token(const TokenList& list, size_t& n) {
  for (const TokenNode& node : list) {
    if (n == 0) return &node;
    --n;
    if (node.is_group()) {
      if (const TokenNode* found = nth_token(node.children, n)) return found;
    }
  }
  return nullptr;
}

// `N tokens...`: a compile error located at the N-th of `tokens` in preorder.
TokenList error_at(const TokenList& input) {
  platform::internal_assert(!input.empty() && input[0].is_literal(),
                            "error_at: expected a token index first");
  size_t n = 0;
  for (char c : input[0].text) {
    platform::internal_assert(c >= '0' && c <= '9' && n < 100000,
                              "error_at: the index must be a small decimal integer");
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  TokenList rest;
  rest.assign(input.begin() + 1, input.end());
  const TokenNode* target = nth_token(rest, n);
  platform::internal_assert(target != nullptr, "error_at: index past the last token");
  std::string message = "error at `" + platform::to_string(*target) + "`";
  return platform::SyntaxError(target->span, std::move(message)).to_compile_error();
}

}  // namespace
}  // namespace korvo::echo

KORVO_EXPORT uint32_t korvo_echo_tokens(const korvo::platform::WireTokens* in,
                                        KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::echo::identity);
}

KORVO_EXPORT uint32_t korvo_echo_error_at(const korvo::platform::WireTokens* in,
                                          KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::echo::error_at);
}

KORVO_EXPORT uint32_t korvo_echo_serialize_records(const korvo::platform::WireTokens* in,
                                                   KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::derive_serialize, korvo::platform::WireRuns::RecordsOnly);
}

KORVO_EXPORT uint32_t korvo_echo_deserialize_records(const korvo::platform::WireTokens* in,
                                                     KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::derive_deserialize,
                          korvo::platform::WireRuns::RecordsOnly);
}
