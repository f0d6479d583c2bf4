/*
 * Tests how a fragment, either an expression or a block of statements, becomes tokens for the
 * place it is used in, and how Shape fills a template. The fragment tests compare the printed
 * tokens first and the spans second. The Shape tests take TokenTemplate::expand as the reference:
 * the same values go through expand and append_to, and both results must agree in tokens and
 * spans.
 */
#include "src/fragment.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/template.hpp"
#include "src/internals/respan.hpp"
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
  const Case cases[] = {
      {false, Expr, "f(x)"},   {true, Expr, "{ let a = 1; a }"},
      {false, Stmts, "f(x)"},  {true, Stmts, "let a = 1; a"},
      {false, Match, "f(x),"}, {true, Match, "{ let a = 1; a }"},
  };
  // Expr and Match put braces around a block while Stmts leaves it bare. Match adds a comma after
  // an expression, but a braced arm needs none.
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
  // Index 0 is the call site. The token x has index 1, so the added braces carry 0 and the child
  // inside them still carries 1.
  EXPECT_EQ(braced[0].span_open.index, 0u);
  EXPECT_EQ(braced[0].span_close.index, 0u);
  EXPECT_EQ(braced[0].children[0].span.index, 1u);

  platform::TokenList arm = Match(Fragment::Expr(body));
  ASSERT_EQ(arm.size(), 2u);
  EXPECT_EQ(arm[0].span.index, 1u);
  EXPECT_EQ(arm[1].span.index, 0u);
}

// A shape appends what the template expands to, values and spans alike, after
// what the list already holds; a value used twice, or kept, is copied, not
// moved away.
TEST(FragmentTest, ShapeAppendsWhatTheTemplateExpandsTo) {
  struct Case {
    const char* text;
    bool a_is_list;
    bool b_kept;
    platform::SourceSpan path_span;
  };
  const Case cases[] = {
      {"f(«a», «b»)", true, false, {}},
      {"f(«a», «b»)", false, true, {}},
      {"«a» + «a» * «b»", true, false, {}},
      {"«a» + «a» * «b»", false, false, {}},
      {"x { y: [«a»] } «b»;", true, true, {}},
      {"_k::ser::f(&mut s, «a», «b»)?;", false, false, {7}},
  };
  const platform::TokenList tokens = korvo::testing::spanned("first second third").tokens;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const platform::TokenTemplate tmpl(c.text);
    const Shape shape(tmpl, {"a", "b"});
    platform::TokenList a_list{tokens[0], tokens[1]};
    platform::TokenNode a_node = tokens[0];
    platform::TokenList b_list{tokens[2]};

    // Built before append_to runs, because append_to may move tokens out of a list that is not
    // kept. For f(«a», «b»), a list gives f(first second, third) and a single node gives f(first,
    // third).
    platform::TokenList expected = rust("prefix");
    platform::TokenList expansion = c.a_is_list ? tmpl.expand({{"a", a_list}, {"b", b_list}})
                                                : tmpl.expand({{"a", a_node}, {"b", b_list}});
    internals::respan::respan_call_path(expansion, c.path_span);
    expected.append(expansion);

    platform::TokenList out = rust("prefix");
    // Values match the shape's names by position. The slots of a Value are a node, a list that may
    // be used up, and a list to keep.
    const std::array<Shape::Value, 2> values{
        {c.a_is_list ? Shape::Value{nullptr, &a_list} : Shape::Value{&a_node, nullptr},
         c.b_kept ? Shape::Value{nullptr, nullptr, &b_list} : Shape::Value{nullptr, &b_list}}};
    shape.append_to(out, values, c.path_span);
    EXPECT_EQ(out, expected) << platform::to_string(out);
    EXPECT_TRUE(platform::same_spans(out, expected));
    if (c.b_kept) {
      EXPECT_EQ(b_list.size(), 1u);
    }
  }
}

TEST(FragmentTest, ShapeRejectsHolesItDoesNotName) {
  const platform::TokenTemplate tmpl("f(«a», «b»)");
  EXPECT_THROW(Shape(tmpl, {"a"}), platform::InternalError);
  EXPECT_THROW(Shape(tmpl, {"a", "c"}), platform::InternalError);
  const Shape shape(tmpl, {"a", "b"});
  platform::TokenList out;
  // One value for two named holes must throw.
  EXPECT_THROW(shape.append_to(out, std::vector<Shape::Value>(1)), platform::InternalError);
}

}  // namespace
}  // namespace korvo::fragment
