// Splitting an enum at its first untagged variant and the variant tag shared
// by the tagged representations.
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

// Goes through deserialize_enum, which picks the generator from the container attributes and
// splits off an untagged tail. The tests set its output against deserialize_homogeneous_enum
// called directly. fragment::Stmts gives the body as a flat statement list with no braces around
// it.
TokenList body_of(const Enum& e) {
  return fragment::Stmts(deserialize_enum(e.params(), e.variants(), e.attrs()));
}

TEST(DeEnumDispatchTest, VariantsListsEveryAcceptedNameOfEveryVariantRead) {
  struct Case {
    const char* item;
    // Contents of the VARIANTS slice. An alias is an accepted name like the main one, and its
    // place does not follow the attribute order: C with aliases z, c is expected as "C", "c", "z".
    const char* names;
    // Contents of the braces of `enum __Field`. The number is the declaration index, so with B
    // skipped at 1 the list runs 0, 2, 3.
    const char* field_enum;
  };
  // ThreeFour is renamed for serialization only, so its reading name still comes from rename_all.
  // The last two items have no variant to read and must agree: no names and no identifiers.
  const std::vector<Case> cases = {
      // Skipped variants leave gaps in the numbering but not in the names.
      {"enum E { A, #[korvo(skip_deserializing)] B, #[korvo(alias = \"z\", alias = \"c\")] C, "
       "#[korvo(rename = \"dd\")] D }",
       "\"A\", \"C\", \"c\", \"z\", \"dd\"", "__field0, __field2, __field3,"},
      {"#[korvo(rename_all = \"snake_case\")] enum E { OneTwo, #[korvo(rename(serialize = "
       "\"s\"))] ThreeFour }",
       "\"one_two\", \"three_four\"", "__field0, __field1,"},
      {"enum E { #[korvo(skip_deserializing)] A, #[korvo(skip)] B }", "", ""},
      {"enum E {}", "", ""},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    VariantEnum prepared = prepare_enum_variant_enum(e.variants());
    EXPECT_TRUE(same_tokens(prepared.variants_const, enum_expect::variants_const(c.names)))
        << c.item;
    // Stmts takes the fragment over, so variant_identifier must not be read from `prepared` after
    // this.
    TokenList identifier = fragment::Stmts(std::move(prepared.variant_identifier));
    // field_enum reports a failure itself when there is no `enum __Field`, so the empty
    // expectation means an enum with empty braces, not a missing one.
    EXPECT_TRUE(same_tokens(enum_expect::field_enum(identifier), c.field_enum)) << c.item;
  }
}

TEST(DeEnumDispatchTest, OtherVariantReceivesUnknownNames) {
  struct Case {
    const char* item;
    const char* fallthrough;  // null: unknown names are errors
  };
  // The fallthrough index also counts skipped variants: with S at 0 and A at 1, the `other`
  // variant B is __field2.
  const std::vector<Case> cases = {
      {"enum E { A, #[korvo(other)] B }", "_korvo::__private::Ok(__Field::__field1)"},
      {"enum E { #[korvo(skip_deserializing)] S, A, #[korvo(other)] B }",
       "_korvo::__private::Ok(__Field::__field2)"},
      // A skipped `other` variant is not read at all.
      {"enum E { A, #[korvo(other, skip_deserializing)] B }", nullptr},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    TokenList identifier =
        fragment::Stmts(prepare_enum_variant_enum(e.variants()).variant_identifier);
    if (c.fallthrough != nullptr) {
      EXPECT_TRUE(contains_tokens(identifier, c.fallthrough)) << c.item;
      // The fallthrough has to replace the error, not stand beside it.
      EXPECT_FALSE(contains_tokens(identifier, "unknown_variant")) << c.item;
      // Still matched by its own name.
      EXPECT_TRUE(contains_tokens(identifier, "\"B\" =>")) << c.item;
    } else {
      // The error arm refers to VARIANTS, so a body that uses this identifier needs that constant
      // in scope.
      EXPECT_TRUE(contains_tokens(identifier,
                                  "_korvo::__private::Err(_korvo::de::Error::unknown_variant("
                                  "__value, VARIANTS))"))
          << c.item;
      EXPECT_FALSE(contains_tokens(identifier, "\"B\" =>")) << c.item;
    }
  }
}

