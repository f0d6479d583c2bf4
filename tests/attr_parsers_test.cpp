// Value forms of `korvo` keys and the list walker's messages, read through
// container, variant and field attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "src/internals/ctxt.hpp"
#include "support/attr_reading.hpp"

namespace korvo::testing {
namespace {

// Printed tokens are separated by the printer's own spacing, so expected text has to follow that
// and not the source: `T: Clone` comes back as `T : Clone`.
std::string tokens_of(const platform::TokenList& t) {
  return platform::to_string(t);
}

// Each expectation pairs a message with the source text its span covers. Where the list ends too
// early there is no token to point at, so the closing delimiter is covered: `#[korvo(rename)]`
// reports at `)`. When a group stands in the place of `=`, its opening delimiter alone is covered,
// as in `tag(x)`.
TEST(ListWalker, MalformedListsEndTheList) {
  expect_messages({
      {"#[korvo = \"x\"] struct S;", {{"expected parentheses: #[korvo(...)]", "="}}},
      {"#[korvo(\"rename\")] struct S;",
       {{"unexpected literal in nested attribute, expected ident", "\"rename\""}}},
      {"#[korvo(, rename = \"a\")] struct S;",
       {{"unexpected token in nested attribute, expected ident", ","}}},
      {"#[korvo(rename = \"a\" \"b\")] struct S;", {{"expected `,`", "\"b\""}}},
      {"#[korvo(tag)] enum E {}", {{"expected `=`", ")"}}},
      {"#[korvo(tag(x))] enum E {}", {{"expected `=`", "("}}},
      {"#[korvo(rename)] struct S;",
       {{"unexpected end of input, expected `=` or parentheses", ")"}}},
      {"#[korvo(rename[x])] struct S;", {{"expected `=` or parentheses", "["}}},
      {"#[korvo(rename())] struct S;",
       {{"unexpected end of input, expected nested attribute", ")"}}},
      {"#[korvo(rename(serialize = \"a\", other = \"b\"))] struct S;",
       {{"malformed rename attribute, expected `rename(serialize = ..., deserialize = ...)`",
         "other"}}},
      {"#[korvo(rename_all(x = \"a\"))] struct S;",
       {{"malformed rename_all attribute, expected `rename_all(serialize = ..., deserialize = "
         "...)`",
         "x"}}},
      {"#[korvo(tag = , content = \"c\")] enum E {}", {{"expected an expression", ","}}},
      {"#[korvo(tag =)] enum E {}", {{"unexpected end of input, expected an expression", ")"}}},
      // Brackets and braces are walked like parentheses; a trailing comma is fine.
      {"#[korvo[deny_unknown_fields,]] #[korvo{transparent}] struct S { a: u8 }", {}},
  });
}

// The unknown word `other` ends the first list, so `deny_unknown_fields` behind it is not read.
// The second attribute is a list of its own and is walked from its start.
TEST(ListWalker, AnEndedListKeepsWhatWasStoredAndLaterListsAreRead) {
  auto read = read_attrs(
      "#[korvo(rename(serialize = \"a\", other = \"b\"), deny_unknown_fields)]\n"
      "#[korvo(rename(deserialize = \"d\"))] struct S;");
  // One message also shows that the `deserialize` of the second list is no repeat: the failed pair
  // left nothing behind in the holder.
  ASSERT_EQ(read.messages.size(), 1u);
  // The pair list failed as a whole: its serialize value is dropped too.
  EXPECT_FALSE(read.cont().name().serialize_renamed());
  EXPECT_FALSE(read.cont().deny_unknown_fields());
  EXPECT_EQ(read.cont().name().deserialize_name().value, "d");
}

// A value that is no string literal is reported over the whole expression, so `("x")` is covered
// with its parentheses. In a pair the hint names the side, `serialize = "..."`, while the
// attribute named is still `rename`. Three equal sides in one pair give one message.
TEST(StringValues, NotAStringAndSuffixes) {
  expect_messages({
      {"#[korvo(rename(serialize = 1))] struct S;",
       {{"expected korvo rename attribute to be a string: `serialize = \"...\"`", "1"}}},
      {"#[korvo(tag = (\"x\"))] enum E {}",
       {{"expected korvo tag attribute to be a string: `tag = \"...\"`", "(\"x\")"}}},
      {"#[korvo(expecting = a::b)] struct S;",
       {{"expected korvo expecting attribute to be a string: `expecting = \"...\"`", "a::b"}}},
      {"#[korvo(rename = \"x\"abc)] struct S;",
       {{"unexpected suffix `abc` on string literal", "\"x\"abc"}}},
      // The literal is still used; a later parse of its value fails.
      {"#[korvo(crate = \"k\"sfx)] struct S;",
       {{"unexpected suffix `sfx` on string literal", "\"k\"sfx"},
        {"failed to parse path: \"k\"", "\"k\"sfx"}}},
      {"#[korvo(rename_all(serialize = \"a\", serialize = \"b\"))] struct S;",
       {{"duplicate korvo attribute `rename_all`", "serialize"}}},
      {"#[korvo(rename(deserialize = \"a\", deserialize = \"b\", deserialize = \"c\"))] "
       "struct S;",
       {{"duplicate korvo attribute `rename`", "deserialize"}}},
  });
}

// Replaces the identifier `X` by `replacement`, as a macro substitution would.
void substitute(platform::TokenList& list, const platform::TokenNode& replacement) {
  // A group that was just put in is walked as well, so the replacement must not contain `X`
  // itself, or the recursion would not end.
  for (auto& tok : list) {
    if (tok.is_ident("X")) tok = replacement;
    if (tok.is_group()) substitute(tok.children, replacement);
  }
}

// A group without delimiters cannot be written in source text, so the item is lexed with a
// placeholder and the group is put in before parsing. The value reader has to look through that
// group to find the literal.
TEST(StringValues, InvisibleGroupAroundALiteralIsAString) {
  auto src = spanned("#[korvo(rename = X)] struct S;");
  substitute(src.tokens,
             platform::make_group(platform::GroupDelimiter::None,
                                  platform::TokenList{platform::make_string_literal("g")}));
  auto item = platform::parse_item(src.tokens);
  ASSERT_TRUE(item.ok());
  internals::ctxt::Ctxt cx;
  auto cont = internals::attr::Container::from_ast(cx, *item);
  EXPECT_TRUE(cx.check().ok());
  EXPECT_EQ(cont.name().serialize_name().value, "g");
}

// `rename` was stored before the missing comma was noticed and stays. In the second list the flag
// is set although `= true` follows its key.
TEST(ListWalker, ItemsBeforeTheStopAreKept) {
  auto read = read_attrs("#[korvo(rename = \"a\" \"b\")] #[korvo(transparent = true)] struct S;");
  EXPECT_EQ(read.cont().name().serialize_name().value, "a");
  EXPECT_TRUE(read.cont().transparent());
}

// Attribute text is outside input: any key with any value, in any form and on
// any node, gives messages and never an internal failure.
TEST(Robustness, EveryKeyWithOddValuesOnEveryNode) {
  // The keys mix container, variant and field ones, so many of them land on a node they are not
  // meant for. `serialize` is normally a word inside a pair, and `r#rename` is a raw identifier.
  const std::vector<std::string> keys = {"alias",
                                         "borrow",
                                         "bound",
                                         "content",
                                         "crate",
                                         "default",
                                         "deny_unknown_fields",
                                         "deserialize_with",
                                         "expecting",
                                         "field_identifier",
                                         "flatten",
                                         "from",
                                         "getter",
                                         "into",
                                         "other",
                                         "remote",
                                         "rename",
                                         "rename_all",
                                         "rename_all_fields",
                                         "serialize_with",
                                         "skip",
                                         "skip_deserializing",
                                         "skip_serializing",
                                         "skip_serializing_if",
                                         "tag",
                                         "transparent",
                                         "try_from",
                                         "untagged",
                                         "variant_identifier",
                                         "with",
                                         "serialize",
                                         "r#rename"};
  // Strings that break off in the middle of a path, type, lifetime list or predicate, then
  // suffixed, raw and byte literals, and tokens that are no string at all.
  const std::vector<std::string> values = {"\"\"",
                                           "\"::\"",
                                           "\"'\"",
                                           "\"'a +\"",
                                           "\"+\"",
                                           "\"<\"",
                                           "\"Self\"",
                                           "\"Self::X\"",
                                           "\"\\u{0}\"",
                                           "\"a::<>\"",
                                           "\"<T as>::x\"",
                                           "\"'a + 'b +\"",
                                           "\"T:\"",
                                           "\"camelCase\"",
                                           "\"x\"y",
                                           "r\"raw\"",
                                           "b\"bytes\"",
                                           "1",
                                           "(x)",
                                           "a b",
                                           "{}",
                                           "[]",
                                           "-"};
  // Four forms for each value: assigned, alone in parentheses, as one side of a pair, and as a
  // pair that repeats a side. With 23 values and the bare key added below, that makes 93 forms.
  std::vector<std::string> forms;
  for (const auto& v : values) {
    forms.push_back(" = " + v);
    forms.push_back("(" + v + ")");
    forms.push_back("(serialize = " + v + ")");
    forms.push_back("(deserialize = " + v + ", deserialize = " + v + ", serialize = " + v + ")");
  }
  // The empty form leaves the key alone in the list, with no value.
  forms.push_back("");
  for (const auto& k : keys) {
    for (const auto& f : forms) {
      const std::string a = "#[korvo(" + k + f + ")]";
      // The attribute stands on the container and, where there are any, on its fields and variants
      // too. 32 keys, 93 forms and 5 items make 14880 reads, so costly work added to this loop is
      // felt quickly.
      for (const std::string& item :
           {a + " struct S<'a> { " + a + " x: &'a str }", a + " struct S(" + a + " u8);",
            a + " struct S;", a + " enum E<'a> { " + a + " V(" + a + " &'a str), " + a + " W }",
            a + " union U { " + a + " x: u8 }"}) {
        // The messages are dropped on purpose: most of these inputs are wrong, and what counts is
        // that reading them returns. The item is printed on failure because the loop variables
        // alone would not show it.
        EXPECT_NO_THROW(read_attrs(item)) << item;
      }
    }
  }
}

// The suffix is reported as an error, yet the text before it is stored as the name.
TEST(StringValues, SuffixedNameIsKept) {
  auto read = read_attrs("#[korvo(rename = \"x\"abc)] struct S;");
  EXPECT_EQ(read.cont().name().serialize_name().value, "x");
}

// A repeat makes its own side empty and leaves the other side standing, unlike an unknown word in
// the pair, which drops both.
TEST(StringValues, RepeatedSideInsideOnePairGivesThatSideNothing) {
  auto read = read_attrs(
      "#[korvo(rename(serialize = \"a\", serialize = \"b\", deserialize = \"c\"))] struct S;");
  EXPECT_FALSE(read.cont().name().serialize_renamed());
  EXPECT_EQ(read.cont().name().deserialize_name().value, "c");
  ASSERT_EQ(read.raw.size(), 1u);
  // The expected span comes from lexing the text a second time, so this string must stay identical
  // to the one read above. Occurrences count from zero: 1 is the second `serialize`.
  EXPECT_EQ(read.raw[0].start, spanned("#[korvo(rename(serialize = \"a\", serialize = \"b\", "
                                       "deserialize = \"c\"))] struct S;")
                                   .span_of("serialize", 1));
}

// The message shows the value with quotes, backslashes and newlines escaped, so it stays on one
// line. For types it also names the key, as in `into = ...`; for paths it gives the value alone.
TEST(ParsedValues, FailuresShowTheValueInDebugForm) {
  expect_messages({
      {"#[korvo(remote = \"a\\\"b\\\\c\\n\")] struct S;",
       {{"failed to parse path: \"a\\\"b\\\\c\\n\"", "\"a\\\"b\\\\c\\n\""}}},
      // Not printable: shown as a code point escape.
      {"#[korvo(into = \"\\u{7f}\")] struct S;",
       {{"failed to parse type: into = \"\\u{7f}\"", "\"\\u{7f}\""}}},
      {"#[korvo(try_from = \"Vec<u8> x\")] struct S;",
       {{"failed to parse type: try_from = \"Vec<u8> x\"", "\"Vec<u8> x\""}}},
      {"struct S { #[korvo(serialize_with = \"\")] a: u8 }",
       {{"failed to parse path: \"\"", "\"\""}}},
  });
}

// Thousands of open brackets must end in one ordinary message at the literal and not use up the
// stack of a recursive parser.
TEST(ParsedValues, AbsurdlyDeepValuesAreLocatedErrors) {
  const std::string parens = std::string(5000, '(') + "u8" + std::string(5000, ')');
  const std::string angles = "T: " + std::string(3000, '<') + std::string(3000, '>');
  // `message_start` is empty for `bound`, whose message comes from the parser and is not fixed
  // here; an empty prefix matches any text.
  struct Case {
    std::string item;
    std::string message_start;
    std::string value;
  };
  for (const Case& c : std::vector<Case>{
           {"#[korvo(from = \"" + parens + "\")] struct S;",
            "failed to parse type: from = ", parens},
           {"#[korvo(remote = \"a" + std::string(3000, '<') + "\")] struct S;",
            "failed to parse path: ", "a" + std::string(3000, '<')},
           {"#[korvo(bound = \"" + angles + "\")] struct S;", "", angles},
           {"struct S<'a> { #[korvo(borrow = \"" + parens + "\")] x: &'a str }",
            "failed to parse borrowed lifetimes: ", parens},
       }) {
    auto m = attr_messages(c.item);
    ASSERT_EQ(m.size(), 1u) << c.message_start;
    // `rfind` with position 0 can match at the start alone, which makes it a prefix test. The
    // failure output is cut to 80 characters because a message can carry the whole value,
    // thousands of characters long.
    EXPECT_EQ(m[0].message.rfind(c.message_start, 0), 0u) << m[0].message.substr(0, 80);
    EXPECT_EQ(m[0].covers, "\"" + c.value + "\"");
  }
}

// An empty string is a valid list of no predicates, and a trailing comma is accepted. For a value
// that is no string, the hint repeats the word in front of the `=`: `bound` in the plain form,
// `deserialize` inside a pair.
TEST(WhereValues, PredicatesFailuresAndEmptyLists) {
  expect_messages({
      {"#[korvo(bound = \"\")] struct S;", {}},
      {"#[korvo(bound = \"T: A, U: B + C,\")] struct S;", {}},
      {"#[korvo(bound = 1)] struct S;",
       {{"expected korvo bound attribute to be a string: `bound = \"...\"`", "1"}}},
      {"#[korvo(bound(deserialize = 1))] struct S;",
       {{"expected korvo bound attribute to be a string: `deserialize = \"...\"`", "1"}}},
  });
  // The parser's own message, placed at the literal.
  auto m = attr_messages("#[korvo(bound = \"T\")] struct S;");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].covers, "\"T\"");
  // A suffixed literal reports its suffix twice.
  auto sfx = attr_messages("#[korvo(bound = \"T: A\"x)] struct S;");
  // The first message comes from reading the literal, the second from parsing its contents. For
  // `crate` the second reads "failed to parse path"; `bound` passes the parser's message on, so
  // here the two are equal.
  ASSERT_EQ(sfx.size(), 2u);
  EXPECT_EQ(sfx[0].message, "unexpected suffix `x` on string literal");
  EXPECT_EQ(sfx[1].message, "unexpected suffix `x` on string literal");
}

