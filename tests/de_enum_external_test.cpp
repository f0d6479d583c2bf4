// Externally tagged enums: the body around the enum access and the content of
// each variant shape read from `__variant`.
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

// Generates the whole container body in statement position, so its items and its final expression
// stand in a row without outer braces. The result still opens with the variant identifier, which
// callers cut off before they compare.
TokenList body_of(const Enum& e) {
  return fragment::Stmts(deserialize_externally_tagged_enum(e.params(), e.variants(), e.attrs()));
}

// Only the signature is fixed here. `match_variant` is the complete function body, so it can be a
// `match` on the variant or the mapped call used when no variant can be read.
std::string visit_enum(const std::string& match_variant) {
  return "fn visit_enum<__A>(self, __data: __A) -> _korvo::__private::Result<Self::Value, "
         "__A::Error> where __A: _korvo::de::EnumAccess<'de>, { " +
         match_variant + " }";
}

// Compares everything that follows `__Field`: the visitor, the `VARIANTS` constant and the closing
// `deserialize_enum` call. The comparison is by tokens, so the way the expected strings are split
// and spaced does not matter, but a trailing comma does.
TEST(DeEnumExternalTest, Bodies) {
  struct Case {
    const char* item;
    std::string expected;  // after the variant identifier
  };
  // Body for an enum with no readable variant, whether it is empty or has all its variants
  // skipped. `__Field` then has no values, so the `match` needs no arms. The type must be spelled
  // out as `::<__Field>` because no arm pattern is there to fix it.
  const std::string impossible =
      "_korvo::__private::Result::map(_korvo::de::EnumAccess::variant::<__Field>(__data), "
      "|(__impossible, _)| match __impossible {})";
  // In the second row `rename` changes only the name handed to `deserialize_enum`, "R", while
  // paths and visitor keep the Rust name `E`; `expecting` replaces the default text "enum E". With
  // B skipped, `VARIANTS` lists "A" and "C", yet the arm for C matches `__field2`, so position in
  // the constant and field number differ.
  const std::vector<Case> cases = {
      {"enum E { A, B(u8) }",
       x::skeleton("E",
                   x::expecting("enum E") +
                       visit_enum("match _korvo::de::EnumAccess::variant(__data)? { "
                                  "(__Field::__field0, __variant) => { "
                                  "_korvo::de::VariantAccess::unit_variant(__variant)?; "
                                  "_korvo::__private::Ok(E::A) } (__Field::__field1, __variant) => "
                                  "_korvo::__private::Result::map("
                                  "_korvo::de::VariantAccess::newtype_variant::<u8>(__variant), "
                                  "E::B), }")) +
           enum_expect::variants_const("\"A\", \"B\"") +
           "_korvo::Deserializer::deserialize_enum(__deserializer, \"E\", VARIANTS, " +
           x::visitor("E") + ",)"},
      // Skipped variants get no arm; the others keep their declaration index.
      {"#[korvo(rename = \"R\", expecting = \"an e\")] enum E { A, "
       "#[korvo(skip_deserializing)] B(u8), C }",
       x::skeleton("E",
                   x::expecting("an e") +
                       visit_enum("match _korvo::de::EnumAccess::variant(__data)? { "
                                  "(__Field::__field0, __variant) => { "
                                  "_korvo::de::VariantAccess::unit_variant(__variant)?; "
                                  "_korvo::__private::Ok(E::A) } (__Field::__field2, __variant) => "
                                  "{ _korvo::de::VariantAccess::unit_variant(__variant)?; "
                                  "_korvo::__private::Ok(E::C) } }")) +
           enum_expect::variants_const("\"A\", \"C\"") +
           "_korvo::Deserializer::deserialize_enum(__deserializer, \"R\", VARIANTS, " +
           x::visitor("E") + ",)"},
      {"enum E {}", x::skeleton("E", x::expecting("enum E") + visit_enum(impossible)) +
                        enum_expect::variants_const("") +
                        "_korvo::Deserializer::deserialize_enum(__deserializer, \"E\", VARIANTS, " +
                        x::visitor("E") + ",)"},
      {"enum E { #[korvo(skip_deserializing)] A }",
       x::skeleton("E", x::expecting("enum E") + visit_enum(impossible)) +
           enum_expect::variants_const("") +
           "_korvo::Deserializer::deserialize_enum(__deserializer, \"E\", VARIANTS, " +
           x::visitor("E") + ",)"},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    // If the identifier is not found, `after_identifier` records its own failure and returns an
    // empty list, so this comparison fails as well. The item is printed to tell the rows apart,
    // and later rows still run.
    EXPECT_TRUE(same_tokens(enum_expect::after_identifier(body_of(e)), c.expected)) << c.item;
  }
}

