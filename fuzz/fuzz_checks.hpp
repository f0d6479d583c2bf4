// Invariants every fuzz target checks on what the library returns. A broken
// invariant aborts, which libFuzzer reports as a crash with the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/syntax_error.hpp"
#include "platform/token.hpp"

namespace korvo::fuzz {

[[noreturn]] inline void fail(std::string_view what) {
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void require(bool condition, std::string_view what) {
  if (!condition) fail(what);
}

// Every span of `list` is below `span_count` (index 0, the call site, included).
inline void require_spans_below(const platform::TokenList& list, uint32_t span_count) {
  for (const platform::TokenNode& node : list) {
    require(node.span.index < span_count, "token span out of range");
    if (node.is_group()) {
      require(node.span_open.index < span_count && node.span_close.index < span_count,
              "group delimiter span out of range");
      require_spans_below(node.children, span_count);
    }
  }
}

// A located error has at least one message, none empty, all located in range.
inline void require_located(const platform::SyntaxError& error, uint32_t span_count) {
  require(!error.messages().empty(), "error without a message");
  for (const auto& m : error.messages()) {
    require(!m.message.empty(), "empty error message");
    require(m.start.index < span_count && m.end.index < span_count, "error span out of range");
  }
}

template <class T>
void require_sane(const platform::Result<T>& result, uint32_t span_count) {
  if (!result.ok()) require_located(result.error(), span_count);
}

}  // namespace korvo::fuzz