// A value that failed is stored as an empty list, not as nothing. The later `bound = "T: A"` is
// therefore a repeat and its predicate is not taken, and `ser_bound()` gives a list without
// entries instead of null.
TEST(WhereValues, FailedSideStillCountsForRepeats) {
  auto read = read_attrs("#[korvo(bound = 1)] #[korvo(bound = \"T: A\")] struct S;");
  ASSERT_EQ(read.messages.size(), 3u);
  EXPECT_EQ(read.messages[1].message, "duplicate korvo attribute `bound`");
  ASSERT_NE(read.cont().ser_bound(), nullptr);
  EXPECT_TRUE(read.cont().ser_bound()->empty());
}

// Tokens parsed out of a string have no place of their own in the source, so they take the span of
// the literal. A compiler error about the bound then points at the attribute.
TEST(WhereValues, PredicateTokensCarryTheLiteralSpan) {
  const char* text = "#[korvo(bound = \"T: Clone\")] struct S;";
  auto read = read_attrs(text);
  auto lit = spanned(text).span_of("\"T: Clone\"");
  auto printed = platform::to_tokens(read.cont().de_bound()->at(0));
  EXPECT_EQ(tokens_of(printed), "T : Clone");
  for (const auto& tok : printed) EXPECT_EQ(tok.span, lit);
}

