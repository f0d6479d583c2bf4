// Variant attributes: names and aliases, rename rules, skip flags, custom
// functions, `borrow`, and the messages of each key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/printer.hpp"
#include "support/attr_reading.hpp"

namespace korvo::testing {
namespace {

namespace attr = internals::attr;
using internals::case_::RenameRule;

// The strings come out in set order, so the expected lists have to be written in that order too.
std::vector<std::string> texts(const std::set<internals::name::Name>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n.value);
  return out;
}

// Only the first variant of each item is checked. A rule such as `snake_case` fills just the sides
// that no attribute named: with `rename(serialize = "S")` the serialize name stays "S" while the
// deserialize name becomes "foo_bar". A raw identifier loses its `r#`, and each capital starts a
// new word, which is how `IOError` becomes "i-o-error".
TEST(VariantNames, RenameAliasAndRules) {
  struct Case {
    const char* item;
    const char* ser;
    const char* de;
    // Holds the deserialize name itself as well as the aliases. When `deserialize` is given twice
    // inside `rename`, the first value becomes the name and both are accepted.
    std::vector<std::string> accepted;
  };
  for (const Case& c : std::vector<Case>{
           {"enum E { #[korvo(rename = \"a\")] Foo }", "a", "a", {"a"}},
           {"enum E { #[korvo(rename(deserialize = \"b\", deserialize = \"c\"))] Foo }",
            "Foo",
            "b",
            {"b", "c"}},
           {"#[korvo(rename_all = \"snake_case\")] enum E { #[korvo(alias = \"x\")] FooBar }",
            "foo_bar",
            "foo_bar",
            {"foo_bar", "x"}},
           // Names an attribute set are left alone by the rules.
           {"#[korvo(rename_all = \"snake_case\")] enum E { #[korvo(rename(serialize = \"S\"))] "
            "FooBar }",
            "S",
            "foo_bar",
            {"foo_bar"}},
           {"#[korvo(rename_all(deserialize = \"kebab-case\"))] enum E { IOError }",
            "IOError",
            "i-o-error",
            {"i-o-error"}},
           {"enum E { r#type }", "type", "type", {"type"}},
       }) {
    auto read = read_attrs(c.item);
    EXPECT_TRUE(read.messages.empty()) << c.item;
    const auto& name = read.variants.at(0).name();
    EXPECT_EQ(name.serialize_name().value, c.ser) << c.item;
    EXPECT_EQ(name.deserialize_name().value, c.de) << c.item;
    EXPECT_EQ(texts(read.variants[0].aliases()), c.accepted) << c.item;
  }
}

// The flags are kept per side: a plain `rename` string sets both, while `rename(deserialize =
// ...)` leaves the serialize flag false.
TEST(VariantNames, RenamedFlagsFollowTheGivenSides) {
  auto read = read_attrs(
      "enum E { #[korvo(rename = \"a\")] A, #[korvo(rename(deserialize = "
      "\"b\"))] B }");
  EXPECT_TRUE(read.variants[0].name().serialize_renamed());
  EXPECT_TRUE(read.variants[0].name().deserialize_renamed());
  EXPECT_FALSE(read.variants[1].name().serialize_renamed());
  EXPECT_TRUE(read.variants[1].name().deserialize_renamed());
}

// The keys of `A` are spread over two attribute lists, and values from both must end up in the
// same variant. `C` has no attributes and shows the defaults: flags false, bound null.
TEST(VariantValues, FlagsPathsBoundsAndRules) {
  auto read = read_attrs(
      "enum E { #[korvo(skip_serializing, other, untagged, bound = \"T: A\")]\n"
      "#[korvo(rename_all(serialize = \"UPPERCASE\"), deserialize_with = \"f\")] A, "
      "#[korvo(skip, with = \"m::n\")] B, C }");
  ASSERT_TRUE(read.messages.empty());
  const auto& a = read.variants[0];
  EXPECT_TRUE(a.skip_serializing() && a.other() && a.untagged());
  EXPECT_FALSE(a.skip_deserializing());
  // One `bound` string fills both sides, so neither pointer may be null.
  ASSERT_NE(a.ser_bound(), nullptr);
  ASSERT_NE(a.de_bound(), nullptr);
  EXPECT_EQ(a.rename_all_rules().serialize, RenameRule::UpperCase);
  // The rule was given for the serialize side alone, so this side must stay at `None` instead of
  // copying it.
  EXPECT_EQ(a.rename_all_rules().deserialize, RenameRule::None);
  EXPECT_EQ(a.serialize_with(), nullptr);
  EXPECT_TRUE(same_tokens(platform::to_tokens(*a.deserialize_with()), "f"));
  const auto& b = read.variants[1];
  EXPECT_TRUE(b.skip_serializing() && b.skip_deserializing());
  // `with` names a module, and the two function paths are built from it by appending `serialize`
  // or `deserialize`: "m::n" becomes `m::n::serialize` and `m::n::deserialize`.
  EXPECT_TRUE(same_tokens(platform::to_tokens(*b.serialize_with()), "m::n::serialize"));
  EXPECT_TRUE(same_tokens(platform::to_tokens(*b.deserialize_with()), "m::n::deserialize"));
  const auto& c = read.variants[2];
  EXPECT_FALSE(c.skip_serializing() || c.skip_deserializing() || c.other() || c.untagged());
  EXPECT_EQ(c.ser_bound(), nullptr);
}

// The appended `serialize` carries the span of the string literal, so a compiler error about that
// function can point at what the user wrote. The separators come from no user text and get the
// call site.
TEST(VariantValues, WithSegmentsTakeThePathSpanAndCallSiteSeparators) {
  const char* text = "enum E { #[korvo(with = \"m\")] A }";
  auto read = read_attrs(text);
  // The quotes belong to the searched text, because the expected span is that of the whole literal
  // and not of the `m` within it.
  auto lit = spanned(text).span_of("\"m\"");
  auto tokens = platform::to_tokens(*read.variants[0].serialize_with());
  // Each colon of `::` is a token of its own, which makes four tokens and puts `serialize` at
  // index 3.
  ASSERT_EQ(tokens.size(), 4u);  // m : : serialize
  EXPECT_EQ(tokens[0].span, lit);
  EXPECT_EQ(tokens[1].span, platform::SourceSpan::call_site());
  EXPECT_EQ(tokens[2].span, platform::SourceSpan::call_site());
  EXPECT_EQ(tokens[3].span, lit);
}

// An empty list and an attribute of another name are passed over without a message. Misplaced
// `borrow` is reported on the whole variant, whereas the other messages point at the key or, for a
// bad rename rule, at the literal. `with` fills both function holders, so a following
// `serialize_with` collides on one side and gives one message, while a second `with` gives two.
TEST(VariantMessages, EachKeyRecordsItsMessageAtItsNode) {
  const char* newtype_only = "#[korvo(borrow)] may only be used on newtype variants";
  expect_messages({
      {"enum E { #[korvo()] #[other] A }", {}},
      {"enum E { #[korvo(frobnicate, skip)] A }",
       {{"unknown korvo variant attribute `frobnicate`", "frobnicate"}}},
      {"enum E { #[korvo(rename_all = \"bogus\")] A }",
       {{"unknown rename rule `rename_all = \"bogus\"`, expected one of \"lowercase\", "
         "\"UPPERCASE\", \"PascalCase\", \"camelCase\", \"snake_case\", "
         "\"SCREAMING_SNAKE_CASE\", \"kebab-case\", \"SCREAMING-KEBAB-CASE\"",
         "\"bogus\""}}},
      {"enum E { #[korvo(borrow)] A }", {{newtype_only, "#[korvo(borrow)] A"}}},
      {"enum E { #[korvo(borrow)] A(&'a str, u8) }",
       {{newtype_only, "#[korvo(borrow)] A(&'a str, u8)"}}},
      {"enum E { #[korvo(borrow = \"'a\")] A { x: &'a str } }",
       {{newtype_only, "#[korvo(borrow = \"'a\")] A { x: &'a str }"}}},
      {"enum E { #[korvo(borrow)] A(&'a str) }", {}},
      // Two-holder keys: one duplicate per holder, serialize side first.
      {"enum E { #[korvo(skip, skip)] A }",
       {{"duplicate korvo attribute `skip_serializing`", "skip"},
        {"duplicate korvo attribute `skip_deserializing`", "skip"}}},
      {"enum E { #[korvo(with = \"m\", serialize_with = \"f\")] A }",
       {{"duplicate korvo attribute `serialize_with`", "serialize_with"}}},
      {"enum E { #[korvo(with = \"m\")] #[korvo(with = \"n\")] A }",
       {{"duplicate korvo attribute `serialize_with`", "with"},
        {"duplicate korvo attribute `deserialize_with`", "with"}}},
      {"enum E { #[korvo(bound = \"\", bound = \"\")] A }",
       {{"duplicate korvo attribute `bound`", "bound"},
        {"duplicate korvo attribute `bound`", "bound"}}},
      // A repeated rename string: only the serialize side reports.
      {"enum E { #[korvo(rename = \"a\", rename = \"b\")] A }",
       {{"duplicate korvo attribute `rename`", "rename"}}},
      {"enum E { #[korvo(rename_all = \"lowercase\")] #[korvo(rename_all = \"UPPERCASE\")] A }",
       {{"duplicate korvo attribute `rename_all`", "rename_all"},
        {"duplicate korvo attribute `rename_all`", "rename_all"}}},
  });
}

// Both literals have the same text and give the same message, yet each side must report its own.
// One bad rule must not keep the other from being read, hence two entries.
TEST(VariantMessages, RenameAllPairReportsEachLiteral) {
  auto m = attr_messages(
      "enum E { #[korvo(rename_all(serialize = \"bogus\", deserialize = \"bogus\"))] A }");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].message, m[1].message);
  EXPECT_EQ(m[0].covers, "\"bogus\"");
}

