// Helpers for expansion tests: items and expected code written as Rust text,
// compared token by token.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/lexer.hpp"
#include "platform/syntax.hpp"
#include "platform/token.hpp"

namespace korvo::testing {

// Tokens of `text`, every one at the call-site span.
platform::TokenList rust(std::string_view text);

// Tokens of `text` with distinct spans counting up from 1, so tests can check
// where an output token came from.
struct SpannedSource {
  platform::TokenList tokens;
  std::vector<platform::SpanPos> positions;  // entry i is span i + 1

  // The span of the `nth` token (0-based, depth-first) whose text is `text`.
  platform::SourceSpan span_of(std::string_view text, size_t nth = 0) const;
};
SpannedSource spanned(std::string_view text);

// `text` parsed as one item, tokens spanned as by `spanned`.
platform::ItemSyntax parse_item_text(std::string_view text);

// Same tokens, texts and spacing as `expected` (spans not compared); on a
// mismatch the message shows both and the first differing token.
::testing::AssertionResult same_tokens(const platform::TokenList& actual,
                                       std::string_view expected);
// As same_tokens, but punct spacing is not compared: for tokens read from a
// string literal, which keep the compiler's spacing.
::testing::AssertionResult same_tokens_any_spacing(const platform::TokenList& actual,
                                                   std::string_view expected);

// Tokens [from, to) of `list`; `to` counts back from the end when negative.
platform::TokenList slice(const platform::TokenList& list, size_t from, long to);

// The `nth` token (0-based, depth-first) with text `text` in `list`; fails the
// test when missing.
const platform::TokenNode& find_token(const platform::TokenList& list, std::string_view text,
                                      size_t nth = 0);

}  // namespace korvo::testing
