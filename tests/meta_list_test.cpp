// The attribute-list walker and the cursor its key routines receive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "support/syntax_testing.hpp"

namespace korvo::platform {
namespace {

using namespace korvo::platform::syntax_testing;

// Key routines for the walk: `flag` reads nothing, `value` reads `= expr`,
// `nested` walks a nested list, `boom` reads a value and then fails with an
// item error; any other key is taken as a flag. Keys are matched by the
// last segment of the item's path.
struct Walk {
  // Keys in the order visited, nested ones included; a value that was read follows its key as a
  // separate `= ...` entry.
  std::vector<std::string> seen;

  Status operator()(MetaItemCursor& m) {
    // Recorded before anything is read, so an item whose value fails to parse still appears in
    // seen.
    seen.push_back(to_string(to_tokens(m.path())));
    std::string key = m.path().segments.last().ident.text.str();
    if (key == "value" || key == "boom") {
      auto value = m.parse_value();
      if (!value.ok()) return std::move(value).error();
      seen.push_back("= " + to_string(to_tokens(*value)));
      // Raised only after the value is read, which lets the error cover the whole item: for `boom
      // = 1 + 2` it runs from `boom` to `2`.
      if (key == "boom") return m.error("boom");
    }
    if (key == "nested") {
      // Nested items go through this same object, so their keys land in the same list right after
      // `nested`.
      return m.parse_nested([this](MetaItemCursor& inner) { return (*this)(inner); });
    }
    return ok_status();
  }
};

// Gets a parsed attribute by placing the tokens in front of a small struct and parsing the two as
// one item. The caller's list is copied, not changed, so it can still be used to look up spans.
AttributeSyntax attribute(const TokenList& tokens) {
  auto item = parse_item([&] {
    TokenList t = tokens;
    t.append(lex_or_throw("struct S;"));
    return t;
  }());
  // Throws instead of using ASSERT, which works only in functions returning void.
  if (!item.ok()) throw std::runtime_error(item.error().text());
  return item->attrs.at(0);
}

TEST(MetaList, WalkerMessagesAndTheirTokens) {
  // An empty message marks a source that must succeed. `#1` picks the second match, so `,#1` in
  // `flag,,` is the second comma, while the plain `)` for `nested()` is the inner one. Errors at
  // the end of a list point at its closing delimiter.
  struct Case {
    const char* source;
    const char* message;
    const char* start;  // see span_at
    const char* end;
  } cases[] = {
      {"#[korvo]", "expected attribute arguments in parentheses: #[korvo(...)]", "korvo", "korvo"},
      {"#[korvo = \"x\"]", "expected parentheses: #[korvo(...)]", "=", "="},
      {"#[korvo(value = \"a\" \"b\")]", "expected `,`", "\"b\"", "\"b\""},
      {"#[korvo(value)]", "expected `=`", ")", ")"},
      {"#[korvo(value(x))]", "expected `=`", "(#1", "(#1"},
      {"#[korvo(value = , x)]", "expected an expression", ",", ","},
      {"#[korvo(value =)]", "unexpected end of input, expected an expression", ")", ")"},
      {"#[korvo(nested())]", "unexpected end of input, expected nested attribute", ")", ")"},
      {"#[korvo(nested(a,))]", "", "", ""},
      {"#[korvo(nested(a b))]", "expected `,`", "b", "b"},
      {"#[korvo(nested(value = 1, 2))]", "unexpected literal in nested attribute, expected ident",
       "2", "2"},
      {"#[korvo(nested = 1)]", "expected parentheses", "=", "="},
      {"#[korvo(nested)]", "unexpected end of input, expected parentheses", ")", ")"},
      {"#[korvo(\"rename\")]", "unexpected literal in nested attribute, expected ident",
       "\"rename\"", "\"rename\""},
      {"#[korvo(, value = \"a\")]", "unexpected token in nested attribute, expected ident", ",",
       ","},
      {"#[korvo(flag,,)]", "unexpected token in nested attribute, expected ident", ",#1", ",#1"},
      {"#[korvo(flag = true)]", "expected `,`", "=", "="},
      {"#[korvo(flag [x])]", "expected `,`", "[#1", "[#1"},
      {"#[korvo(a::)]", "unexpected end of input, expected ident", ")", ")"},
      {"#[korvo(boom = 1 + 2)]", "boom", "boom", "2"},
      {"#[korvo(::a::boom = (1))]", "boom", "a", "()#1"},
      {"#[korvo(x, nested(boom = 3))]", "boom", "boom", "3"},
      // A lone literal before `,` is read without the expression parser; one
      // going on is not.
      {"#[korvo(boom = \"a\", x)]", "boom", "boom", "\"a\""},
      {"#[korvo(boom = \"a\".len(), x)]", "boom", "boom", "()#1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TokenList tokens = lex_distinct(c.source);
    Walk walk;
    // std::ref makes the walker call this very object, not a copy of it; the tests below that read
    // seen afterwards depend on that.
    Status status = parse_meta_list(attribute(tokens), std::ref(walk));
    if (*c.message == '\0') {
      EXPECT_TRUE(status.ok());
      continue;
    }
    ASSERT_FALSE(status.ok());
    // Compares the message and both ends of the reported range, so an error with the right text on
    // the wrong token fails too.
    EXPECT_EQ(first_error(status.error()),
              (Located{c.message, span_at(tokens, c.start), span_at(tokens, c.end)}));
  }
}

TEST(MetaList, EveryDelimiterAndItemPathIsWalked) {
  // The parenthesised form ends in a comma and the other two do not, yet all three must give the
  // same walk. `crate` shows that a keyword can serve as an item path.
  for (const char* source : {"#[korvo(flag, value = \"x\", nested(a, b), crate, ::c::d,)]",
                             "#[korvo[flag, value = \"x\", nested(a, b), crate, ::c::d]]",
                             "#[korvo{flag, value = \"x\", nested(a, b), crate, ::c::d}]"}) {
    SCOPED_TRACE(source);
    Walk walk;
    Status status = parse_meta_list(attribute(lex_distinct(source)), std::ref(walk));
    ASSERT_TRUE(status.ok()) << first_error(status.error());
    EXPECT_EQ(walk.seen, (std::vector<std::string>{"flag", "value", "= \"x\"", "nested", "a", "b",
                                                   "crate", ":: c :: d"}));
  }
  // An empty outer list is fine and calls no routine, unlike an empty `nested()`, which is an
  // error in the table above.
  Walk empty;
  EXPECT_TRUE(parse_meta_list(attribute(lex_distinct("#[korvo()]")), std::ref(empty)).ok());
  EXPECT_TRUE(empty.seen.empty());
}

// A routine's error ends the walk: later items are not visited.
TEST(MetaList, RoutineErrorEndsTheList) {
  Walk walk;
  // `value` is followed by a comma where parse_value wants `=`. The key is already recorded by
  // then, so seen ends with it and `b` is missing.
  Status status = parse_meta_list(attribute(lex_distinct("#[korvo(a, value, b)]")), std::ref(walk));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().text(), "expected `=`");
  EXPECT_EQ(walk.seen, (std::vector<std::string>{"a", "value"}));
}

TEST(MetaList, CursorLooksAheadWithoutConsuming) {
  TokenList tokens = lex_distinct("#[korvo(a = 1, b(c), d)]");
  std::vector<std::string> peeks;
  Status status = parse_meta_list(attribute(tokens), [&](MetaItemCursor& m) -> Status {
    // Notes what follows the path of each outer item: `=` for a, a parenthesis for b, and a null
    // peek for d, where the list ends. The reads below succeed only if these peeks left the tokens
    // in place.
    peeks.push_back(std::string(m.peek_eq() ? "=" : "") + (m.peek_paren() ? "()" : "") +
                    (m.peek() == nullptr ? "end" : ""));
    if (m.peek_eq()) return m.parse_value().ok() ? ok_status() : Status(m.error("x"));
    // The inner routine is a separate lambda that records nothing, so `c` adds no entry to peeks.
    if (m.peek_paren()) return m.parse_nested([](MetaItemCursor&) { return ok_status(); });
    return ok_status();
  });
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(peeks, (std::vector<std::string>{"=", "()", "end"}));
  // error_at_next: the next token, or the closing delimiter at the end.
  Status at_end = parse_meta_list(attribute(tokens), [](MetaItemCursor& m) -> Status {
    // By the time `d` is reached nothing follows it, so the cursor puts "unexpected end of input,
    // " in front of the given message.
    if (m.path().is_ident("d")) return m.error_at_next("expected `=` or parentheses");
    if (m.peek_eq()) return m.parse_value().ok() ? ok_status() : Status(m.error("x"));
    return m.parse_nested([](MetaItemCursor&) { return ok_status(); });
  });
  ASSERT_FALSE(at_end.ok());
  // The first `)` closes `b(c)`; the second closes the attribute's own list, and the error both
  // starts and ends there.
  uint32_t close = span_at(tokens, ")#1");
  EXPECT_EQ(first_error(at_end.error()),
            (Located{"unexpected end of input, expected `=` or parentheses", close, close}));
}

}  // namespace
}  // namespace korvo::platform
