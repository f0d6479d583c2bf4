/*
 * Tests the `const _` block that wrap_in_const puts around a generated impl. The first argument
 * decides how the runtime gets the name `_korvo`: a null pointer gives an `extern crate` item, a
 * parsed path gives a `use` item.
 */
#include "src/dummy.hpp"

#include <gtest/gtest.h>

#include "platform/parser.hpp"
#include "support/expansion.hpp"

namespace korvo::dummy {
namespace {

using korvo::testing::rust;
using korvo::testing::same_tokens;

TEST(DummyTest, WithoutCratePathImportsTheRuntimeAsAnExternCrate) {
  EXPECT_TRUE(same_tokens(
      wrap_in_const(nullptr, rust("impl X for Y {}")),
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { #[allow(unused_extern_crates, "
      "clippy::useless_attribute)] extern crate korvo as _korvo; impl X for Y {} };"));
}

TEST(DummyTest, CratePathIsImportedWithItsOwnTokens) {
  auto source = korvo::testing::spanned("::self::rt");
  auto path = platform::parse_path(source.tokens);
  ASSERT_TRUE(path.ok());
  platform::TokenList out = wrap_in_const(&*path, rust("impl X for Y {}"));
  EXPECT_TRUE(same_tokens(
      out,
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { use ::self::rt as _korvo; impl X for Y {} };"));
  // `rt` comes from the caller's path and keeps the span it was parsed with, while the added `use`
  // takes span index 0, the call site.
  EXPECT_EQ(korvo::testing::find_token(out, "rt").span, source.span_of("rt"));
  EXPECT_EQ(korvo::testing::find_token(out, "use").span.index, 0u);
}

}  // namespace
}  // namespace korvo::dummy
