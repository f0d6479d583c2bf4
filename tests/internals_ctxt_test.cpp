/*
 * Records errors in a `Ctxt`, ends it with `check()` and compares what comes back. A context
 * collects plain messages placed at a node's tokens as well as whole `SyntaxError` values, and
 * must be checked exactly once: dropping it unchecked throws, and so does using it afterwards.
 * Tests that keep a context therefore end by calling `check()`, while the ones that drop it wrap
 * its whole scope in a handler. The last test compares `printed_span` of a path with the span of
 * the tokens that path prints.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/parser.hpp"
#include "platform/syntax_error.hpp"
#include "platform/token.hpp"
#include "src/internals/case.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/symbol.hpp"
#include "support/syntax_testing.hpp"

namespace {

using korvo::internals::ctxt::Ctxt;
using korvo::platform::GroupDelimiter;
using korvo::platform::InternalError;
using korvo::platform::make_group;
using korvo::platform::make_ident;
using korvo::platform::make_punct;
using korvo::platform::PunctSpacing;
using korvo::platform::SourceSpan;
using korvo::platform::Status;
using korvo::platform::SyntaxError;
using korvo::platform::TokenList;

struct Msg {
  std::string text;
  uint32_t start;
  uint32_t end;
  friend bool operator==(const Msg&, const Msg&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{" << m.text << " @" << m.start << ".." << m.end << "}";
  }
};

// Flattens the status to one entry per message, so an error that combines several yields several
// entries in their order. An ok status gives an empty list.
std::vector<Msg> messages(const Status& status) {
  std::vector<Msg> out;
  if (status.ok()) return out;
  for (const auto& m : status.error().messages())
    out.push_back({m.message, m.start.index, m.end.index});
  return out;
}

SourceSpan at(uint32_t i) {
  return SourceSpan{i};
}

TEST(Ctxt, UncheckedRecordingComesBackEmpty) {
  Ctxt cx;
  EXPECT_TRUE(cx.check().ok());
}

TEST(Ctxt, ErrorsComeBackInRecordingOrderWithTheirNodeSpans) {
  Ctxt cx;
  // Recorded out of span order on purpose: the order is the recording order.
  TokenList three{make_ident("a", at(7)), make_punct(':', PunctSpacing::Alone, at(8)),
                  make_ident("b", at(9))};
  // Only the outer tokens set the range: the list runs from 7 to 9, and the colon at 8 leaves no
  // trace in the result.
  cx.error_spanned_by(three, "A");
  cx.error_spanned_by(make_ident("v", at(3)), "B");
  // With no token to point at, both ends fall back to index 0.
  cx.error_spanned_by(TokenList{}, "C");
  // A group counts as one token: its whole span.
  cx.error_spanned_by(make_group(GroupDelimiter::Brace, TokenList{make_ident("x", at(5))}, at(4)),
                      "D");
  EXPECT_EQ(messages(cx.check()),
            (std::vector<Msg>{{"A", 7, 9}, {"B", 3, 3}, {"C", 0, 0}, {"D", 4, 4}}));
}

TEST(Ctxt, LocatedErrorsKeepTheirMessagesInPlace) {
  Ctxt cx;
  cx.error_spanned_by(make_ident("a", at(1)), "before");
  SyntaxError two(at(2), at(3), "first");
  two.combine(SyntaxError(at(4), "second"));
  // Unlike `error_spanned_by`, this keeps the error's own spans: 2..3 for the first message and
  // 4..4 for the combined one.
  cx.syntax_error(two);
  cx.error_spanned_by(make_ident("b", at(5)), "after");
  EXPECT_EQ(
      messages(cx.check()),
      (std::vector<Msg>{{"before", 1, 1}, {"first", 2, 3}, {"second", 4, 4}, {"after", 5, 5}}));
}

TEST(Ctxt, MessageValuesUseTheirTextForm) {
  Ctxt cx;
  SyntaxError several(at(1), "only this");
  several.combine(SyntaxError(at(2), "not this"));
  // Used as a message value, a combined error gives only its first text. Its own spans 1 and 2 are
  // dropped, and the node's 6 takes their place.
  cx.error_spanned_by(make_ident("x", at(6)), several);
  cx.error_spanned_by(make_ident("x", at(6)), korvo::internals::symbol::RENAME_ALL);
  cx.error_spanned_by(make_ident("x", at(6)), korvo::internals::case_::ParseError{"x"});
  std::vector<Msg> got = messages(cx.check());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Msg{"only this", 6, 6}));
  EXPECT_EQ(got[1].text, "rename_all");
  // `rfind` with position 0 matches only at the start, so this is a prefix test and the rest of
  // the text stays open.
  EXPECT_EQ(got[2].text.rfind("unknown rename rule `rename_all = \"x\"`", 0), 0u);
}

TEST(Ctxt, DroppingUncheckedIsAnInternalFailure) {
  // The destructor throws at the closing brace of the `try` block, so the context must live inside
  // it. The recorded "lost" does not show up in the text of the exception.
  try {
    Ctxt cx;
    cx.error_spanned_by(TokenList{}, "lost");
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "forgot to check for errors");
    return;
  }
  FAIL() << "an unchecked context ended silently";
}

TEST(Ctxt, DroppingUncheckedWithoutErrorsIsStillAFailure) {
  // The inner braces end the context's life inside the checked statement; declared outside, it
  // would throw where the macro cannot see it.
  EXPECT_THROW({ Ctxt cx; }, InternalError);
}

TEST(Ctxt, AnotherFailureInFlightIsTheOneReported) {
  // The context unwinds with the first failure; a second throw would end the
  // process instead of reporting it.
  try {
    Ctxt cx;
    throw std::runtime_error("first failure");
  } catch (const InternalError&) {
    FAIL() << "the unchecked context replaced the failure in flight";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first failure");
  }
}

TEST(Ctxt, UseAfterCheckIsAnInternalFailure) {
  // A clean first `check()` still closes the context. The refused calls below leave it closed, so
  // its destructor has nothing to report when the test ends.
  Ctxt cx;
  EXPECT_TRUE(cx.check().ok());
  EXPECT_THROW(cx.error_spanned_by(TokenList{}, "late"), InternalError);
  EXPECT_THROW(cx.syntax_error(SyntaxError(at(1), "late")), InternalError);
  EXPECT_THROW((void)cx.check(), InternalError);
}

// Key paths are spanned without printing them; any path must come out as
// the printed one would.
TEST(PrintedSpan, PathsAgreeWithTheirPrintedTokens) {
  using korvo::internals::ctxt::PrintedSpan;
  for (const char* source :
       {"a", "::a", "a::b::c", "::a::b", "a::<T>", "a::b<'x>", "Fn(u8) -> u8", "crate::m::f"}) {
    SCOPED_TRACE(source);
    // Each token gets its own span, so a first or last token picked wrongly would show up as a
    // different index.
    auto path = korvo::platform::parse_path(korvo::platform::syntax_testing::lex_distinct(source));
    ASSERT_TRUE(path.ok()) << path.error().text();
    PrintedSpan fast = korvo::internals::ctxt::printed_span(*path);
    PrintedSpan printed = PrintedSpan::of(korvo::platform::to_tokens(*path));
    EXPECT_EQ(fast.start, printed.start);
    EXPECT_EQ(fast.end, printed.end);
    // Guards against both sides agreeing merely because neither found a token.
    EXPECT_NE(fast.end, SourceSpan::call_site());
  }
  korvo::platform::PathSyntax empty;
  EXPECT_EQ(korvo::internals::ctxt::printed_span(empty).start, SourceSpan::call_site());
}

}  // namespace
