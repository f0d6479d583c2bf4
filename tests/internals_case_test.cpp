/*
 * Tests the rename rules: parsing a rule from its name, the error text for an unknown name, and
 * the result of each rule on variant and field names. Two tables hold one input per row and one
 * result per rule, and expect_table runs both of them. The column order is that of kAllRules, so
 * the list and the tables have to change together. Variants are read as PascalCase and fields as
 * snake_case, which is why the same rule can treat equal text differently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/internals/case.hpp"

namespace {

using korvo::internals::case_::ParseError;
using korvo::internals::case_::RenameRule;

// The position of a rule here is its column in the tables below. The string beside None is just a
// label for test output.
const std::vector<std::pair<const char*, RenameRule>> kAllRules = {
    {"None", RenameRule::None},
    {"lowercase", RenameRule::LowerCase},
    {"UPPERCASE", RenameRule::UpperCase},
    {"PascalCase", RenameRule::PascalCase},
    {"camelCase", RenameRule::CamelCase},
    {"snake_case", RenameRule::SnakeCase},
    {"SCREAMING_SNAKE_CASE", RenameRule::ScreamingSnakeCase},
    {"kebab-case", RenameRule::KebabCase},
    {"SCREAMING-KEBAB-CASE", RenameRule::ScreamingKebabCase},
};

TEST(RenameRule, FromStrFindsExactNamesOnly) {
  for (const auto& [name, rule] : kAllRules) {
    // None has no spelling that from_str accepts; the loop below checks that "None" is refused.
    if (rule == RenameRule::None) continue;
    auto found = RenameRule::from_str(name);
    ASSERT_TRUE(korvo::platform::holds_alternative<RenameRule>(found)) << name;
    EXPECT_EQ(korvo::platform::get<RenameRule>(found), rule) << name;
  }
  // Matching is exact: other letter case, a trailing space and empty text all fail, and the error
  // keeps the text as given.
  for (const char* bad : {"Snake_Case", "snake_case ", "", "None", "none"}) {
    auto found = RenameRule::from_str(bad);
    ASSERT_TRUE(korvo::platform::holds_alternative<ParseError>(found)) << bad;
    EXPECT_EQ(korvo::platform::get<ParseError>(found).unknown, bad);
  }
}

TEST(RenameRule, ParseErrorMessage) {
  const std::string expected_tail =
      "`, expected one of \"lowercase\", \"UPPERCASE\", \"PascalCase\", \"camelCase\", "
      "\"snake_case\", \"SCREAMING_SNAKE_CASE\", \"kebab-case\", \"SCREAMING-KEBAB-CASE\"";
  EXPECT_EQ(ParseError{"bogus"}.text(),
            "unknown rename rule `rename_all = \"bogus\"" + expected_tail);
  // The quote and the line break must come out as escapes, so the message stays on one line.
  EXPECT_EQ(ParseError{"a\"b\nc"}.text(),
            "unknown rename rule `rename_all = \"a\\\"b\\nc\"" + expected_tail);
  // Debug form: combining marks and invisible characters are escaped.
  EXPECT_EQ(ParseError{"e\xCC\x81\xE2\x80\x8B'"}.text(),
            "unknown rename rule `rename_all = \"e\\u{301}\\u{200b}'\"" + expected_tail);
}

struct Case {
  const char* input;
  // One expected result per rule, in the order of kAllRules.
  std::vector<const char*> expected;
};

// Runs each input through each rule, as a variant name or as a field name depending on the flag. A
// row shorter than kAllRules would be read past its end.
void expect_table(const std::vector<Case>& cases, bool variant) {
  for (const Case& c : cases) {
    for (size_t i = 0; i < kAllRules.size(); ++i) {
      RenameRule rule = kAllRules[i].second;
      std::string got = variant ? rule.apply_to_variant(c.input) : rule.apply_to_field(c.input);
      EXPECT_EQ(got, c.expected[i]) << c.input << " under " << kAllRules[i].first;
      // Renaming skips the rules that claim to keep names.
      if (variant ? rule.keeps_variants() : rule.keeps_fields()) {
        // Checked in one direction only. UPPERCASE leaves the field "0" unchanged but cannot claim
        // to keep fields, since foo_bar becomes FOO_BAR.
        EXPECT_EQ(got, c.input) << c.input << " kept by " << kAllRules[i].first;
      }
    }
  }
}

// Each upper-case letter after the first character starts a word, so IOError gives i_o_error. An
// underscore already present stays and another is added, so Foo_Bar gives foo__bar. PascalCase
// changes nothing here, and camelCase lowers just the first letter.
TEST(RenameRule, Variants) {
  // None, lower, UPPER, Pascal, camel, snake, SCREAMING, kebab, SCREAMING-KEBAB
  expect_table(
      {
          {"Outcome",
           {"Outcome", "outcome", "OUTCOME", "Outcome", "outcome", "outcome", "OUTCOME", "outcome",
            "OUTCOME"}},
          {"VeryTasty",
           {"VeryTasty", "verytasty", "VERYTASTY", "VeryTasty", "veryTasty", "very_tasty",
            "VERY_TASTY", "very-tasty", "VERY-TASTY"}},
          {"IOError",
           {"IOError", "ioerror", "IOERROR", "IOError", "iOError", "i_o_error", "I_O_ERROR",
            "i-o-error", "I-O-ERROR"}},
          {"Foo_Bar",
           {"Foo_Bar", "foo_bar", "FOO_BAR", "Foo_Bar", "foo_Bar", "foo__bar", "FOO__BAR",
            "foo--bar", "FOO--BAR"}},
          {"A", {"A", "a", "A", "A", "a", "a", "A", "a", "A"}},
          {"", {"", "", "", "", "", "", "", "", ""}},
          // A non-ASCII first letter stays as it is: only ASCII letters change
          // case, and an upper-case first character is not preceded by `_`.
          {"ÉtatMajor",
           {"ÉtatMajor", "Étatmajor", "ÉTATMAJOR", "ÉtatMajor", "ÉtatMajor", "État_major",
            "ÉTAT_MAJOR", "État-major", "ÉTAT-MAJOR"}},
          // Any Unicode upper-case letter starts a word; it keeps its case.
          {"FooÉtat",
           {"FooÉtat", "fooÉtat", "FOOÉTAT", "FooÉtat", "fooÉtat", "foo_État", "FOO_ÉTAT",
            "foo-État", "FOO-ÉTAT"}},
          {"ΣΩ", {"ΣΩ", "ΣΩ", "ΣΩ", "ΣΩ", "ΣΩ", "Σ_Ω", "Σ_Ω", "Σ-Ω", "Σ-Ω"}},
      },
      true);
}

// PascalCase and camelCase drop underscores and raise the letter after them, so a__b gives AB and
// aB, and "__" becomes empty. Upper-case letters do not split a field name: fooBar stays fooBar
// under snake_case. The kebab rules swap each underscore for a hyphen, so _private gives -private.
TEST(RenameRule, Fields) {
  // None, lower, UPPER, Pascal, camel, snake, SCREAMING, kebab, SCREAMING-KEBAB
  expect_table(
      {
          {"foo_bar",
           {"foo_bar", "foo_bar", "FOO_BAR", "FooBar", "fooBar", "foo_bar", "FOO_BAR", "foo-bar",
            "FOO-BAR"}},
          {"fooBar",
           {"fooBar", "fooBar", "FOOBAR", "FooBar", "fooBar", "fooBar", "FOOBAR", "fooBar",
            "FOOBAR"}},
          {"_private",
           {"_private", "_private", "_PRIVATE", "Private", "private", "_private", "_PRIVATE",
            "-private", "-PRIVATE"}},
          {"a__b", {"a__b", "a__b", "A__B", "AB", "aB", "a__b", "A__B", "a--b", "A--B"}},
          {"x_1", {"x_1", "x_1", "X_1", "X1", "x1", "x_1", "X_1", "x-1", "X-1"}},
          {"__", {"__", "__", "__", "", "", "__", "__", "--", "--"}},
          {"0", {"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
          {"", {"", "", "", "", "", "", "", "", ""}},
          // A non-ASCII letter after `_` or first is kept whole and unchanged.
          {"état_ßig",
           {"état_ßig", "état_ßig", "éTAT_ßIG", "étatßig", "étatßig", "état_ßig", "éTAT_ßIG",
            "état-ßig", "éTAT-ßIG"}},
      },
      false);
}

// A rule that is set wins over the fallback; None gives way to it.
TEST(RenameRule, Or) {
  EXPECT_EQ(RenameRule(RenameRule::None).or_(RenameRule::CamelCase), RenameRule::CamelCase);
  EXPECT_EQ(RenameRule(RenameRule::SnakeCase).or_(RenameRule::CamelCase), RenameRule::SnakeCase);
  EXPECT_EQ(RenameRule(RenameRule::None).or_(RenameRule::None), RenameRule::None);
}

}  // namespace
