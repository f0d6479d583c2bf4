// Internally tagged enums: the tag found while the input is buffered, then
// the chosen variant read from the buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "de_enum_expect.hpp"
#include "platform/internal_error.hpp"
#include "src/de/enums.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using enum_expect::contains_tokens;
using enum_expect::Enum;
using korvo::testing::same_tokens;
using platform::TokenList;
namespace x = expect;

// The tag key is read from the container attributes, so an item given here must carry `tag`.
TokenList body_of(const Enum& e) {
  return fragment::Stmts(deserialize_internally_tagged_enum(e.params(), e.variants(), e.attrs(),
                                                            e.attrs().tag().tag()));
}

// Common opening of each body. The first read splits the input into tag and remaining content,
// then `__deserializer` is shadowed by one over that buffer, so the arms read the buffer under the
// usual name. The key "kind" is fixed here, so the items in Bodies must use it too.
std::string head(const char* names, const char* expecting) {
  return enum_expect::variants_const(names) +
         "let (__tag, __content) = _korvo::Deserializer::deserialize_any(__deserializer, "
         "_korvo::__private::de::TaggedContentVisitor::<__Field>::new(\"kind\", \"" +
         expecting +
         "\"))?; let __deserializer = "
         "_korvo::__private::de::ContentDeserializer::<__D::Error>::new(__content); ";
}

// Even a variant without data reads the buffer, and `?` returns the error if the visitor rejects
// what is there. The value is a parameter of its own because a newtype with a skipped field shares
// this arm but builds E::C from a default.
std::string unit_arm(const char* field, const char* variant, const char* value) {
  return "__Field::" + std::string(field) +
         " => { _korvo::Deserializer::deserialize_any(__deserializer, "
         "_korvo::__private::de::InternallyTaggedUnitVisitor::new(\"E\", \"" +
         variant + "\"))?; _korvo::__private::Ok(" + value + ") } ";
}

TEST(DeEnumInternalTest, Bodies) {
  struct Case {
    const char* item;
    std::string expected;  // after the variant identifier
  };
  const std::vector<Case> cases = {
      {"#[korvo(tag = \"kind\")] enum E { A, #[korvo(skip_deserializing)] S, B(u8), "
       "C(#[korvo(skip_deserializing)] u8), D(#[korvo(deserialize_with = \"f\")] u8), "
       "#[korvo(deserialize_with = \"g\")] W { a: u8 }, U(#[korvo(skip)] u8) }",
       head("\"A\", \"B\", \"C\", \"D\", \"W\", \"U\"", "internally tagged enum E") +
           "match __tag { " + unit_arm("__field0", "A", "E::A") +
           "__Field::__field2 => _korvo::__private::Result::map(<u8 as "
           "_korvo::Deserialize>::deserialize(__deserializer), E::B), "
           // Written as a newtype unless the field is skipped both ways.
           "__Field::__field3 => _korvo::__private::Result::map(<_korvo::de::IgnoredAny as "
           "_korvo::Deserialize>::deserialize(__deserializer), |_| "
           "E::C(_korvo::__private::Default::default())), "
           "__Field::__field4 => { let __value: _korvo::__private::Result<u8, _> = "
           "f(__deserializer); _korvo::__private::Result::map(__value, E::D) } "
           "__Field::__field5 => { _korvo::__private::Result::map(g(__deserializer), |__wrap: "
           "(u8)| E::W { a: __wrap }) } " +
           unit_arm("__field6", "U", "E::U(_korvo::__private::Default::default())") + "}"},
      {"#[korvo(tag = \"kind\", expecting = \"a shape\", rename = \"R\")] enum E { "
       "#[korvo(rename = \"a\")] A }",
       head("\"a\"", "a shape") + "match __tag { " + unit_arm("__field0", "A", "E::A") + "}"},
      {"#[korvo(tag = \"kind\")] enum E { #[korvo(skip_deserializing)] A }",
       head("", "internally tagged enum E") + "match __tag {}"},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    EXPECT_TRUE(same_tokens(enum_expect::after_identifier(body_of(e)), c.expected)) << c.item;
  }
}

TEST(DeEnumInternalTest, StructVariantReadsTheBufferedContent) {
  Enum e("#[korvo(tag = \"kind\")] enum E { P { x: u8 } }");
  TokenList arms = enum_expect::match_arms(body_of(e), "__tag");
  // `::` and `=>` count as two tokens each: 1 + 2 + 1 + 2 + 1 = 7, with the arm's braces at index
  // 6. The assertion stops the test before that index is used on a shorter list.
  ASSERT_EQ(arms.size(), 7u);  // `__Field :: __field0 => {…}`
  const TokenList& arm = arms[6].children;
  EXPECT_TRUE(same_tokens(
      x::final_expr(arm),
      "_korvo::Deserializer::deserialize_any(__deserializer, " + x::visitor("E") + ")"));
  // Unlike the untagged form, a sequence of the fields is accepted.
  EXPECT_TRUE(x::has_method(arm, "visit_seq"));
  EXPECT_TRUE(contains_tokens(arm, "\"struct variant E::P\""));
}

TEST(DeEnumInternalTest, TupleVariantIsUnreachable) {
  Enum e("enum E { T(u8, u8) }");
  try {
    // Called on the variant directly, since the item has no tag to give body_of. The generator
    // must throw for a tuple variant, not return code.
    deserialize_internally_tagged_variant(e.params(), e.variant(0), e.attrs(),
                                          enum_expect::ident("__deserializer"));
    ADD_FAILURE() << "no internal error";
  } catch (const platform::InternalError& err) {
    EXPECT_STREQ(err.what(),
                 "internal error: entered unreachable code: checked in korvo_derive_internals");
  }
}

}  // namespace
}  // namespace korvo::de
