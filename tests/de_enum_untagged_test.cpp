// Untagged enums: one buffered read, then each variant tried on the buffer;
// and the variant bodies read from a given deserializer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "de_enum_expect.hpp"
#include "src/de/enums.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using enum_expect::contains_tokens;
using enum_expect::Enum;
using korvo::testing::same_tokens;
using platform::TokenList;
namespace x = expect;

// Renders the body as plain statements, so the expected text can start with `let` and end in a
// bare expression, as a function body does.
TokenList body_of(const Enum& e) {
  return fragment::Stmts(deserialize_untagged_enum(e.params(), e.variants(), e.attrs()));
}

// The input is read once into `__content`, and `?` ends the function there if that fails, before
// any variant is tried. The second `let` shadows `__deserializer` with one that borrows the
// buffer, so a failed attempt leaves the content for the next.
const char* const k_buffer =
    "let __content = <_korvo::__private::de::Content as "
    "_korvo::Deserialize>::deserialize(__deserializer)?; let __deserializer = "
    "_korvo::__private::de::ContentRefDeserializer::<__D::Error>::new(&__content); ";

// A success returns at once, so the first variant that fits wins and declaration order matters. An
// error is dropped, and control falls through to the next attempt.
std::string attempt(const std::string& variant) {
  return "if let _korvo::__private::Ok(__ok) = " + variant +
         " { return _korvo::__private::Ok(__ok); } ";
}

// The enum name is fixed to `E`, so the helper suits items of that name. `variant` is the Rust
// name given to the visitor and `value` the expression to build. They are separate because `C`
// also has a skipped field, which `value` fills with `Default`.
std::string unit(const char* variant, const char* value) {
  return "match _korvo::Deserializer::deserialize_any(__deserializer, "
         "_korvo::__private::de::UntaggedUnitVisitor::new(\"E\", \"" +
         std::string(variant) + "\")) { _korvo::__private::Ok(()) => _korvo::__private::Ok(" +
         value + "), _korvo::__private::Err(__err) => _korvo::__private::Err(__err), }";
}

// The tail expression of the body, without `return`: it is reached when each attempt has fallen
// through. An `expecting` attribute replaces the standard text.
std::string no_match(const char* text) {
  return "_korvo::__private::Err(_korvo::de::Error::custom(\"" + std::string(text) + "\"))";
}

// In the first item `S` is skipped and leaves no attempt behind, while `C` is read as a unit
// because its single field is skipped. The attempts for A, B and C keep the order of the
// declaration.
TEST(DeEnumUntaggedTest, Bodies) {
  struct Case {
    const char* item;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"#[korvo(untagged)] enum E { A, B(u8), #[korvo(skip_deserializing)] S(u8), "
       "C(#[korvo(skip_deserializing)] u8) }",
       k_buffer + attempt(unit("A", "E::A")) +
           attempt("_korvo::__private::Result::map(<u8 as "
                   "_korvo::Deserialize>::deserialize(__deserializer), E::B)") +
           // A field skipped when reading would match anything here.
           attempt(unit("C", "E::C(_korvo::__private::Default::default())")) +
           no_match("data did not match any variant of untagged enum E")},
      // Rust names in the messages, whatever the data names are.
      {"#[korvo(untagged, rename = \"R\", rename_all = \"kebab-case\")] enum E { #[korvo(rename "
       "= \"x\")] OneTwo }",
       k_buffer + attempt(unit("OneTwo", "E::OneTwo")) +
           no_match("data did not match any variant of untagged enum E")},
      {"#[korvo(untagged, expecting = \"a number or a name\")] enum E { r#A }",
       k_buffer + attempt(unit("r#A", "E::r#A")) + no_match("a number or a name")},
      // Nothing to try: every input that buffers is an error.
      {"#[korvo(untagged)] enum E { #[korvo(skip_deserializing)] A }",
       k_buffer + no_match("data did not match any variant of untagged enum E")},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    EXPECT_TRUE(same_tokens(body_of(e), c.expected)) << c.item;
  }
}