TEST(DeEnumDispatchTest, EachRepresentationHasItsGenerator) {
  struct Case {
    const char* item;
    // A run of tokens typical of the representation, looked for at every group depth.
    const char* marker;
  };
  const std::vector<Case> cases = {
      {"enum E { A }", "_korvo::Deserializer::deserialize_enum"},
      {"#[korvo(tag = \"t\")] enum E { A }",
       "TaggedContentVisitor::<__Field>::new(\"t\", \"internally tagged enum E\")"},
      {"#[korvo(tag = \"t\", content = \"c\")] enum E { A }",
       "const FIELDS: &'static [&'static str] = &[\"t\", \"c\"];"},
      {"#[korvo(untagged)] enum E { A }", "UntaggedUnitVisitor::new(\"E\", \"A\")"},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    EXPECT_TRUE(contains_tokens(body_of(e), c.marker)) << c.item;
    // With no untagged variant to split off, the dispatcher must add nothing: no buffering and no
    // closure around the generator's output.
    EXPECT_TRUE(
        same_tokens(body_of(e), platform::to_string(fragment::Stmts(deserialize_homogeneous_enum(
                                    e.params(), e.variants(), e.attrs())))))
        << c.item;
  }
}

// The head before the first untagged variant is tried first, inside a closure
// over the buffered content, with only its own variants.
TEST(DeEnumDispatchTest, UntaggedTailTriesTheTaggedHeadFirst) {
  Enum e("enum E { A, B(u32), #[korvo(untagged)] C(String) }");
  TokenList body = body_of(e);
  // The same enum cut before C. Name, order and indices match the first model, so the code
  // generated from it can be expected word for word inside the larger body.
  Enum head("enum E { A, B(u32) }");
  const std::string tagged = platform::to_string(
      fragment::Stmts(deserialize_homogeneous_enum(head.params(), head.variants(), head.attrs())));
  // The order matters: the input is buffered first, and the deserializer over it borrows, so that
  // each attempt can read the same content again. The closure confines `?` in the tagged code;
  // without it a failed head would leave the whole function before C is tried.
  EXPECT_TRUE(same_tokens(
      body,
      "let __content = <_korvo::__private::de::Content as "
      "_korvo::Deserialize>::deserialize(__deserializer)?; let __deserializer = "
      "_korvo::__private::de::ContentRefDeserializer::<__D::Error>::new(&__content); if let "
      "_korvo::__private::Result::<_, __D::Error>::Ok(__ok) = (|| { " +
          tagged +
          " })() { return _korvo::__private::Ok(__ok); } if let _korvo::__private::Ok(__ok) = "
          "_korvo::__private::Result::map(<String as "
          "_korvo::Deserialize>::deserialize(__deserializer), E::C) { return "
          "_korvo::__private::Ok(__ok); } "
          "_korvo::__private::Err(_korvo::de::Error::custom(\"data did not match any variant of "
          "untagged enum E\"))"));
  // C has no tag, so its name must not appear among the accepted ones.
  EXPECT_TRUE(contains_tokens(body, enum_expect::variants_const("\"A\", \"B\"")));
}

TEST(DeEnumDispatchTest, SplitPointIsTheFirstUntaggedVariantEvenWhenSkipped) {
  struct Case {
    const char* item;
    // The variants before the split, as an item of their own. Container attributes are repeated,
    // since they choose the representation of the head.
    const char* head;
  };
  // The splits fall at 0, 1 and 1. In the second item S is skipped but still ends the head,
  // leaving just A.
  const std::vector<Case> cases = {
      // Every variant untagged: the tagged code runs on no variant at all.
      {"enum E { #[korvo(untagged)] A, #[korvo(untagged)] B(u8) }", "enum E {}"},
      {"enum E { A, #[korvo(untagged, skip_deserializing)] S, #[korvo(untagged)] B(u8) }",
       "enum E { A }"},
      {"#[korvo(tag = \"t\")] enum E { A, #[korvo(untagged)] B(u8) }",
       "#[korvo(tag = \"t\")] enum E { A }"},
  };
  for (const Case& c : cases) {
    Enum e(c.item);
    Enum head(c.head);
    const std::string tagged = platform::to_string(fragment::Stmts(
        deserialize_homogeneous_enum(head.params(), head.variants(), head.attrs())));
    TokenList body = body_of(e);
    EXPECT_TRUE(contains_tokens(body, "(|| { " + tagged + " })()")) << c.item;
    // One attempt per untagged variant read, after the head.
    EXPECT_TRUE(contains_tokens(body, "<u8 as _korvo::Deserialize>::deserialize(__deserializer)"))
        << c.item;
    // S is a unit variant, so an attempt at it would use this visitor. The check bites on the
    // second item, the one that declares S.
    EXPECT_FALSE(contains_tokens(body, "UntaggedUnitVisitor::new(\"E\", \"S\")")) << c.item;
  }
}

}  // namespace
}  // namespace korvo::de