// A trailing `+` is accepted, but a list without lifetimes is an error of its own. With a suffix
// there are two messages, one for the suffix and one for the parse that then fails.
TEST(LifetimeValues, Messages) {
  expect_messages({
      {"struct S<'a> { #[korvo(borrow = \"'a + 'a\")] x: &'a str }",
       {{"duplicate borrowed lifetime `'a`", "\"'a + 'a\""}}},
      {"struct S<'a> { #[korvo(borrow = \"'a +\")] x: &'a str }", {}},
      {"struct S<'a> { #[korvo(borrow = \"\")] x: &'a str }",
       {{"at least one lifetime must be borrowed", "\"\""}}},
      {"struct S<'a> { #[korvo(borrow = \"a\")] x: &'a str }",
       {{"failed to parse borrowed lifetimes: \"a\"", "\"a\""}}},
      {"struct S<'a> { #[korvo(borrow = \"'a 'b\")] x: &'a str }",
       {{"failed to parse borrowed lifetimes: \"'a 'b\"", "\"'a 'b\""}}},
      {"struct S<'a> { #[korvo(borrow = \"'a\"s)] x: &'a str }",
       {{"unexpected suffix `s` on string literal", "\"'a\"s"},
        {"failed to parse borrowed lifetimes: \"'a\"", "\"'a\"s"}}},
      // Duplicates found before the failure stay recorded.
      {"enum E<'a> { #[korvo(borrow = \"'a + 'a + 1\")] V(&'a str) }",
       {{"duplicate borrowed lifetime `'a`", "\"'a + 'a + 1\""},
        {"failed to parse borrowed lifetimes: \"'a + 'a + 1\"", "\"'a + 'a + 1\""}}},
  });
}

// The attribute says `'b + 'a` and the set gives a, b. The order does not depend on how the user
// wrote the list, and neither does generated code that follows it. Names come without the
// apostrophe.
TEST(LifetimeValues, SetIsOrderedByName) {
  auto read = read_attrs("struct S<'a, 'b> { #[korvo(borrow = \"'b + 'a\")] x: P<'a, 'b> }");
  std::vector<std::string> names;
  for (const auto& lt : read.field(0).borrowed_lifetimes()) names.push_back(lt.name().str());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace korvo::testing