// Calls the generator for one variant directly, so neither the visitor of the enum nor the arm
// pattern appears in the expected text.
TEST(DeEnumExternalTest, VariantContent) {
  struct Case {
    const char* item;
    // Content with several statements or a local declaration comes in braces here, while a lone
    // call such as the one for `A(String)` stays bare.
    std::string expected;  // the first variant's content, in expression position
  };
  // The rows with a function declare `__DeserializeWith` inside the block and unwrap it in the
  // closure. For a whole variant the wrapped type follows the fields: `(u8, String)` is a tuple,
  // read as `.0` and `.1`; `(u8)` is just a parenthesised `u8`, so `value` is used without an
  // index; `()` leaves nothing to read. The closure parameter is `__wrap` for a variant's function
  // and `__wrapper` for a field's.
  const std::vector<Case> cases = {
      {"enum E { A }",
       "{ _korvo::de::VariantAccess::unit_variant(__variant)?; _korvo::__private::Ok(E::A) }"},
      {"enum E { A(String) }",
       "_korvo::__private::Result::map("
       "_korvo::de::VariantAccess::newtype_variant::<String>(__variant), E::A)"},
      // A field skipped only when reading: the input holds a newtype, its
      // content passed over; skipped both ways, a unit variant.
      {"enum E { A(#[korvo(skip_deserializing)] u8) }",
       "{ _korvo::de::VariantAccess::newtype_variant::<_korvo::de::IgnoredAny>(__variant)?; "
       "_korvo::__private::Ok(E::A(_korvo::__private::Default::default())) }"},
      {"enum E { A(#[korvo(skip_deserializing, default = \"seven\")] u8) }",
       "{ _korvo::de::VariantAccess::newtype_variant::<_korvo::de::IgnoredAny>(__variant)?; "
       "_korvo::__private::Ok(E::A(seven())) }"},
      {"enum E { A(#[korvo(skip)] u8) }",
       "{ _korvo::de::VariantAccess::unit_variant(__variant)?; "
       "_korvo::__private::Ok(E::A(_korvo::__private::Default::default())) }"},
      {"enum E { A(#[korvo(skip_serializing, skip_deserializing, default = \"seven\")] u8) }",
       "{ _korvo::de::VariantAccess::unit_variant(__variant)?; "
       "_korvo::__private::Ok(E::A(seven())) }"},
      {"enum E { A(#[korvo(deserialize_with = \"f\")] u8) }",
       "{ " + enum_expect::wrapper("u8", "f") +
           "_korvo::__private::Result::map(_korvo::de::VariantAccess::newtype_variant::<"
           "__DeserializeWith<'de> >(__variant), |__wrapper| E::A(__wrapper.value)) }"},
      // A variant read by the user's function is a newtype of the wrapper,
      // whatever its shape.
      {"enum E { #[korvo(deserialize_with = \"g\")] A(u8, String) }",
       "{ " + enum_expect::wrapper("(u8, String)", "g") +
           "_korvo::__private::Result::map(_korvo::de::VariantAccess::newtype_variant::<"
           "__DeserializeWith<'de> >(__variant), |__wrap| E::A(__wrap.value.0, __wrap.value.1)) }"},
      {"enum E { #[korvo(deserialize_with = \"g\")] A { a: u8 } }",
       "{ " + enum_expect::wrapper("(u8)", "g") +
           "_korvo::__private::Result::map(_korvo::de::VariantAccess::newtype_variant::<"
           "__DeserializeWith<'de> >(__variant), |__wrap| E::A { a: __wrap.value }) }"},
      {"enum E { #[korvo(deserialize_with = \"g\")] A }",
       "{ " + enum_expect::wrapper("()", "g") +
           "_korvo::__private::Result::map(_korvo::de::VariantAccess::newtype_variant::<"
           "__DeserializeWith<'de> >(__variant), |__wrap| E::A) }"},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    EXPECT_TRUE(same_tokens(
        fragment::Expr(deserialize_externally_tagged_variant(e.params(), e.variant(0), e.attrs())),
        c.expected))
        << c.item;
  }
}

