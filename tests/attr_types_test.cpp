// Syntactic type tests and lifetime collection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/parser.hpp"
#include "src/internals/attr.hpp"
#include "src/internals/ctxt.hpp"
#include "support/attr_reading.hpp"

namespace korvo::testing {
namespace {

namespace attr = internals::attr;
using platform::GroupDelimiter;
using platform::TokenList;
using platform::TypeSyntax;

// A test type that does not parse throws, because there is no `TypeSyntax` to return. The error
// check has to come before the value is moved out of the result.
TypeSyntax type_of(const TokenList& tokens) {
  auto ty = platform::parse_type(tokens);
  if (!ty.ok()) throw platform::InternalError("test type does not parse: " + ty.error().text());
  return std::move(ty).value();
}
TypeSyntax type_of(std::string_view text) {
  return type_of(rust(text));
}
// `text` wrapped in `depth` invisible groups, as a macro substitution leaves it.
TypeSyntax grouped(std::string_view text, int depth) {
  // Each pass makes the current list the content of one new group, so depth 2 gives a group
  // holding a group holding the text. `tokens` is moved from and assigned again in the same
  // statement, which leaves it valid for the next pass.
  TokenList tokens = rust(text);
  for (int i = 0; i < depth; ++i) {
    tokens = TokenList{platform::make_group(GroupDelimiter::None, std::move(tokens))};
  }
  return type_of(tokens);
}

// The names are joined in the order of the set, not of the source: `(&'b str, &'a str)` gives `'a
// 'b`. `name()` has no apostrophe, so it is added here, with a space in front from the second name
// on.
std::string lifetimes_of(const TypeSyntax& ty) {
  attr::LifetimeSet set;
  attr::collect_lifetimes(ty, set);
  std::string out;
  for (const auto& lt : set) out += (out.empty() ? "'" : " '") + lt.name();
  return out;
}

// The match is purely on syntax: a shared reference to `str` or `[u8]`, bare or inside one
// `Option`. The lifetime may be left out and `str<>` counts as `str`, but a path in front of
// `str`, parentheses, a second `Option` or an extra generic argument makes it fail.
TEST(TypeTests, ImplicitlyBorrowed) {
  for (const char* yes : {"&'a str", "&'a [u8]", "Option<&'a str>",
                          "core::option::Option<&'a [u8]>", "&str", "&'a str<>"}) {
    EXPECT_TRUE(attr::is_implicitly_borrowed(type_of(yes))) << yes;
  }
  for (const char* no : {"&'a mut str", "&'a String", "&'a [u8; 4]", "&'a std::primitive::str",
                         "&'a ::str", "&'a (str)", "Option<Option<&'a str>>", "Box<&'a str>",
                         "&'a [i8]", "Option<&'a str, X>", "&'a str()"}) {
    EXPECT_FALSE(attr::is_implicitly_borrowed(type_of(no))) << no;
  }
  // Invisible groups are looked through at any place tried here, unlike the written parentheses of
  // `&'a (str)`, which are rejected above.
  EXPECT_TRUE(attr::is_implicitly_borrowed(grouped("&'a str", 2)));
  EXPECT_TRUE(attr::is_implicitly_borrowed(grouped("Option<&'a [u8]>", 1)));
}

// Only the last path segment has to be `Cow`, so a qualified path in front is accepted while
// `Cow::<'a, str>::X` is not. Its arguments must be one lifetime and then one type that passes the
// given predicate.
TEST(TypeTests, Cow) {
  for (const char* yes : {"Cow<'a, str>", "std::borrow::Cow<'a, str>", "<X as Y>::Cow<'a, str>"}) {
    EXPECT_TRUE(attr::is_cow(type_of(yes), attr::is_str)) << yes;
  }
  for (const char* no : {"Cow<str>", "Cow<'a, String>", "Cow<'a, str, X>", "Cow<'a, [u8]>",
                         "Cow::<'a, str>::X", "Cow"}) {
    EXPECT_FALSE(attr::is_cow(type_of(no), attr::is_str)) << no;
  }
  // The same type is rejected above with `is_str`, so the predicate alone decides which element
  // type is accepted.
  EXPECT_TRUE(attr::is_cow(type_of("Cow<'a, [u8]>"), attr::is_slice_u8));
  EXPECT_TRUE(attr::is_cow(grouped("Cow<'a, str>", 1), attr::is_str));
}

// Empty angle brackets count as no arguments. A real argument, a leading `::` or a second segment
// each rule the path out.
TEST(TypeTests, PrimitivePath) {
  auto path = [](std::string_view text) { return platform::parse_path(rust(text)).value(); };
  EXPECT_TRUE(attr::is_primitive_path(path("Self"), "Self"));
  EXPECT_TRUE(attr::is_primitive_path(path("Self<>"), "Self"));
  EXPECT_FALSE(attr::is_primitive_path(path("Self<T>"), "Self"));
  EXPECT_FALSE(attr::is_primitive_path(path("::Self"), "Self"));
  EXPECT_FALSE(attr::is_primitive_path(path("a::Self"), "Self"));
}

// Trait objects, `impl Trait`, function pointers and parenthesised arguments such as `Fn(&'a str)`
// contribute nothing, even when lifetimes stand inside them. An associated type given with `=` is
// searched, but a bound given with `:` is not, so `X<N = 3, Y: Bound<'z>, 'w>` yields just `'w`.
// Macro tokens are searched as well.
TEST(CollectLifetimes, ByTypeForm) {
  struct Case {
    const char* type;
    const char* lifetimes;
  };
  for (const Case& c : std::vector<Case>{
           {"HashMap<&'a str, Vec<&'b [u8]>>", "'a 'b"},
           {"(&'b str, &'a str)", "'a 'b"},
           {"Box<dyn Iterator<Item = &'a str> + 'b>", ""},
           {"Wrapper<Item = &'a str>", "'a"},
           {"fn(&'a str)", ""},
           {"Fn(&'a str) -> &'b str", ""},
           {"[&'static str; 2]", "'static"},
           {"*const &'a mut T", "'a"},
           {"&'a mut (T, &'b U)", "'a 'b"},
           {"<&'q T as Trait<'t>>::Assoc<'x>", "'q 't 'x"},
           {"X<N = 3, Y: Bound<'z>, 'w>", "'w"},
           {"m!(&'a str, ['b])", "'a 'b"},
           {"impl Trait<'a>", ""},
           {"_", ""},
       }) {
    EXPECT_EQ(lifetimes_of(type_of(c.type)), c.lifetimes) << c.type;
  }
  EXPECT_EQ(lifetimes_of(grouped("&'g str", 3)), "'g");
}

TEST(CollectLifetimes, FromTokens) {
  struct Case {
    TokenList tokens;
    const char* lifetimes;
  };
  // A lifetime is a joint `'` followed by an identifier in the same list. In the third row the
  // quote ends the list of its group, so it must not pair with the `a` outside the group.
  auto quote = [](platform::PunctSpacing s) { return platform::make_punct('\'', s); };
  for (const Case& c : std::vector<Case>{
           {rust("a 'b (c ['d]) {'e}"), "'b 'd 'e"},
           // A joint `'` at the end of a list has nothing to take.
           {TokenList{platform::make_ident("x"), quote(platform::PunctSpacing::Joint)}, ""},
           {TokenList{platform::make_group(GroupDelimiter::Parenthesis,
                                           TokenList{quote(platform::PunctSpacing::Joint)}),
                      platform::make_ident("a")},
            ""},
           // What a joint `'` takes is dropped unsearched, and a lone `'` is passed over.
           {TokenList{quote(platform::PunctSpacing::Joint),
                      platform::make_group(GroupDelimiter::Parenthesis, rust("'x")),
                      quote(platform::PunctSpacing::Alone), platform::make_ident("y")},
            ""},
       }) {
    attr::LifetimeSet set;
    attr::collect_lifetimes_from_tokens(c.tokens, set);
    std::string got;
    for (const auto& lt : set) got += (got.empty() ? "'" : " '") + lt.name();
    EXPECT_EQ(got, c.lifetimes) << platform::to_string(c.tokens);
  }
}

// With 100000 nested groups, a search that used one call frame per level could overflow the stack.
// The nest is built in a loop for the same reason.
TEST(CollectLifetimes, DeeplyNestedMacroTokensDoNotExhaustTheStack) {
  TokenList tokens = rust("'deep");
  for (int i = 0; i < 100000; ++i) {
    TokenList outer;
    outer.push_back(platform::make_group(GroupDelimiter::Bracket, std::move(tokens)));
    tokens = std::move(outer);
  }
  attr::LifetimeSet set;
  attr::collect_lifetimes_from_tokens(tokens, set);
  // Checked with ASSERT because the next line dereferences `begin()`, which is not allowed on an
  // empty set.
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set.begin()->name(), "deep");
  // Release the nest without recursing through it.
  while (!tokens.empty() && tokens[0].is_group()) {
    // The children go to a local first, because assigning to `tokens` destroys the group that held
    // them. That group is empty by then, so its destruction does not descend. The loop ends at the
    // innermost list, whose first token is the quote of `'deep`.
    TokenList inner = std::move(tokens[0].children);
    tokens = std::move(inner);
  }
}

// A tuple field is named by its index counted from 0, so the second one is `1`. The location spans
// the whole field, with its attributes and visibility.
TEST(BorrowableLifetimes, NoLifetimesIsRecordedAtTheField) {
  expect_messages({
      {"struct S { #[korvo(borrow)] count: u32 }",
       {{"field `count` has no lifetimes to borrow", "#[korvo(borrow)] count: u32"}}},
      {"struct S(u8, #[korvo(borrow)] pub u32);",
       {{"field `1` has no lifetimes to borrow", "#[korvo(borrow)] pub u32"}}},
  });
}

}  // namespace
}  // namespace korvo::testing