// An unknown key ends the reading of its list but does not undo what came before: `skip` has set
// both flags, and `other`, which follows `frobnicate`, is not reached.
TEST(VariantValues, KeysBeforeAnEndingErrorStayStored) {
  auto read = read_attrs("enum E { #[korvo(skip, frobnicate, other)] A }");
  EXPECT_TRUE(read.variants[0].skip_serializing());
  EXPECT_TRUE(read.variants[0].skip_deserializing());
  EXPECT_FALSE(read.variants[0].other());
  // A repeated rename still joins the accepted names.
  auto renamed = read_attrs("enum E { #[korvo(rename = \"a\", rename = \"b\")] A }");
  // The first `rename` wins as the name on both sides, although the second is still accepted as
  // input. This is why the repeated string is a duplicate for the serialize side alone.
  EXPECT_EQ(renamed.variants[0].name().serialize_name().value, "a");
  EXPECT_EQ(renamed.variants[0].name().deserialize_name().value, "a");
  EXPECT_EQ(texts(renamed.variants[0].aliases()), (std::vector<std::string>{"a", "b"}));
}

// The numbers give the expected order. The fields of `A` are read before the attributes of `B`, so
// reading all variants first and their fields afterwards would put `bogus3` before `bogus2`.
TEST(VariantRecordingOrder, EachVariantThenItsFields) {
  expect_messages({
      {"enum E { #[korvo(bogus1)] A(#[korvo(bogus2)] u8), #[korvo(bogus3)] B { "
       "#[korvo(bogus4)] x: u8 } }",
       {{"unknown korvo variant attribute `bogus1`", "bogus1"},
        {"unknown korvo field attribute `bogus2`", "bogus2"},
        {"unknown korvo variant attribute `bogus3`", "bogus3"},
        {"unknown korvo field attribute `bogus4`", "bogus4"}}},
  });
}

}  // namespace
}  // namespace korvo::testing
