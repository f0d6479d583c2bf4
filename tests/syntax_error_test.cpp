// Located errors: spans taken from printed nodes, combination, and the
// compile-error tokens handed back to the compiler.
#include <gtest/gtest.h>

#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "support/syntax_testing.hpp"

namespace korvo::platform {
namespace {

using namespace korvo::platform::syntax_testing;

// The whole type prints several tokens, so its error runs from `Vec` to the closing `>`, while the
// tuple argument is a single group and gives the same span at both ends.
TEST(SyntaxError, SpansComeFromTheFirstAndLastPrintedToken) {
  TokenList tokens = lex_distinct("Vec<(u8, u16)>");
  auto ty = parse_type(tokens);
  ASSERT_TRUE(ty.ok());
  // A group counts as one token: its whole span.
  EXPECT_EQ(first_error(error_spanned(*ty, "m")),
            (Located{"m", span_at(tokens, "Vec"), span_at(tokens, ">")}));
  // The first generic argument, the tuple. Its span is looked up as `()`, because a two-character
  // key finds the span of the whole group, not that of either delimiter.
  const auto& arg = ty->as<TypePathSyntax>()->path.segments[0].arguments.angle()->args[0];
  EXPECT_EQ(first_error(error_spanned(arg, "m")),
            (Located{"m", span_at(tokens, "()"), span_at(tokens, "()")}));
  // One token: that token for both; nothing printed: the call site.
  EXPECT_EQ(first_error(error_spanned(tokens[0], "m")), (Located{"m", 1, 1}));
  EXPECT_EQ(first_error(error_spanned(VisibilitySyntax{}, "m")), (Located{"m", 0, 0}));
}

// `later` already holds two messages when it is combined into `e`, so both must be carried over,
// in order and with their own start and end spans.
TEST(SyntaxError, CombinesInOrderAndReadsAsItsFirstMessage) {
  SyntaxError e(SourceSpan{1}, "first");
  SyntaxError later(SourceSpan{2}, SourceSpan{3}, "second");
  later.combine(SyntaxError(SourceSpan{4}, "third"));
  e.combine(later);
  ASSERT_EQ(e.messages().size(), 3u);
  EXPECT_EQ(e.text(), "first");
  EXPECT_EQ(e.messages()[1].message, "second");
  EXPECT_EQ(e.messages()[1].start.index, 2u);
  EXPECT_EQ(e.messages()[1].end.index, 3u);
  EXPECT_EQ(e.messages()[2].message, "third");
}

// The path, its name and the `!` make seven tokens and the brace group is the eighth, so two
// messages give 16. The seven carry the message's start span and the group its end span, which
// lets the compiler underline the whole range.
TEST(SyntaxError, CompileErrorFormIsEightTokensPerMessage) {
  SyntaxError e(SourceSpan{5}, SourceSpan{6}, "bad \"thing\"");
  e.combine(SyntaxError(SourceSpan{7}, "other"));
  TokenList out = e.to_compile_error();
  ASSERT_EQ(out.size(), 16u);
  EXPECT_EQ(
      to_string(out),
      ":: core :: compile_error ! {\"bad \\\"thing\\\"\"} :: core :: compile_error ! {\"other\"}");
  struct Expected {
    TokenKind kind;
    const char* text;
    PunctSpacing spacing;
  } shape[] = {
      {TokenKind::Punct, ":", PunctSpacing::Joint},
      {TokenKind::Punct, ":", PunctSpacing::Alone},
      {TokenKind::Ident, "core", PunctSpacing::Alone},
      {TokenKind::Punct, ":", PunctSpacing::Joint},
      {TokenKind::Punct, ":", PunctSpacing::Alone},
      {TokenKind::Ident, "compile_error", PunctSpacing::Alone},
      {TokenKind::Punct, "!", PunctSpacing::Alone},
  };
  for (size_t m = 0; m < 2; ++m) {
    // The first message was made with spans 5 and 6, the second with the single span 7, which
    // serves as both start and end.
    uint32_t start = m == 0 ? 5 : 7;
    uint32_t end = m == 0 ? 6 : 7;
    for (size_t i = 0; i < 7; ++i) {
      // Message `m` starts at token 8 * m, so the second one covers tokens 8 to 15 with its group
      // at 15.
      const TokenNode& t = out[m * 8 + i];
      EXPECT_EQ(t.kind, shape[i].kind);
      EXPECT_EQ(t.text, shape[i].text);
      // Only puncts have their spacing compared, so the spacing in the Ident rows of the table
      // plays no part.
      if (t.is_punct()) {
        EXPECT_EQ(t.spacing, shape[i].spacing);
      }
      EXPECT_EQ(t.span.index, start);
    }
    const TokenNode& group = out[m * 8 + 7];
    ASSERT_TRUE(group.is_group(GroupDelimiter::Brace));
    EXPECT_EQ(group.span.index, end);
    EXPECT_EQ(group.span_open.index, end);
    EXPECT_EQ(group.span_close.index, end);
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_TRUE(group.children[0].is_literal());
    EXPECT_EQ(group.children[0].span.index, end);
  }
  // A literal's text is its source form, with the outer quotes and the escapes included.
  EXPECT_EQ(out[7].children[0].text, "\"bad \\\"thing\\\"\"");
}

// What a derive returns for an input with a token after the item.
TEST(SyntaxError, LeftoverTokenBecomesOneInvocation) {
  // The struct itself is complete, so parsing fails at `extra`. The single message has that token
  // as both start and end, which is why the first token and the group are expected at the same
  // span.
  TokenList tokens = lex_distinct("struct S {} extra");
  auto item = parse_item(tokens);
  ASSERT_FALSE(item.ok());
  TokenList out = item.error().to_compile_error();
  ASSERT_EQ(out.size(), 8u);
  uint32_t at = span_at(tokens, "extra");
  EXPECT_EQ(out[0].span.index, at);
  EXPECT_EQ(out[7].span.index, at);
  EXPECT_EQ(out[7].children[0].text, "\"unexpected token\"");
}

}  // namespace
}  // namespace korvo::platform
