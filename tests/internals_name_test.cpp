/*
 * Checks how names taken from literals, identifiers and attributes are compared, printed and
 * merged, and how symbols match paths. A `Name` pairs text with a span but compares by text alone,
 * which decides what sets of names keep. `MultiName` starts from the source name, lets rename
 * attributes override each side separately, and holds the accepted aliases in such a set.
 * Attribute holders are built on a `Ctxt`, which has to be checked before it goes out of scope, so
 * those tests finish with `cx.check()`.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/parser.hpp"
#include "platform/syntax.hpp"
#include "src/internals/attr_holders.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/name.hpp"
#include "src/internals/symbol.hpp"
#include "support/expansion.hpp"

namespace {

using korvo::internals::ctxt::Ctxt;
using korvo::internals::name::MultiName;
using korvo::internals::name::Name;
using korvo::platform::SourceSpan;
using korvo::platform::TokenList;
namespace attr = korvo::internals::attr;
namespace symbol = korvo::internals::symbol;

Name name(const char* text, uint32_t span) {
  return Name{text, SourceSpan{span}};
}

// Lists names in set order with their spans. Comparing `Name` values directly would hide a wrong
// span, since equality ignores it.
std::vector<std::pair<std::string, uint32_t>> dump(const std::set<Name>& names) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (const Name& n : names) out.emplace_back(n.value, n.span.index);
  return out;
}

TEST(Name, ComparesByTextAloneInByteOrder) {
  EXPECT_EQ(name("a", 1), name("a", 2));
  EXPECT_NE(name("a", 1), name("b", 1));
  std::set<Name> names{name("a", 1), name("a", 2), name("b", 3), name("Zed", 4), name("é", 5)};
  // Upper-case ASCII before lower-case, non-ASCII after both; first span kept.
  EXPECT_EQ(dump(names), (std::vector<std::pair<std::string, uint32_t>>{
                             {"Zed", 4}, {"a", 1}, {"b", 3}, {"é", 5}}));
}

TEST(Name, FromLiteralUnescapesAndPrintsBackAtItsSpan) {
  // The raw string holds the literal as source text, quotes and backslashes included. Each escape
  // becomes one character in the value and is written out again by `to_tokens`.
  auto source = korvo::testing::spanned(R"("say \"hi\"\n")");
  auto lit = korvo::platform::string_lit_from_token(source.tokens[0]);
  ASSERT_TRUE(lit.has_value());
  Name n = Name::from(*lit);
  EXPECT_EQ(n.value, "say \"hi\"\n");
  EXPECT_EQ(n.span, source.tokens[0].span);
  TokenList out;
  n.to_tokens(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is_literal());
  EXPECT_EQ(out[0].text, R"("say \"hi\"\n")");
  EXPECT_EQ(out[0].span, source.tokens[0].span);
  // `fmt` gives the bare value, without the quotes or escapes of the token.
  EXPECT_EQ(n.fmt(), "say \"hi\"\n");
}

// Short plain names take a shortcut: each must give the escaped literal's token.
TEST(Name, TokenIsTheEscapedLiteral) {
  // 21 characters plus two quotes make 23 bytes. The case with one more `a` lies just past that
  // limit, so both sides of it are covered.
  const std::string longest(21, 'a');  // with its quotes, the most a token holds inline
  // The other cases pair plain text with characters that may need escaping: a quote, a backslash,
  // a tab, the DEL byte and a non-ASCII letter.
  for (const std::string& text : {std::string(), std::string("field"), std::string("a b~"), longest,
                                  longest + "a", std::string("q\"x"), std::string("b\\s"),
                                  std::string("tab\t"), std::string("\x7f"), std::string("é")}) {
    korvo::platform::TokenNode expected = korvo::platform::make_string_literal(text, SourceSpan{7});
    korvo::platform::TokenNode got = Name{text, SourceSpan{7}}.to_token();
    EXPECT_EQ(got.kind, expected.kind) << text;
    EXPECT_EQ(got.text, expected.text) << text;
    EXPECT_EQ(got.span, expected.span) << text;
    EXPECT_EQ(got.spacing, expected.spacing) << text;
    EXPECT_EQ(got.span_open, expected.span_open) << text;
    EXPECT_EQ(got.span_close, expected.span_close) << text;
  }
}

TEST(Name, FromIdentifierKeepsTextAndSpan) {
  auto source = korvo::testing::spanned("r#type field");
  // `unraw` drops the `r#` prefix but keeps the token's span, so errors still point at the
  // identifier as written.
  Name raw = Name::from(attr::unraw(source.tokens[0]));
  EXPECT_EQ(raw.value, "type");
  EXPECT_EQ(raw.span, source.tokens[0].span);
  EXPECT_EQ(Name::from(source.tokens[1]).value, "field");
}

TEST(MultiName, SourceNameFillsTheSidesNoAttributeSet) {
  Ctxt cx;
  attr::Attr<Name> ser(cx, symbol::RENAME);
  attr::Attr<Name> de(cx, symbol::RENAME);
  ser.set(TokenList{}, name("out", 2));
  // Only the serialize side was set, so the deserialize side falls back to "src" at span 1. A null
  // alias pointer stands for no aliases.
  MultiName m = MultiName::from_attrs(name("src", 1), std::move(ser), std::move(de), nullptr);
  EXPECT_TRUE(m.serialize_renamed());
  EXPECT_FALSE(m.deserialize_renamed());
  EXPECT_EQ(m.serialize_name().value, "out");
  EXPECT_EQ(m.deserialize_name().value, "src");
  EXPECT_EQ(m.deserialize_name().span.index, 1u);
  // The deserialize name joins the accepted names only with the rename step.
  EXPECT_TRUE(m.deserialize_aliases().empty());
  // Replacing the text keeps the span of the name it came from, hence "renamed" at 1. The new name
  // enters the alias set only through the next call.
  m.set_deserialize_text("renamed");
  m.accept_deserialize_name();
  EXPECT_EQ(dump(m.deserialize_aliases()),
            (std::vector<std::pair<std::string, uint32_t>>{{"renamed", 1}}));
  // Needed even though no error is expected: an unchecked context throws from its destructor.
  EXPECT_TRUE(cx.check().ok());
}

TEST(MultiName, AliasesAreASetKeepingTheFirstSpan) {
  Ctxt cx;
  attr::VecAttr<Name> aliases(cx, symbol::RENAME);
  aliases.insert(TokenList{}, name("b", 1));
  aliases.insert(TokenList{}, name("a", 2));
  // This repeats "b", so the set keeps the entry from span 1 and drops the one from span 3.
  // Iteration then gives "a" before "b", whatever the insertion order.
  aliases.insert(TokenList{}, name("b", 3));
  MultiName m = MultiName::from_attrs(name("x", 9), attr::Attr<Name>(cx, symbol::RENAME),
                                      attr::Attr<Name>(cx, symbol::RENAME), &aliases);
  EXPECT_EQ(dump(m.deserialize_aliases()),
            (std::vector<std::pair<std::string, uint32_t>>{{"a", 2}, {"b", 1}}));
  // Accepting a name already present keeps the alias's span.
  m.set_deserialize_text("b");
  m.accept_deserialize_name();
  EXPECT_EQ(dump(m.deserialize_aliases()),
            (std::vector<std::pair<std::string, uint32_t>>{{"a", 2}, {"b", 1}}));
  EXPECT_TRUE(cx.check().ok());
}

TEST(Symbol, EqualsOnlyThePathThatIsExactlyTheWord) {
  struct Case {
    const char* path;
    bool equal;
  };
  // One word differs from the symbol in each false case: a leading `::`, an extra segment before
  // or after, generic arguments even when empty, a raw prefix, or letter case.
  for (const Case& c : std::vector<Case>{{"korvo", true},
                                         {"::korvo", false},
                                         {"korvo::x", false},
                                         {"x::korvo", false},
                                         {"korvo<T>", false},
                                         {"korvo::<>", false},
                                         {"r#korvo", false},
                                         {"Korvo", false}}) {
    auto path = korvo::platform::parse_path(korvo::testing::rust(c.path));
    ASSERT_TRUE(path.ok()) << c.path;
    EXPECT_EQ(*path == symbol::KORVO, c.equal) << c.path;
    // Also covers the inequality operator with the operands swapped, which must give the opposite
    // answer.
    EXPECT_EQ(symbol::KORVO != *path, !c.equal) << c.path;
  }
  // `crate` is a keyword rather than an ordinary identifier, yet it must parse as a path and match
  // its symbol in the same way.
  auto crate = korvo::platform::parse_path(korvo::testing::rust("crate"));
  ASSERT_TRUE(crate.ok());
  EXPECT_TRUE(*crate == symbol::CRATE);
  EXPECT_EQ(symbol::SKIP_SERIALIZING_IF.text(), "skip_serializing_if");
}

}  // namespace