TEST(DeEnumUntaggedTest, VariantsFromAGivenDeserializer) {
  struct Case {
    const char* item;
    std::string expected;  // in expression position
  };
  const std::vector<Case> cases = {
      {"enum E { A(#[korvo(deserialize_with = \"f\")] u8) }",
       "{ let __value: _korvo::__private::Result<u8, _> = f(__d); "
       "_korvo::__private::Result::map(__value, E::A) }"},
      // The user's function yields the fields themselves, not a wrapper.
      {"enum E { #[korvo(deserialize_with = \"g\")] A(u8, String) }",
       "{ _korvo::__private::Result::map(g(__d), |__wrap: (u8, String)| E::A(__wrap.0, "
       "__wrap.1)) }"},
      {"enum E { #[korvo(deserialize_with = \"g\")] A { a: u8 } }",
       "{ _korvo::__private::Result::map(g(__d), |__wrap: (u8)| E::A { a: __wrap }) }"},
      {"enum E { #[korvo(deserialize_with = \"g\")] A }",
       "{ _korvo::__private::Result::map(g(__d), |__wrap: ()| E::A) }"},
      // A field skipped only when reading is written as a newtype, whose
      // content is passed over; one skipped both ways is written as a unit.
      {"enum E { A(#[korvo(skip_deserializing)] u8) }",
       "_korvo::__private::Result::map(<_korvo::de::IgnoredAny as "
       "_korvo::Deserialize>::deserialize(__d), |_| E::A(_korvo::__private::Default::default()))"},
      {"enum E { A(#[korvo(skip_deserializing, default = \"seven\")] u8) }",
       "_korvo::__private::Result::map(<_korvo::de::IgnoredAny as "
       "_korvo::Deserialize>::deserialize(__d), |_| E::A(seven()))"},
      {"enum E { A(#[korvo(skip)] u8) }",
       "match _korvo::Deserializer::deserialize_any(__d, "
       "_korvo::__private::de::UntaggedUnitVisitor::new(\"E\", \"A\")) { _korvo::__private::Ok(()) "
       "=> _korvo::__private::Ok(E::A(_korvo::__private::Default::default())), "
       "_korvo::__private::Err(__err) => _korvo::__private::Err(__err), }"},
      {"enum E { A }",
       "match _korvo::Deserializer::deserialize_any(__d, "
       "_korvo::__private::de::UntaggedUnitVisitor::new(\"E\", \"A\")) { _korvo::__private::Ok(()) "
       "=> _korvo::__private::Ok(E::A), _korvo::__private::Err(__err) => "
       "_korvo::__private::Err(__err), }"},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    EXPECT_TRUE(same_tokens(fragment::Expr(deserialize_untagged_variant(
                                e.params(), e.variant(0), e.attrs(), enum_expect::ident("__d"))),
                            c.expected))
        << c.item;
  }
}

TEST(DeEnumUntaggedTest, TupleAndStructVariantsReadTheGivenDeserializer) {
  Enum e("#[korvo(untagged)] enum E { Line(u8, u8), Point { x: u8 } }");
  TokenList line = fragment::Stmts(
      deserialize_untagged_variant(e.params(), e.variant(0), e.attrs(), enum_expect::ident("__d")));
  // The visitor's definition comes before this call, so only the last expression is compared.
  // `2usize` is the number of fields in `Line`.
  EXPECT_TRUE(same_tokens(x::final_expr(line),
                          "_korvo::Deserializer::deserialize_tuple(__d, "
                          "2usize, " +
                              x::visitor("E") + ")"));
  TokenList point = fragment::Stmts(
      deserialize_untagged_variant(e.params(), e.variant(1), e.attrs(), enum_expect::ident("__d")));
  EXPECT_TRUE(same_tokens(x::final_expr(point),
                          "_korvo::Deserializer::deserialize_any(__d, " + x::visitor("E") + ")"));
  // The visitor for `Point` has no method for sequences, so its fields are not filled by position.
  EXPECT_FALSE(x::has_method(point, "visit_seq"));
  // Both are tried, in order, on the buffered content.
  TokenList body = body_of(e);
  EXPECT_TRUE(contains_tokens(body, "__deserializer, 2usize, __Visitor"));
  EXPECT_TRUE(contains_tokens(body, "deserialize_any"));
}

TEST(DeEnumUntaggedTest, NewtypeReadPointsAtTheField) {
  const char* item = "enum E { A(String) }";
  auto source = korvo::testing::spanned(item);
  Enum e(item);
  TokenList d = enum_expect::ident("__d");
  TokenList content = fragment::Expr(deserialize_untagged_newtype_variant(
      e.variant(0).ident, e.params(), e.variant(0).fields.front(), e.attrs(), d));
  EXPECT_TRUE(same_tokens(content,
                          "_korvo::__private::Result::map(<String as "
                          "_korvo::Deserialize>::deserialize(__d), E::A)"));
  const auto field = source.span_of("String");
  EXPECT_EQ(korvo::testing::find_token(content, "<").span, field);
  EXPECT_EQ(korvo::testing::find_token(content, "as").span, field);
  EXPECT_EQ(korvo::testing::find_token(content, "Deserialize").span, field);
  EXPECT_EQ(korvo::testing::find_token(content, "deserialize").span, field);
  EXPECT_EQ(korvo::testing::find_token(content, "String").span, field);
  EXPECT_EQ(korvo::testing::find_token(content, "Result").span.index, 0u);
  EXPECT_EQ(korvo::testing::find_token(content, "map").span.index, 0u);
}

}  // namespace
}  // namespace korvo::de
