/*
 * Builds models from item text and checks the paths made for them in type and in value position.
 * Without a `remote` attribute both are the item's name, otherwise both follow the attribute's
 * path. They differ before angle brackets, where the value form has `::` and the type form does
 * not.
 */
#include "src/this.hpp"

#include <gtest/gtest.h>

#include "platform/printer.hpp"
#include "support/expansion.hpp"
#include "support/model.hpp"

namespace korvo::this_ {
namespace {

using korvo::testing::Model;
using korvo::testing::same_tokens_any_spacing;

TEST(ThisTest, PathsForTypeAndValuePosition) {
  struct Case {
    const char* item;
    const char* type;
    const char* value;
  };
  // The last case mixes the forms: `a` loses its `::` in the type, `B` gains one in the value, and
  // the parenthesised arguments of `F` stay as written in both.
  const Case cases[] = {
      {"struct S<T> { a: T }", "S", "S"},
      {"#[korvo(remote = \"other::Duration\")] struct D { a: u8 }", "other::Duration",
       "other::Duration"},
      {"#[korvo(remote = \"other::Wrapper<T>\")] struct D { a: u8 }", "other::Wrapper<T>",
       "other::Wrapper:: <T>"},
      {"#[korvo(remote = \"other::Wrapper::<T>\")] struct D { a: u8 }", "other::Wrapper<T>",
       "other::Wrapper::<T>"},
      {"#[korvo(remote = \"a::<>::B<u8>::F(u8)\")] struct D { a: u8 }", "a<>::B<u8>::F(u8)",
       "a::<>::B:: <u8>::F(u8)"},
  };
  for (const Case& c : cases) {
    Model model(c.item);
    EXPECT_TRUE(same_tokens_any_spacing(platform::to_tokens(this_type(model.cont())), c.type))
        << c.item;
    EXPECT_TRUE(same_tokens_any_spacing(platform::to_tokens(this_value(model.cont())), c.value))
        << c.item;
  }
}

// The inserted `::` is written like any generated one: its last `:` alone.
TEST(ThisTest, InsertedTurbofishTakesTheSpanOfItsAngleBracket) {
  Model model("#[korvo(remote = \"w::W<T>\")] struct D { a: u8 }");
  platform::TokenList value = platform::to_tokens(this_value(model.cont()));
  ASSERT_EQ(value.size(), 9u);  // w : : W : : < T >
  EXPECT_EQ(value[4].span, value[6].span);
  EXPECT_EQ(value[5].span, value[6].span);
  // Rules out the call site, where the two equalities above would hold without showing that the
  // bracket's span was used.
  EXPECT_NE(value[6].span.index, 0u);
}

}  // namespace
}  // namespace korvo::this_
