// Value holders: first value wins, every repeat is recorded at its own key.
#include <gtest/gtest.h>

#include <string>

#include "src/internals/attr.hpp"
#include "src/internals/attr_holders.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/symbol.hpp"
#include "support/attr_reading.hpp"

namespace korvo::testing {
namespace {

namespace attr = internals::attr;
namespace sym = internals::symbol;
using internals::case_::RenameRule;
using platform::SourceSpan;

// A key path `word` at span `n`.
platform::PathSyntax key(uint32_t n, std::string_view word = "rename") {
  // The path is a single identifier token, so its start and end spans are equal; the tests rely on
  // this when they compare both ends with the same number.
  return platform::PathSyntax::from_ident(platform::make_ident(word, SourceSpan{n}));
}

// An ok result from `check()` means nothing was recorded and becomes an empty list. Read the
// holders before calling this: `at_most_one` records its message while being read, so a later read
// would be missed here.
std::vector<platform::SyntaxErrorMessage> messages_of(internals::ctxt::Ctxt& cx) {
  auto st = cx.check();
  return st.ok() ? std::vector<platform::SyntaxErrorMessage>{} : st.error().messages();
}

// Three sets give two messages, at keys 2 and 3, while the value and span of key 1 are kept.
TEST(AttrHolder, FirstValueWinsAndEachRepeatIsReportedAtItsKey) {
  internals::ctxt::Ctxt cx;
  attr::Attr<std::string> holder(cx, sym::RENAME);
  holder.set(key(1), "a");
  holder.set(key(2), "b");
  holder.set(key(3), "c");
  auto kept = holder.get_with_span();
  auto m = messages_of(cx);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].message, "duplicate korvo attribute `rename`");
  EXPECT_EQ(m[0].start, SourceSpan{2});
  EXPECT_EQ(m[1].start, SourceSpan{3});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->second, "a");
  // The span of the winning occurrence.
  EXPECT_EQ(kept->first.start, SourceSpan{1});
  EXPECT_EQ(kept->first.end, SourceSpan{1});
}

TEST(AttrHolder, SetOptAndSetIfNone) {
  internals::ctxt::Ctxt cx;
  attr::Attr<int> a(cx, sym::TAG);
  a.set(key(1, "tag"), 1);
  a.set_opt(key(2, "tag"), std::nullopt);  // nothing to report
  // A second holder with the same symbol and context has its own state: the value `a` took at key
  // 1 does not make the ones given to `b` repeats.
  attr::Attr<int> b(cx, sym::TAG);
  b.set_if_none(7);
  b.set_if_none(8);         // silently discarded
  b.set(key(3, "tag"), 9);  // a silent value still counts
  auto bv = b.get_with_span();
  EXPECT_EQ(a.get(), 1);
  ASSERT_TRUE(bv);
  EXPECT_EQ(bv->second, 7);
  // A value from `set_if_none` comes without a key, so its span is the call site.
  EXPECT_EQ(bv->first.start, SourceSpan::call_site());
  EXPECT_EQ(bv->first.end, SourceSpan::call_site());
  auto m = messages_of(cx);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].message, "duplicate korvo attribute `tag`");
  EXPECT_EQ(m[0].start, SourceSpan{3});
}

TEST(AttrHolder, EmptyHolderGivesNothing) {
  internals::ctxt::Ctxt cx;
  attr::Attr<int> a = attr::Attr<int>::none(cx, sym::TAG);
  EXPECT_FALSE(a.get_with_span());
  EXPECT_TRUE(cx.check().ok());
}

// The message names the symbol the holder was made with, `skip_serializing`, and not the word at
// the key, which is `skip` here.
TEST(BoolAttrHolder, RepeatIsReportedAndTheFlagStaysSet) {
  internals::ctxt::Ctxt cx;
  attr::BoolAttr flag(cx, sym::SKIP_SERIALIZING);
  EXPECT_FALSE(flag.get());
  flag.set_true(key(1, "skip"));
  flag.set_true(key(2, "skip"));
  EXPECT_TRUE(flag.get());
  auto where = flag.get_with_span();
  ASSERT_TRUE(where);
  EXPECT_EQ(where->start, SourceSpan{1});
  auto m = messages_of(cx);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].message, "duplicate korvo attribute `skip_serializing`");
  EXPECT_EQ(m[0].start, SourceSpan{2});
}

// `insert` takes repeats without a message; the check is made when `at_most_one` is called. Three
// values give one message, at key 2, and no value, where `Attr` would have kept the first.
TEST(VecAttrHolder, AtMostOneReportsOnceAtTheSecondAndKeepsNothing) {
  internals::ctxt::Ctxt cx;
  attr::VecAttr<int> v(cx, sym::RENAME_ALL);
  v.insert(key(1, "serialize"), 1);
  v.insert(key(2, "serialize"), 2);
  v.insert(key(3, "serialize"), 3);
  EXPECT_FALSE(v.at_most_one());
  attr::VecAttr<int> one(cx, sym::RENAME_ALL);
  one.insert(key(4), 4);
  EXPECT_EQ(one.at_most_one(), 4);
  attr::VecAttr<int> all(cx, sym::RENAME);
  all.insert(key(5), 5);
  all.insert(key(6), 6);
  EXPECT_EQ(all.get(), (std::vector<int>{5, 6}));  // no check
  // Of the three holders just `v` adds a message: `one` holds a single value, and `all` is read
  // through `get`.
  auto m = messages_of(cx);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].message, "duplicate korvo attribute `rename_all`");
  EXPECT_EQ(m[0].start, SourceSpan{2});
}

// The prefix is `r#`, both characters together, so a plain `r` and a word starting with other
// letters stay whole. The span is carried over unchanged.
TEST(Unraw, StripsOnlyTheRawPrefix) {
  auto raw = attr::unraw(platform::make_ident("r#match", SourceSpan{5}));
  EXPECT_EQ(raw.text, "match");
  EXPECT_EQ(raw.span, SourceSpan{5});
  EXPECT_EQ(attr::unraw(platform::make_ident("matches")).text, "matches");
  EXPECT_EQ(attr::unraw(platform::make_ident("r")).text, "r");
  // The name form agrees.
  for (const char* text : {"r#match", "matches", "r", "r#r"}) {
    auto ident = platform::make_ident(text, SourceSpan{6});
    auto name = attr::unraw_name(ident);
    EXPECT_EQ(name.value, attr::unraw(ident).text) << text;
    EXPECT_EQ(name.span, SourceSpan{6});
  }
}

// The sides are settled apart: serialize keeps SnakeCase although the other rules offer CamelCase,
// and deserialize is None and so takes KebabCase.
TEST(RenameAllRulesOr, EachSideFallsBackOnlyWhenNone) {
  attr::RenameAllRules mine{RenameRule::SnakeCase, RenameRule::None};
  attr::RenameAllRules theirs{RenameRule::CamelCase, RenameRule::KebabCase};
  auto both = mine.or_(theirs);
  EXPECT_EQ(both.serialize, RenameRule::SnakeCase);
  EXPECT_EQ(both.deserialize, RenameRule::KebabCase);
}

}  // namespace
}  // namespace korvo::testing