// Tuple and struct variants are read by the struct generators through the
// variant access.
TEST(DeEnumExternalTest, TupleAndStructVariantsDriveTheVariantAccess) {
  Enum e("enum E { Line(u8, u8), Point { x: u8 } }");
  // Statement position lets `final_expr` pick out the closing call, apart from the visitor
  // declarations before it.
  TokenList line =
      fragment::Stmts(deserialize_externally_tagged_variant(e.params(), e.variant(0), e.attrs()));
  // The length argument is the number of fields: `Line(u8, u8)` gives `2usize`.
  EXPECT_TRUE(same_tokens(
      x::final_expr(line),
      "_korvo::de::VariantAccess::tuple_variant(__variant, 2usize, " + x::visitor("E") + ")"));
  // The text sits deep inside the visitor, so the search has to descend into nested groups; it
  // names both enum and variant.
  EXPECT_TRUE(contains_tokens(line, "\"tuple variant E::Line\""));
  TokenList point =
      fragment::Stmts(deserialize_externally_tagged_variant(e.params(), e.variant(1), e.attrs()));
  // A struct variant passes its `FIELDS` names where a tuple variant passes a length.
  EXPECT_TRUE(same_tokens(
      x::final_expr(point),
      "_korvo::de::VariantAccess::struct_variant(__variant, FIELDS, " + x::visitor("E") + ")"));
  EXPECT_TRUE(contains_tokens(point, "\"struct variant E::Point\""));
}

TEST(DeEnumExternalTest, NewtypeReadPointsAtTheField) {
  const char* item = "enum E { A(String) }";
  // The item is parsed here a second time to look up spans, so both parses must be given the same
  // string for the positions to agree.
  auto source = korvo::testing::spanned(item);
  Enum e(item);
  TokenList content = fragment::Expr(deserialize_externally_tagged_newtype_variant(
      e.variant(0).ident, e.params(), e.variant(0).fields.front(), e.attrs()));
  const auto field = source.span_of("String");
  // The tokens of the read call carry the span of the field's type, so a compiler error about a
  // type that cannot be deserialized points at `String` in the user's enum.
  EXPECT_EQ(korvo::testing::find_token(content, "VariantAccess").span, field);
  EXPECT_EQ(korvo::testing::find_token(content, "newtype_variant").span, field);
  EXPECT_EQ(korvo::testing::find_token(content, "<").span, field);
  // `Result` and `__variant` have no counterpart in the item, and must not borrow the field's
  // span.
  EXPECT_EQ(korvo::testing::find_token(content, "Result").span.index, 0u);
  EXPECT_EQ(korvo::testing::find_token(content, "__variant").span.index, 0u);
  // The constructor path keeps the span of the variant name as the user wrote it.
  EXPECT_EQ(korvo::testing::find_token(content, "A").span, source.span_of("A"));
}

}  // namespace
}  // namespace korvo::de
