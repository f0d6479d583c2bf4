// Declaration parser: round trips over real declarations, the structure the
// later stages look into, and located errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lexer.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"

namespace korvo::platform {
namespace {

// Every token of `source` gets its own span, so a printed token that came
// from the wrong place shows up as a span mismatch.
TokenList lex_distinct(std::string_view source) {
  LexOptions options;
  options.distinct_spans = true;
  return lex_or_throw(source, options);
}

// Error message with its spans, as the printed form of a test expectation.
struct Located {
  std::string message;
  uint32_t start;
  uint32_t end;
  friend bool operator==(const Located&, const Located&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Located& l) {
    return os << '"' << l.message << "\" @" << l.start << ".." << l.end;
  }
};

Located first_error(const SyntaxError& e) {
  const auto& m = e.messages().front();
  return Located{m.message, m.start.index, m.end.index};
}

// ---- Round trip ----------------------------------------------------------------

const char* const k_corpus[] = {
    // Plain shapes.
    "struct Unit;",
    "pub struct Empty {}",
    "struct EmptyTuple();",
    "struct Point { x: f64, y: f64 }",
    "struct Trailing { a: u8, b: u8, }",
    "pub(crate) struct Pair(pub u8, pub(crate) String);",
    "struct T(pub (u8, u16), pub(self) i32, pub(super) i64, pub(in crate::a) bool);",
    "enum Empty {}",
    "enum E { A, B(u8), C { x: u8 }, }",
    "#[repr(u8)] enum D { A = 1, B = 1 << 3, C = -1, E = (2 + 3) * 4, F = X as u8 }",
    "union U { a: u32, b: f32 }",
    "union Wrap<T: Copy> where T: Clone { t: T }",
    // Raw identifiers and doc comments.
    "struct r#type { r#match: u8, r#fn: r#type }",
    "/// A documented struct.\n/** Block doc. */\npub struct Doc {\n  /// The field.\n  pub f: "
    "u8,\n}",
    // Attributes of every shape.
    "#[derive(Clone, Debug)] #[korvo(rename_all = \"camelCase\", deny_unknown_fields)] "
    "#[doc = \"x\"] #[cfg_attr(feature = \"std\", derive(Hash))] #[allow(dead_code)] "
    "#[non_exhaustive] #[korvo[bound = \"\"]] #[korvo{tag = \"t\"}] #[::a::b] "
    "#[doc = concat!(\"a\", \"b\")] #[path::to::attr = 1 + 2] struct A { #[korvo(skip)] a: u8 }",
    // Generics.
    "struct G<'a, 'b: 'a + 'static, T: 'a + ?Sized, U = Vec<T>, const N: usize = 3>(&'a T, &'b U);",
    "struct C<const B: bool = true, const M: i32 = -1, const K: usize = { 1 + 2 }, const L: u8 = "
    "N>;",
    "struct B<T: Iterator<Item = u8> + Clone, F: Fn(u8) -> u16 + Send + 'static, G: FnMut()>(T, F, "
    "G);",
    "struct P<T: (Clone) + ?Sized + ~const Eq + for<'a> Tr<'a>, #[cfg(x)] U, #[may_dangle] 'c>(T, "
    "U, &'c ());",
    "struct W<T> where T: Clone, for<'a> &'a T: IntoIterator<Item = &'a u8>, 'static: 'static, "
    "T::Assoc: Default, <T as Tr>::X: Copy, Vec<T>: Sized, { t: T }",
    "struct Tw<T>(T) where T: Copy;",
    "struct Uw<T> where T: Copy;",
    "enum Ew<T> where T: Into<String> { A(T) }",
    "struct E<> {}",
    // Every type form.
    "struct Ty { a: Vec<Vec<u8>>, b: std::collections::HashMap<String, Vec<(u8, u16)>>, c: "
    "::std::vec::Vec<u8>, d: <T as Trait>::Out, e: <T>::Out, f: <T as a::b::Tr<u8>>::X::Y, g: &'a "
    "mut [u8], h: [u8; 4], i: [u8; N * 2 + 1], j: (), k: (u8,), l: (u8, u16, ), m: *const u8, n: "
    "*mut *const u8, o: fn(u8) -> u16, p: for<'a> fn(&'a u8) -> &'a u8, q: unsafe extern \"C\" "
    "fn(x: u8, ...), r: extern fn(_: u8, y: u8), s: (u8), t: Box<dyn Fn() + Send + 'static>, u: "
    "Box<dyn for<'a> Fn(&'a u8) -> bool>, v: impl Iterator<Item = u8>, w: m!(u8), x: "
    "path::mac![a, b], y: _, z: !, aa: &dyn Tr, ab: Box<Tr + Send>, ac: Vec<{ N }>, ad: A<3, "
    "-1, 'a, true, \"s\">, ae: I<Item: Clone + 'a, N = 3, Item2<'a> = u8, M = { 4 }>, af: Fn(), "
    "ag: Option<fn() -> !>, ah: typeof(1), ai: &&u8, aj: Vec::<u8>, ak: self::A, al: super::B, am: "
    "crate::C, an: Self, ao: [u8; Self::LEN], ap: [u8; { Self::LEN }], aq: [u8; size_of::<u64>()] "
    "}",
    // Expressions in discriminants and lengths.
    "enum X { A = 1 + 2 * 3 - 4 / 5 % 6, B = !0 & 0xff | 1 ^ 2, C = 1 << 2 >> 1, D = (1 == 2) as "
    "isize, E = if a { 1 } else if b { 2 } else { 3 }, F = match x { _ => 1 }, G = { let y = 1; y "
    "}, "
    "H = f(1, 2).g::<u8>(3)[0].h.0, I = [1, 2][0], J = (1, 2).0, K = a.await?, L = |x: u8| x + 1, "
    "M = move || 1, N = &mut x, O = *p, P = -x.y, Q = 1..2, R = ..=3, S = a && b || !c, T = x = 1, "
    "U = S { a: 1 }.a, V = <T as Tr>::C, W = Vec::<u8>::new(), Y = 'a: loop { break 'a 1 }, Z = "
    "unsafe { 1 } }",
};

TEST(ParserRoundTrip, CorpusPrintsBackTokensAndSpans) {
  for (const char* source : k_corpus) {
    SCOPED_TRACE(source);
    TokenList input = lex_distinct(source);
    auto item = parse_item(input);
    ASSERT_TRUE(item.ok()) << first_error(item.error());
    TokenList printed = to_tokens(*item);
    EXPECT_EQ(to_string(printed), to_string(input));
    EXPECT_TRUE(printed == input);
    EXPECT_TRUE(same_spans(printed, input));
  }
}

}  // namespace
}  // namespace korvo::platform
