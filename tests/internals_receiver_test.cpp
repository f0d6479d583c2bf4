/*
 * Tests the rewrite that replaces `Self` in an item's definition with the item's own name and
 * generic arguments. Input text is parsed into an item, replace_receiver edits that item in place,
 * and the item is printed back to tokens for comparison. The tables fix which places are
 * rewritten, in which form, and which are left untouched. Further tests check the spans of the
 * inserted tokens, long expression chains and types wrapped in invisible groups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/parse_cursor.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "platform/syntax.hpp"
#include "src/internals/receiver.hpp"
#include "support/expansion.hpp"

namespace {

using korvo::internals::receiver::replace_receiver;
using korvo::platform::ItemSyntax;
using korvo::platform::SourceSpan;
using korvo::platform::TokenList;
using korvo::platform::TokenNode;
using korvo::testing::find_token;
using korvo::testing::same_tokens;
using korvo::testing::spanned;

// Takes tokens instead of text so that callers can keep their own list and compare its spans with
// the output. A parse error is reported as a test failure with its message.
ItemSyntax parse(const TokenList& tokens) {
  auto item = korvo::platform::parse_item(tokens);
  if (!item.ok()) ADD_FAILURE() << item.error().text();
  return std::move(item).value();
}

// One rewrite: the item as written and the item wanted afterwards, both as Rust text.
struct Case {
  const char* input;
  const char* expected;
};

// Spacing is not part of what the rewrite promises (a replaced `>` keeps the
// spacing it has in the item's own generics), so tokens are compared as if
// every punctuation stood alone.
TokenList alone(TokenList list) {
  // The list is taken by value, so the caller's tokens keep their spacing. Groups are handled by
  // recursion, which moves the children out and puts the normalised list back.
  for (TokenNode& node : list) {
    if (node.is_punct()) node.spacing = korvo::platform::PunctSpacing::Alone;
    if (node.is_group()) node.children = alone(std::move(node.children));
  }
  return list;
}

::testing::AssertionResult same_text(const TokenList& actual, const char* expected) {
  TokenList want = korvo::testing::rust(expected);
  // Both sides are normalised, so `>>` inside nested generics matches whether its two characters
  // are joint or not.
  if (alone(actual) == alone(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n  actual:   " << korvo::platform::to_string(actual)
                                       << "\n  expected: " << korvo::platform::to_string(want);
}

TEST(ReplaceReceiver, RewritesEveryVisitedForm) {
  // The form depends on the position. In `Foo<T>`, a plain type `Self` becomes `Foo<T>`, a path
  // `Self::Output` becomes `<Foo<T>>::Output`, and `Self` as an expression becomes `Foo::<T>`. A
  // path that is already qualified, like `<Self as Trait>::Output`, gets only its inner type
  // replaced. Arguments are the bare parameter names: `<'a, T, const N: usize>` yields `<'a, T,
  // N>`. The path form is bracketed even without generics, as in `<Foo>::LEN`.
  const std::vector<Case> cases = {
      // Field types.
      {"struct List<T> { next: Option<Box<Self>> }",
       "struct List<T> { next: Option<Box<List<T>>> }"},
      {"struct S { a: Self }", "struct S { a: S }"},
      {"struct S;", "struct S;"},
      {"struct S<'a, T, const N: usize> { a: &'a Self }",
       "struct S<'a, T, const N: usize> { a: &'a S<'a, T, N> }"},
      {"struct S(*const Self, [Self], (Self, u8), (Self), fn(Self) -> Self);",
       "struct S(*const S, [S], (S, u8), (S), fn(S) -> S);"},
      {"struct S { a: Box<dyn Tr<Self> + 'static>, b: impl Tr<Self> }",
       "struct S { a: Box<dyn Tr<S> + 'static>, b: impl Tr<S> }"},
      {"struct S { a: Vec<<Self as Tr<Self>>::X> }", "struct S { a: Vec<<S as Tr<S>>::X> }"},
      {"struct Foo<T> { a: Self::Output }", "struct Foo<T> { a: <Foo<T>>::Output }"},
      {"struct Foo<T> { a: <Self as Trait>::Output }",
       "struct Foo<T> { a: <Foo<T> as Trait>::Output }"},
      {"struct Foo { a: Self::A::B<Self> }", "struct Foo { a: <Foo>::A::B<Foo> }"},
      // A `Self` with arguments takes the item's own, written as in an expression.
      {"struct Foo<T> { a: Self<u8>, b: Self::<u8> }",
       "struct Foo<T> { a: Foo::<T>, b: Foo::<T> }"},
      {"struct Foo { a: Box<dyn Fn(Self) -> Self> }", "struct Foo { a: Box<dyn Fn(Foo) -> Foo> }"},
      // Array lengths.
      {"struct Foo { a: [i32; Self::LEN] }", "struct Foo { a: [i32; <Foo>::LEN] }"},
      {"struct Foo { a: [i32; Self::LEN * 2] }", "struct Foo { a: [i32; <Foo>::LEN * 2] }"},
      {"struct Foo { a: [u8; f(Self::N, -Self::M)] }",
       "struct Foo { a: [u8; f(<Foo>::N, -<Foo>::M)] }"},
      {"struct Foo { a: [u8; (Self::N as Self) + Self::T.0 + Self::A[Self::I]] }",
       "struct Foo { a: [u8; (<Foo>::N as Foo) + <Foo>::T.0 + <Foo>::A[<Foo>::I]] }"},
      {"struct Foo<T> { a: [u8; Self::N], b: [u8; Self] }",
       "struct Foo<T> { a: [u8; <Foo<T>>::N], b: [u8; Foo::<T>] }"},
      // Generics.
      {"struct Foo<T> where Self: Clone { a: T }", "struct Foo<T> where Foo<T>: Clone { a: T }"},
      {"struct Foo<T: PartialEq<Self>> { a: T }", "struct Foo<T: PartialEq<Foo<T>>> { a: T }"},
      {"struct Foo<T: Iterator<Item = Self>>(T);", "struct Foo<T: Iterator<Item = Foo<T>>>(T);"},
      {"struct Foo<T>(T) where T: Into<Self>, for<'a> &'a Self: Tr, 'static: 'static;",
       "struct Foo<T>(T) where T: Into<Foo<T>>, for<'a> &'a Foo<T>: Tr, 'static: 'static;"},
      // Enums: every variant's fields, never the discriminants.
      {"enum E { A(Box<Self>), B { x: Vec<Self> }, C = Self::X }",
       "enum E { A(Box<E>), B { x: Vec<E> }, C = Self::X }"},
  };
  for (const Case& c : cases) {
    ItemSyntax item = parse(korvo::testing::rust(c.input));
    replace_receiver(item);
    EXPECT_TRUE(same_text(korvo::platform::to_tokens(item), c.expected)) << c.input;
  }
}

TEST(ReplaceReceiver, LeavesWhatItDoesNotVisit) {
  // Left alone are macro arguments, a block used as an array length, attributes, and paths where
  // `Self` follows `crate::` or a leading `::`. The same holds for the default of a type
  // parameter, the type of a const parameter, and unions as a whole.
  for (const char* input : {
           "struct S { a: m!(Self), b: [u8; { Self::LEN }], c: [u8; m!(Self)] }",
           "struct S { a: crate::Self, b: ::Self }",
           "#[korvo(bound = \"Self: X\")] #[doc(Self)] struct S { #[a(Self)] x: u8 }",
           "struct S<T = Vec<Self>, const N: Self = 3>(T);",
           "struct S<'a: 'a>(&'a u8) where 'a: 'a;",
           "union U { a: Self }",
       }) {
    ItemSyntax item = parse(korvo::testing::rust(input));
    replace_receiver(item);
    // The input doubles as the expected output, since nothing may change.
    EXPECT_TRUE(same_tokens(korvo::platform::to_tokens(item), input)) << input;
  }
}

// Checks several tokens against one span. Each pair names a token text and its zero-based
// occurrence in the output, so {"List", 1} is the second `List`, the first being the item's own
// name.
void expect_spans(const TokenList& out, const std::vector<std::pair<const char*, size_t>>& tokens,
                  SourceSpan span) {
  for (const auto& [text, nth] : tokens) {
    EXPECT_EQ(find_token(out, text, nth).span.index, span.index) << text << " #" << nth;
  }
}

TEST(ReplaceReceiver, ReplacedTokensCarryTheSpanOfTheirSelf) {
  {
    // The replacement is `List<'a, T>`, five kinds of token that did not stand at `Self` before.
    // They are copies from the item's header but must point at the `Self` they replace, not at the
    // header.
    auto source = spanned("struct List<'a, T> { next: Option<Box<Self>> }");
    ItemSyntax item = parse(source.tokens);
    replace_receiver(item);
    TokenList out = korvo::platform::to_tokens(item);
    // The item's own `List`, `a` and `T` come first; then the replacement.
    expect_spans(out, {{"List", 1}, {"'", 1}, {"a", 1}, {",", 1}, {"T", 1}},
                 source.span_of("Self"));
    // The name in the header keeps its own span, so the copies were given new spans without
    // changing the original.
    EXPECT_EQ(find_token(out, "List", 0).span, source.span_of("List"));
  }
  {
    // Two uses of `Self` in one item, one heading a type path and one as an expression, show that
    // each replacement takes the span of its own `Self`.
    auto source = spanned("struct Foo<T> { a: Self::Output, b: [u8; Self] }");
    ItemSyntax item = parse(source.tokens);
    replace_receiver(item);
    TokenList out = korvo::platform::to_tokens(item);
    SourceSpan first = source.span_of("Self", 0);
    SourceSpan second = source.span_of("Self", 1);
    // `<Foo<T>>::Output`: both brackets of the qualified self at `Self`, the
    // `::` and `Output` where they were.
    expect_spans(out, {{"<", 1}, {"Foo", 1}, {"<", 2}, {"T", 1}, {">", 1}, {">", 2}}, first);
    // Colon 0 belongs to `a:`, so 1 and 2 are the `::` before `Output`. The first replacement adds
    // no colon ahead of them, which is why the same numbers fit both source and output.
    EXPECT_EQ(find_token(out, ":", 1).span, source.span_of(":", 1));
    EXPECT_EQ(find_token(out, ":", 2).span, source.span_of(":", 2));
    EXPECT_EQ(find_token(out, "Output").span, source.span_of("Output"));
    // `Foo::<T>` in expression position: the inserted `::` is at the call site.
    expect_spans(out, {{"Foo", 2}, {"T", 2}}, second);
    // Colon 3 belongs to `b:`, so 4 and 5 are the inserted `::`. No such tokens existed in the
    // source to take a span from.
    EXPECT_EQ(find_token(out, ":", 4).span, SourceSpan::call_site());
    EXPECT_EQ(find_token(out, ":", 5).span, SourceSpan::call_site());
  }
}

// As deep as the parser lets an expression chain go, with room for the item.
TEST(ReplaceReceiver, DeepArrayLengthsAreWalkedWithoutTrouble) {
  // Addition groups to the left, so `Self::N + 1 + 1` is `(Self::N + 1) + 1`. Each term adds a
  // level, and `Self::N` ends up at the very bottom, where the rewrite must still reach it.
  const size_t terms = korvo::platform::k_max_tree_depth / 2;
  std::string length = "Self::N";
  for (size_t i = 0; i < terms; ++i) length += " + 1";
  ItemSyntax item = parse(korvo::testing::rust("struct Foo { a: [u8; " + length + "] }"));
  replace_receiver(item);
  std::string expected = "<Foo>::N";
  for (size_t i = 0; i < terms; ++i) expected += " + 1";
  // The string behind c_str() is a temporary that lives until the end of the full expression,
  // which covers the comparison.
  EXPECT_TRUE(same_text(korvo::platform::to_tokens(item),
                        ("struct Foo { a: [u8; " + expected + "] }").c_str()));
}

TEST(ReplaceReceiver, LooksIntoInvisibleGroups) {
  // An invisible group cannot be written in source text, so the tokens of a placeholder field type
  // `X` are lexed first and then swapped for one.
  TokenList tokens = korvo::testing::rust("struct S { a: X }");
  // Top-level tokens are `struct`, `S` and the brace group, so the body is at index 2. Inside it
  // `a`, `:` and `X` put the type at index 2 as well.
  TokenNode& body = tokens[2];
  body.children[2] = korvo::platform::make_group(korvo::platform::GroupDelimiter::None,
                                                 korvo::testing::rust("Vec<Self>"));
  ItemSyntax item = parse(tokens);
  replace_receiver(item);
  TokenList out = korvo::platform::to_tokens(item);
  const TokenNode& group = out[2].children[2];
  // The group itself has to survive the rewrite, not just its contents, so it is looked up at the
  // position where it was put in.
  ASSERT_TRUE(group.is_group(korvo::platform::GroupDelimiter::None));
  EXPECT_TRUE(same_tokens(group.children, "Vec<S>"));
}

}  // namespace
