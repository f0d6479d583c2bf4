/*
 * Checks two helpers for token and type trees: one strips invisible groups from around a parsed
 * type, the other gives a whole token tree a single span. Both tests build their input from Rust
 * text and compare the result as tokens, so the structure is checked along with the property of
 * interest.
 */
#include <gtest/gtest.h>

#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "platform/syntax.hpp"
#include "src/internals/mod.hpp"
#include "src/internals/respan.hpp"
#include "support/expansion.hpp"

namespace {

using korvo::platform::GroupDelimiter;
using korvo::platform::make_group;
using korvo::platform::SourceSpan;
using korvo::platform::TokenList;
using korvo::platform::TokenNode;
using korvo::testing::rust;
using korvo::testing::same_tokens;

TEST(Ungroup, LooksThroughEveryInvisibleGroup) {
  // Two nested None groups show that ungroup keeps going until it meets a real type, instead of
  // peeling one layer.
  TokenList twice{make_group(GroupDelimiter::None,
                             TokenList{make_group(GroupDelimiter::None, rust("Vec<T>"))})};
  auto ty = korvo::platform::parse_type(twice);
  ASSERT_TRUE(ty.ok()) << ty.error().text();
  const auto& inner = korvo::internals::ungroup(*ty);
  ASSERT_NE(inner.as<korvo::platform::TypePathSyntax>(), nullptr);
  EXPECT_TRUE(same_tokens(korvo::platform::to_tokens(inner), "Vec<T>"));

  auto paren = korvo::platform::parse_type(rust("(Vec<T>)"));
  ASSERT_TRUE(paren.ok());
  // Parentheses are visible syntax, so ungroup stops at once. Comparing addresses proves it
  // returns a reference to its argument and not a copy.
  EXPECT_EQ(&korvo::internals::ungroup(*paren), &*paren);
}

// A group carries three spans of its own (whole, opening and closing), so all three are compared
// before descending into its children.
void expect_all_spans(const TokenList& list, SourceSpan span) {
  for (const TokenNode& node : list) {
    EXPECT_EQ(node.span, span) << node.text;
    if (node.is_group()) {
      EXPECT_EQ(node.span_open, span);
      EXPECT_EQ(node.span_close, span);
      expect_all_spans(node.children, span);
    }
  }
}

TEST(Respan, GivesEveryTokenAtEveryDepthOneSpan) {
  auto source = korvo::testing::spanned("a::b<(c, [d])> { e }");
  TokenList out = korvo::internals::respan::respan(source.tokens, SourceSpan{42});
  EXPECT_TRUE(same_tokens(out, "a::b<(c, [d])> { e }"));
  expect_all_spans(out, SourceSpan{42});
  ASSERT_TRUE(out.back().is_group(GroupDelimiter::Brace));
  // respan_token takes a single token. Wrapping its result in a list lets the same recursive check
  // cover the brace group and its contents.
  expect_all_spans(
      TokenList{korvo::internals::respan::respan_token(source.tokens.back(), SourceSpan{7})},
      SourceSpan{7});
}

}  // namespace
