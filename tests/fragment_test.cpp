/*
 * Tests how a Fragment, either an expression or a block of statements, prints where an expression,
 * statements or a match arm is wanted, and which spans the added tokens carry.
 */
#include "src/fragment.hpp"

#include <gtest/gtest.h>

#include "support/expansion.hpp"

namespace korvo::fragment {
namespace {

using korvo::testing::rust;
using korvo::testing::same_tokens;

TEST(FragmentTest, EachFormPrintsExpressionsAndBlocks) {
  struct Case {
    bool block;
    platform::TokenList (*form)(Fragment);
    const char* expected;
  };
  // Only a block in statement position loses its braces, and only an expression in a match arm
  // gains a comma, since a braced arm body needs none.
  const Case cases[] = {
      {false, Expr, "f(x)"},   {true, Expr, "{ let a = 1; a }"},
      {false, Stmts, "f(x)"},  {true, Stmts, "let a = 1; a"},
      {false, Match, "f(x),"}, {true, Match, "{ let a = 1; a }"},
  };
  for (const Case& c : cases) {
    Fragment fragment =
        c.block ? Fragment::Block(rust("let a = 1; a")) : Fragment::Expr(rust("f(x)"));
    EXPECT_TRUE(same_tokens(c.form(std::move(fragment)), c.expected)) << c.expected;
  }
}

TEST(FragmentTest, AddedTokensTakeTheCallSiteAndOwnTokensKeepTheirs) {
  platform::TokenList body = korvo::testing::spanned("x").tokens;
  platform::TokenList braced = Expr(Fragment::Block(body));
  ASSERT_EQ(braced.size(), 1u);
  EXPECT_EQ(braced[0].span_open.index, 0u);
  EXPECT_EQ(braced[0].span_close.index, 0u);
  EXPECT_EQ(braced[0].children[0].span.index, 1u);

  platform::TokenList arm = Match(Fragment::Expr(body));
  // The arm is `x` followed by the added comma, so index 1 is the source's and 0 the call site's.
  ASSERT_EQ(arm.size(), 2u);
  EXPECT_EQ(arm[0].span.index, 1u);
  EXPECT_EQ(arm[1].span.index, 0u);
}

}  // namespace
}  // namespace korvo::fragment
