// Declaration parser: round trips over real declarations, the structure the
// later stages look into, and located errors.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lexer.hpp"
#include "platform/parse_cursor.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "support/syntax_testing.hpp"

namespace korvo::platform {
namespace {

using namespace korvo::platform::syntax_testing;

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
    // An empty where clause prints as written.
    "union U<T: Copy> where { a: u32, b: T }",
    "struct Tu(u8) where;",
    "enum Ew where {}",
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
    // Shapes seen in real crates.
    "#[derive(Debug)]\npub struct Borrowed<'de, 'a: 'de, T: ?Sized + 'de, const N: usize> {\n"
    "  pub(crate) name: &'de str,\n  items: &'a [&'static str],\n  #[korvo(borrow = \"'a\")]\n"
    "  raw: std::borrow::Cow<'a, [u8]>,\n  grid: [[u8; N]; 2],\n  marker: "
    "core::marker::PhantomData<fn() -> T>,\n  next: Option<<T as Iterator>::Item>,\n  cb: "
    "Box<dyn Fn(&str) -> Result<(), Box<dyn std::error::Error + Send + Sync>> + Send + 'de>,\n  "
    "ptrs: Vec<extern \"C\" fn(*const u8) -> i32>,\n  any: &'a (dyn 'static + Send),\n}",
    "pub(in crate::model) enum Event<T = ()> where T: Clone +, for<'x> fn(&'x T): Copy {\n"
    "  /// Started.\n  #[korvo(rename = \"start\")]\n  Start = 1,\n  Data(#[korvo(flatten)] "
    "T, pub u8),\n  #[korvo(other)]\n  Unknown { r#type: String, #[doc(hidden)] r#async: () "
    "},\n}",
    "struct Tc<T>(T) where T: Clone,;",
    "struct Mac { a: m!{x}, b: m![y; 2], c: a::b!(z) }",
    "struct Sf<T = ()>(std::marker::PhantomData<T>);",
    "#[unsafe(no_mangle)] #[rustfmt::skip] struct Kw<const N: usize = { 3 }>;",
    // Expressions in discriminants and lengths.
    "enum X { A = 1 + 2 * 3 - 4 / 5 % 6, B = !0 & 0xff | 1 ^ 2, C = 1 << 2 >> 1, D = (1 == 2) as "
    "isize, E = if a { 1 } else if b { 2 } else { 3 }, F = match x { _ => 1 }, G = { let y = 1; y "
    "}, "
    "H = f(1, 2).g::<u8>(3)[0].h.0, I = [1, 2][0], J = (1, 2).0, K = a.await?, L = |x: u8| x + 1, "
    "M = move || 1, N = &mut x, O = *p, P = -x.y, Q = 1..2, R = ..=3, S = a && b || !c, T = x = 1, "
    "U = S { a: 1 }.a, V = <T as Tr>::C, W = Vec::<u8>::new(), Y = 'a: loop { break 'a 1 }, Z = "
    "unsafe { 1 } }",
};

// Parses `source` as one item, prints the tree and compares the result with the tokens that went
// in. It returns void because ASSERT_TRUE leaves the function on failure. That ends only this
// source, so a caller looping over many sources still checks the rest.
void expect_prints_back(const char* source) {
  SCOPED_TRACE(source);
  // Kept in a variable because the same list is both what the parser reads and what the printed
  // tokens are measured against.
  TokenList input = lex_distinct(source);
  auto item = parse_item(input);
  ASSERT_TRUE(item.ok()) << first_error(item.error());
  TokenList printed = to_tokens(*item);
  // The text comparison comes first because its failure shows both strings. The two checks below
  // are stricter but can only report true or false.
  EXPECT_EQ(to_string(printed), to_string(input));
  EXPECT_TRUE(printed == input);
  // Spans get a check of their own, so a token rebuilt with the right text but a different source
  // position still fails.
  EXPECT_TRUE(same_spans(printed, input));
}

TEST(ParserRoundTrip, CorpusPrintsBackTokensAndSpans) {
  for (const char* source : k_corpus) expect_prints_back(source);
}

// A generic argument that begins with `::` is a type path like any other, in
// every place generic arguments stand.
TEST(ParserRoundTrip, GlobalPathsAsGenericArguments) {
  // The rows put a leading `::` after each kind of token that can come before a generic argument
  // or type: `<`, `,`, `=`, `:`, `&`, `mut`, `(`, `[` and `->`. A parser that recognises a type
  // only by a leading identifier would fail on some of them.
  const char* const cases[] = {
      "pub struct S(Option<::std::vec::Vec<u8>>);",
      "struct S(X<::Y>, X<::Y, ::Z>, X<'a, ::Y, 3>, X<::Y::<u8>>, X<::Y<::Z<u8>>>);",
      "struct S { a: ::X<::Y<u8>, ::Z>, b: Box<dyn Tr<::X<u8>> + Send> }",
      "struct S(I<Item = ::Y<u8>>, I<Item<'a> = ::Y<u8>>, I<N = ::Z>, I<Item: ::Tr<::X<u8>>>);",
      "struct S<T: Into<::X<u8>> + ::Tr<::Y>, U: Iterator<Item = ::Y<u8>> = ::Z<u8>>(T, U);",
      "struct S<T, F>(T, F) where T: Into<::X<u8>>, ::X<T>: Tr<::Y<u8>>, F: Fn(::X<u8>) -> "
      "::Y<u8>;",
      "enum E<T: Into<::X<u8>>> where T: Tr<::Y<u8>> { A(Option<::X<u8>>), B { b: ::X<::Y<u8>> "
      "}, C = 1 }",
      // Qualified selves and the type forms around a leading `::`.
      "struct S(X<<::X as Tr>::Y>, <::X<u8> as ::Tr<::Y<u8>>>::Z, X<<::X>::Y>);",
      "struct S<'a>(X<&::X<u8>>, X<&'a mut ::X>, [::X<u8>; 3], X<[::X]>, X<*const ::X<u8>>, "
      "X<(::X, ::Y<u8>)>, X<(::X<u8>,)>);",
      "struct S(fn(::X<u8>) -> ::Y<u8>, X<fn(::X) -> ::Y>, X<impl ::Tr<::X<u8>>>, X<::Tr + Send>, "
      "X<::m!(u8)>);",
      // Turbofish arguments in expressions.
      "struct S([u8; size_of::<::X<u8>>()], [u8; <::X<u8> as Tr>::N]);",
      "enum E { A = size_of::<::X<u8>>() as isize }",
  };
  for (const char* source : cases) expect_prints_back(source);
}

// Replaces each `$` of `source`, in order, by an invisible group around the
// next fragment: how a declarative macro hands over `$vis`, `$ty` or `$e`.
TokenList with_fragments(std::string_view source, const std::vector<std::string>& fragments) {
  // Captured by reference and shared by every level of the recursion, so fragments are used up in
  // source order across nested groups. In `$ struct S { $ a: $, $ b: u8 }` the outer `$` takes
  // fragment 0 and the three inside the braces take 1, 2 and 3.
  size_t next = 0;
  // The lambda receives itself as `self` because it cannot name itself. The return type must be
  // written out, since the recursive call comes before any return statement it could be deduced
  // from.
  auto splice = [&](auto& self, const TokenList& in) -> TokenList {
    TokenList out;
    for (const auto& t : in) {
      if (t.is_punct('$')) {
        // The group takes over the span of the `$` it replaces. `at` throws if the source has more
        // `$` than there are fragments, so a miscounted row fails instead of reading past the
        // vector.
        out.push_back(make_group(GroupDelimiter::None, lex_distinct(fragments.at(next++)), t.span));
      } else if (t.is_group()) {
        // Copying the node keeps the group's delimiter and its spans. Only the children are
        // rebuilt.
        TokenNode g = t;
        g.children = self(self, t.children);
        out.push_back(std::move(g));
      } else {
        out.push_back(t);
      }
    }
    return out;
  };
  return splice(splice, lex_distinct(source));
}

// The table rows must print back exactly, invisible groups included. The cases after the table
// look into the tree instead, because equal tokens alone would not show that a fragment was
// understood.
TEST(ParserRoundTrip, MacroFragmentsInEveryPosition) {
  struct Case {
    const char* source;
    std::vector<std::string> fragments;
  } cases[] = {
      {"$ struct S { $ a: $, $ b: u8 }", {"pub", "pub(crate)", "Vec<u8>", ""}},
      {"struct S($ $, $ u8);", {"pub", "(u8, u16)", ""}},
      {"struct S<T: $>(T) where T: $ + Send, $: Clone;", {"Clone", "Copy", "Vec<T>"}},
      {"enum E { A = $, B = $ * 2 }", {"1 + 2", "X"}},
      {"struct S { a: [u8; $] }", {"N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TokenList input = with_fragments(c.source, c.fragments);
    auto item = parse_item(input);
    ASSERT_TRUE(item.ok()) << first_error(item.error());
    TokenList printed = to_tokens(*item);
    EXPECT_TRUE(printed == input);
    EXPECT_TRUE(same_spans(printed, input));
  }
  // One fragment stands before the item and one before each field. The checks below read the three
  // visibilities separately, so a group that was kept but not interpreted would be noticed.
  auto vis = parse_item(with_fragments("$ struct S($ u8, $ u8);", {"pub", "", "pub(crate)"}));
  ASSERT_TRUE(vis.ok());
  EXPECT_FALSE(vis->vis.is_inherited());
  EXPECT_TRUE(vis->body.fields.fields[0].vis.is_inherited());
  EXPECT_FALSE(vis->body.fields.fields[1].vis.is_inherited());
  // `$lt:lifetime` fragments are read as the lifetime inside.
  auto lifetimes = parse_item(
      with_fragments("struct S<$, T: $>(&$ T) where $: $;", {"'a", "'a", "'a", "'a", "'static"}));
  ASSERT_TRUE(lifetimes.ok()) << first_error(lifetimes.error());
  // The name comes without its apostrophe: the fragment `'a` gives `a`.
  EXPECT_EQ(lifetimes->generics.params[0].lifetime()->lifetime.name(), "a");
  // The five fragments land, in order, on the parameter, the bound of `T`, the reference, the
  // subject of the predicate and its bound. The comparison is by text, so it does not depend on
  // how the groups around them are kept.
  EXPECT_EQ(compact(to_tokens(*lifetimes)), "struct S<'a,T:'a>(&'a T)where'a:'static;");
  // A whole `$item` fragment.
  auto whole = parse_item(with_fragments("$", {"struct S(u8);"}));
  ASSERT_TRUE(whole.ok()) << first_error(whole.error());
  EXPECT_EQ(whole->ident.text, "S");
  // `#[$m]` with `$m:meta`: the attribute is read through the group.
  auto attr = parse_item(with_fragments("#[$] struct S;", {"korvo(rename = \"a\")"}));
  ASSERT_TRUE(attr.ok()) << first_error(attr.error());
  EXPECT_TRUE(attr->attrs[0].path.is_ident("korvo"));
  // Finding the argument list shows that the parser went through the group for all of
  // `korvo(rename = "a")`, not just for its path.
  EXPECT_NE(attr->attrs[0].list(), nullptr);
}

// ---- Structure -----------------------------------------------------------------

std::string text(const auto& node) {
  // Prints any node that `to_tokens` accepts in one compact spelling, so expectations do not
  // depend on the spacing of the source. `HashMap<(u8, [u16; 2]), &'static str>` comes out as
  // `HashMap<(u8,[u16;2]),&'static str>`.
  return compact(to_tokens(node));
}

// Structured forms spelled out; opaque ones in braces.
std::string dump(const ExprSyntax& e) {
  // `as` gives null when the expression has another form, so the branches are tried in turn. Each
  // binary node writes its own parentheses, which makes the grouping visible: `a + b * c` becomes
  // `(path(a) + (path(b) * path(c)))`.
  if (const auto* b = e.as<ExprBinarySyntax>()) {
    return "(" + dump(*b->left) + " " + compact(b->op.tokens.to_list()) + " " + dump(*b->right) +
           ")";
  }
  if (const auto* c = e.as<ExprCallSyntax>()) {
    std::string out = "call(" + dump(*c->func) + ";";
    // A semicolon parts the callee from the arguments, and commas stand only between arguments.
    // `f(a, b)` gives `call(path(f);path(a),path(b))`, and a call without arguments ends in `;)`.
    for (size_t i = 0; i < c->args.size(); ++i) out += (i ? "," : "") + dump(c->args[i]);
    return out + ")";
  }
  if (const auto* c = e.as<ExprCastSyntax>())
    return "cast(" + dump(*c->expr) + "," + text(*c->ty) + ")";
  if (const auto* f = e.as<ExprFieldSyntax>())
    return "field(" + dump(*f->base) + "," + f->member.text + ")";
  if (const auto* i = e.as<ExprIndexSyntax>())
    return "index(" + dump(*i->expr) + "," + dump(*i->index) + ")";
  if (const auto* p = e.as<ExprParenSyntax>()) return "paren(" + dump(*p->expr) + ")";
  if (const auto* u = e.as<ExprUnarySyntax>()) return "unary(" + u->op.text + dump(*u->expr) + ")";
  if (const auto* g = e.as<ExprGroupSyntax>()) return "group(" + dump(*g->expr) + ")";
  // The braces are added around whatever the source held, so the block `{ 1 }` shows as `{{1}}`:
  // one pair from the source and one from here.
  if (const auto* o = e.as<ExprOpaqueSyntax>()) return "{" + compact(o->tokens) + "}";
  if (const auto* path = e.as<ExprPathSyntax>()) return "path(" + text(*path) + ")";
  // Whatever reaches this line has to be a literal, because the pointer is used without a check. A
  // new structured form needs its own branch above.
  return "lit(" + e.as<ExprLitSyntax>()->lit.text + ")";
}

// The rows pin down three things: how tightly operators bind, which way they associate, and which
// forms stay opaque. `a - b - c` groups to the left but `x = y = 1` to the right. In `-x as u8 +
// 1` the minus binds before the cast and the cast before the plus. An opaque form can still be an
// operand: `a.f(x).y` is a structured field access on the opaque `a.f(x)`.
TEST(ParserStructure, ExpressionsFollowPrecedenceAndKeepOpaqueFormsWhole) {
  struct Case {
    const char* source;
    const char* dump;
  } cases[] = {
      {"a + b * c", "(path(a) + (path(b) * path(c)))"},
      {"a * b + c", "((path(a) * path(b)) + path(c))"},
      {"a - b - c", "((path(a) - path(b)) - path(c))"},
      {"a << 1 >> 2 & 3", "(((path(a) << lit(1)) >> lit(2)) & lit(3))"},
      {"-x as u8 + 1", "(cast(unary(-path(x)),u8) + lit(1))"},
      {"a == b && c < d || e", "(((path(a) == path(b)) && (path(c) < path(d))) || path(e))"},
      {"f(a, b)[0].x", "field(index(call(path(f);path(a),path(b)),lit(0)),x)"},
      {"a.f(x).y", "field({a.f(x)},y)"},
      {"t.0 .1", "field(field(path(t),0),1)"},
      {"(Self::LEN) * 2", "(paren(path(Self::LEN)) * lit(2))"},
      {"<T as Tr>::N + T::M", "(path(<T as Tr>::N) + path(T::M))"},
      {"!*p", "unary(!unary(*path(p)))"},
      {"x = y = 1", "(path(x) = (path(y) = lit(1)))"},
      {"a += 1", "(path(a) += lit(1))"},
      {"true", "lit(true)"},
      {"1..2", "{1..2}"},
      {"{ 1 } + 1", "({{1}} + lit(1))"},
      {"if a { 1 } else { 2 }", "{if a{1}else{2}}"},
      {"|x| x + 1", "{|x|x+1}"},
      {"m!(a) * 2", "({m!(a)} * lit(2))"},
      {"S { a: 1 }.a", "field({S{a:1}},a)"},
      {"Vec::<u8>::new()", "call(path(Vec::<u8>::new);)"},
      {"&mut x", "{&mut x}"},
      {"a?.b", "field({a?},b)"},
      {"x.await", "{x.await}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The token list is a temporary that is gone after this statement, while the tree is read
    // below. The parsed tree therefore has to own what it keeps.
    auto e = parse_expr(lex_distinct(c.source));
    ASSERT_TRUE(e.ok()) << first_error(e.error());
    EXPECT_EQ(dump(*e), c.dump);
  }
}

TEST(ParserStructure, InvisibleGroupsAreStructured) {
  // A fragment substituted by a declarative macro: `$e * 2` with `$e = 1 + 2`.
  TokenList inner = lex_distinct("1 + 2");
  TokenList tokens{make_group(GroupDelimiter::None, inner, SourceSpan{90})};
  tokens.append(lex_distinct("* 2"));
  auto e = parse_expr(tokens);
  ASSERT_TRUE(e.ok()) << first_error(e.error());
  // The group must hold `1 + 2` together. If its tokens were spilled into the outer list, the
  // product would bind first and give `1 + (2 * 2)`, which is 5 where the macro means 6.
  EXPECT_EQ(dump(*e), "(group((lit(1) + lit(2))) * lit(2))");

  auto ty = parse_type(TokenList{make_group(GroupDelimiter::None, lex_distinct("Vec<u8>"))});
  ASSERT_TRUE(ty.ok());
  // The invisible group becomes a node of its own with the path type inside, instead of being
  // dropped. This is what lets it be printed back as a group.
  const auto* group = ty->as<TypeGroupSyntax>();
  ASSERT_NE(group, nullptr);
  EXPECT_NE(group->elem->as<TypePathSyntax>(), nullptr);
}

// A node assigned from one of its own children: `&'a mut Vec<u8>` becomes
// `Vec<u8>`, by copy and by move, and prints as that child did.
TEST(ParserStructure, NodeTakesTheValueOfItsOwnChild) {
  // Copy and move are separate assignments, and each has to cope with a source that lives inside
  // its target, so both are run on a fresh parse.
  for (bool by_move : {false, true}) {
    SCOPED_TRACE(by_move ? "move" : "copy");
    auto ty = parse_type(lex_distinct("&'a mut Vec<u8>"));
    ASSERT_TRUE(ty.ok()) << first_error(ty.error());
    TypeSyntax node = *ty;
    auto* reference = node.as<TypeReferenceSyntax>();
    ASSERT_NE(reference, nullptr);
    // The child's tokens are taken before the assignment. Afterwards `reference` points into a
    // value that has been replaced, so nothing may be read through it.
    TokenList child = to_tokens(*reference->elem);
    if (by_move) {
      // The right side is owned by the very value that `node` is about to drop. The assignment has
      // to take the child out before the old reference type is destroyed, or it would read freed
      // memory.
      node = std::move(*reference->elem);
    } else {
      node = *reference->elem;
    }
    ASSERT_NE(node.as<TypePathSyntax>(), nullptr);
    EXPECT_TRUE(to_tokens(node) == child);
    EXPECT_TRUE(same_spans(to_tokens(node), child));
  }
}

// The variant each type form parses into, by its index in TypeSyntax.
TEST(ParserStructure, EveryTypeFormHasItsNode) {
  // `index` is the position of the alternative in the variant, so adding or reordering
  // alternatives means renumbering these rows. Several rows differ by very little: `(u8,)` is a
  // tuple at 4 but `(u8)` is parenthesised at 8, and `dyn A + 'a` is at 9 while `dyn::A` is an
  // ordinary path at 0.
  struct Case {
    const char* source;
    size_t index;
  } cases[] = {
      {"a::B<C>", 0},
      {"<T as Tr>::X", 0},
      {"&'a mut T", 1},
      {"[u8]", 2},
      {"[u8; 3]", 3},
      {"()", 4},
      {"(u8,)", 4},
      {"*const u8", 5},
      {"for<'a> fn(&'a u8)", 6},
      {"unsafe extern \"C\" fn(...)", 6},
      {"(u8)", 8},
      {"dyn A + 'a", 9},
      {"A + Send", 9},
      {"for<'a> Tr<'a>", 9},
      {"impl Tr", 10},
      {"dyn::A", 0},
      {"m!(x)", 11},
      {"_", 12},
      {"!", 13},
      {"typeof(1)", 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto ty = parse_type(lex_distinct(c.source));
    ASSERT_TRUE(ty.ok()) << first_error(ty.error());
    EXPECT_EQ(ty->type.index(), c.index);
  }
}

TEST(ParserStructure, QualifiedSelfCountsTraitSegments) {
  auto ty = parse_type_path(lex_distinct("<Vec<T> as a::Tr<u8>>::X::Y"));
  ASSERT_TRUE(ty.ok()) << first_error(ty.error());
  ASSERT_TRUE(ty->qself.has_value());
  // `position` tells how many leading segments belong to the trait. Here they are `a` and
  // `Tr<u8>`, so it is 2. The path stores the trait and what follows in one list, `a`, `Tr`, `X`,
  // `Y`, which makes the 4 segments checked below.
  EXPECT_EQ(ty->qself->position, 2u);
  EXPECT_EQ(text(*ty->qself->ty), "Vec<T>");
  EXPECT_EQ(ty->path.segments.size(), 4u);
  EXPECT_FALSE(ty->path.leading_colon.has_value());

  auto bare = parse_type_path(lex_distinct("<T>::X"));
  ASSERT_TRUE(bare.ok());
  // Without `as` there is no trait, so the count is 0. The `::` after `<T>` is then stored as the
  // leading colon of the path, and `X` is its one segment.
  EXPECT_EQ(bare->qself->position, 0u);
  EXPECT_TRUE(bare->path.leading_colon.has_value());
  EXPECT_EQ(bare->path.segments.size(), 1u);
}

TEST(ParserStructure, GenericArgumentKinds) {
  auto path =
      parse_path(lex_distinct("I<'a, T, 3, { N }, -1, Item = u8, C = 4, Item: Clone, G<'b> = u8>"));
  ASSERT_TRUE(path.ok()) << first_error(path.error());
  const auto& args = path->segments[0].arguments.angle()->args;
  std::vector<size_t> kinds;
  for (const auto& a : args) kinds.push_back(a.arg.index());
  // The numbers are positions in the argument variant: 0 lifetime, 1 type, 2 constant, 3
  // associated type, 4 associated constant, 5 associated bound. `3`, `{ N }` and `-1` all count as
  // constants, and `G<'b> = u8` is 3 just like `Item = u8`.
  EXPECT_EQ(kinds, (std::vector<size_t>{0, 1, 2, 2, 2, 3, 4, 5, 3}));

  // A leading `::` begins a type, never a const expression.
  auto global = parse_path(lex_distinct(
      "I<::X, ::X<u8>, <::X as Tr>::Y, Item = ::Y<u8>, N = ::Z, Item: ::Tr<::X<u8>>, { ::N }>"));
  ASSERT_TRUE(global.ok()) << first_error(global.error());
  const auto& global_args = global->segments[0].arguments.angle()->args;
  // The vector is reused, so the nine kinds of the first path have to go before the second is
  // collected.
  kinds.clear();
  for (const auto& a : global_args) kinds.push_back(a.arg.index());
  // `N = ::Z` is 3, an associated type, although `C = 4` above was 4. Only the braces turn `::N`
  // into a constant, which is the closing 2.
  EXPECT_EQ(kinds, (std::vector<size_t>{1, 1, 1, 3, 3, 5, 2}));
  const auto* bare = get<Box<TypeSyntax>>(global_args[0].arg)->as<TypePathSyntax>();
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->path.leading_colon.has_value());
  EXPECT_EQ(bare->path.segments.size(), 1u);

  auto fn = parse_path(lex_distinct("Fn(u8, u16) -> bool"));
  ASSERT_TRUE(fn.ok());
  const auto* paren = fn->segments[0].arguments.paren();
  // Stops the test before the pointer is used below: it is null when the segment has no
  // parenthesised arguments.
  ASSERT_NE(paren, nullptr);
  EXPECT_EQ(paren->inputs.size(), 2u);
  EXPECT_EQ(text(*paren->output.ty), "bool");
}

TEST(ParserStructure, BoundsAndPredicates) {
  // The predicates are read out of a string literal, the way they arrive from an attribute value.
  // The raw token text therefore includes its own quotes.
  auto preds = lit_parse_where_predicates(*string_lit_from_token(
      make_literal_raw("\"T: 'a + ?Sized + (Clone) + for<'b> Fn(&'b u8) + "
                       "~const Eq + use<'a, T>, 'a: 'b + 'c, for<'x> &'x U:\"")));
  ASSERT_TRUE(preds.ok()) << first_error(preds.error());
  // Three predicates, for `T`, `'a` and `&'x U`. The comma in `use<'a, T>` stands inside a bound
  // and must not be taken as the end of the first predicate.
  ASSERT_EQ(preds->size(), 3u);
  const auto* t = (*preds)[0].type();
  ASSERT_NE(t, nullptr);
  const auto& b = t->bounds;
  // In order: `'a`, `?Sized`, `(Clone)`, `for<'b> Fn(&'b u8)`, `~const Eq` and `use<'a, T>`. The
  // indexes used below follow this order.
  ASSERT_EQ(b.size(), 6u);
  EXPECT_NE(b[0].lifetime(), nullptr);
  EXPECT_EQ(compact(*b[1].trait()->modifier), "?");
  EXPECT_TRUE(b[2].trait()->paren.has_value());
  EXPECT_TRUE(b[3].trait()->lifetimes.has_value());
  EXPECT_NE(b[3].trait()->path.segments[0].arguments.paren(), nullptr);
  EXPECT_EQ(compact(*b[4].trait()->modifier), "~const");
  // A `use<...>` bound has no structured form here and is kept as its tokens.
  EXPECT_TRUE(holds_alternative<TokenList>(b[5].bound));
  EXPECT_TRUE(holds_alternative<PredicateLifetimeSyntax>((*preds)[1].predicate));
  const auto* hr = (*preds)[2].type();
  ASSERT_NE(hr, nullptr);
  EXPECT_TRUE(hr->lifetimes.has_value());
  // A predicate may end right after its colon. It is accepted with an empty list of bounds.
  EXPECT_TRUE(hr->bounds.empty());
}

TEST(ParserStructure, ItemShapes) {
  auto item = parse_item(lex_distinct(
      "#[a] pub struct S<'a, T: Clone = u8, const N: usize = 2>(pub &'a T, [u8; N]) where T: "
      "Copy;"));
  ASSERT_TRUE(item.ok()) << first_error(item.error());
  EXPECT_EQ(item->attrs.size(), 1u);
  EXPECT_EQ(text(item->vis), "pub");
  EXPECT_EQ(item->ident.text, "S");
  EXPECT_EQ(item->generics.params.size(), 3u);
  EXPECT_NE(item->generics.params[2].constant(), nullptr);
  // The clause of a tuple struct stands after the fields, while that of a braced struct stands
  // before them. The position has to be remembered, or the clause could not be printed back where
  // it was written.
  EXPECT_TRUE(item->where_after_fields);
  EXPECT_EQ(item->body.fields.kind, FieldsSyntax::Kind::Unnamed);
  EXPECT_EQ(item->body.fields.fields.size(), 2u);
  EXPECT_EQ(item->generics.where_clause->predicates.size(), 1u);

  auto e = parse_item(lex_distinct("enum E { A, B(u8, u16), C { x: u8 } = 3 }"));
  ASSERT_TRUE(e.ok()) << first_error(e.error());
  const auto& v = e->body.variants;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].fields.kind, FieldsSyntax::Kind::Unit);
  EXPECT_EQ(v[1].fields.fields.size(), 2u);
  EXPECT_EQ(v[2].fields.kind, FieldsSyntax::Kind::Named);
  // A discriminant may follow a variant with fields, so `= 3` must be looked for after the closing
  // brace of `C { x: u8 }`.
  EXPECT_EQ(text(*v[2].discriminant), "3");

  auto attr = parse_item(lex_distinct("#[doc = \"x\"] #[korvo(a, b)] #[non_exhaustive] struct S;"));
  ASSERT_TRUE(attr.ok());
  // The three attributes cover the three argument shapes: `= value`, a delimited list, and none at
  // all.
  EXPECT_NE(attr->attrs[0].name_value(), nullptr);
  EXPECT_NE(attr->attrs[1].list(), nullptr);
  EXPECT_TRUE(holds_alternative<AttributeSyntax::NoArgs>(attr->attrs[2].args));
  EXPECT_TRUE(attr->attrs[1].path.is_ident("korvo"));
}

// ---- Errors --------------------------------------------------------------------

TEST(ParserErrors, MessagesPointAtTheOffendingToken) {
  struct Case {
    const char* source;
    const char* message;
    // Plain text means the first token spelled that way, and `#n` picks a later one, counted from
    // zero: in `struct S {} {}` the error is at `{#1`, the second brace. When input runs out
    // inside a group, the expected place is the group's closing delimiter.
    const char* at;  // see span_at
  } cases[] = {
      {"struct S; x", "unexpected token", "x"},
      {"struct S {} ;", "unexpected token", ";"},
      {"struct S {} {}", "unexpected token", "{#1"},
      {"struct S<T {}", "expected `,` or `>`", "{"},
      {"struct S<T", "unexpected end of input, expected `,` or `>`", ""},
      {"struct S<T>> {}", "expected `where`, `{`, `(` or `;`", ">#1"},
      {"struct S { a: Vec<u8 }", "unexpected end of input, expected `,` or `>`", "}"},
      {"struct S { a: u8 b: u8 }", "expected `,`", "b"},
      {"struct S { a u8 }", "expected `:`", "u8"},
      {"struct S { a: }", "unexpected end of input, expected type", "}"},
      {"struct S { fn: u8 }", "expected identifier", "fn"},
      {"struct S(u8,,);", "expected type", ",#1"},
      {"struct S(u8)", "unexpected end of input, expected `;`", ""},
      {"struct S(u8) where T;", "expected `:`", ";"},
      {"struct S", "unexpected end of input, expected `where`, `{`, `(` or `;`", ""},
      {"struct S where T: A", "unexpected end of input, expected `{` or `;`", ""},
      {"enum E { A(u8) B }", "expected `,`", "B"},
      {"enum E { A = }", "unexpected end of input, expected an expression", "}"},
      {"enum E;", "expected `{`", ";"},
      {"union U(u8);", "expected `{`", "("},
      {"trait T {}", "expected `struct`, `enum` or `union`", "trait"},
      {"struct S { a: [u8; ] }", "unexpected end of input, expected an expression", "]"},
      {"struct S { a: [u8; 1 2] }", "unexpected token", "2"},
      {"struct S { a: *u8 }", "expected `const` or `mut`", "u8"},
      {"struct S { a: impl }", "unexpected end of input, expected a bound", "}"},
      {"#[a b] struct S;", "unexpected token", "b"},
      {"#[=] struct S;", "expected identifier", "="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The list is named because `span_at` has to look up the expected token in the same list the
    // parser was given.
    TokenList tokens = lex_distinct(c.source);
    auto item = parse_item(tokens);
    ASSERT_FALSE(item.ok());
    uint32_t at = span_at(tokens, c.at);
    // Start and end are the same, since each of these errors covers a single token.
    EXPECT_EQ(first_error(item.error()), (Located{c.message, at, at}));
  }
}

// Each entry point can read `u8` and stop there. Returning success with `u16` unread would
// silently drop input, so each of them has to report the first token left over.
TEST(ParserErrors, LeftoversAfterEveryEntryPoint) {
  TokenList tokens = lex_distinct("u8 u16");
  uint32_t at = span_at(tokens, "u16");
  Located expected{"unexpected token", at, at};
  EXPECT_EQ(first_error(parse_type(tokens).error()), expected);
  EXPECT_EQ(first_error(parse_path(tokens).error()), expected);
  EXPECT_EQ(first_error(parse_type_path(tokens).error()), expected);
  EXPECT_EQ(first_error(parse_expr(tokens).error()), expected);
  // A string literal after another stops the expression.
  TokenList two = lex_distinct("\"a\" \"b\"");
  uint32_t b = span_at(two, "\"b\"");
  EXPECT_EQ(first_error(parse_expr(two).error()), (Located{"unexpected token", b, b}));
}

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ParserErrors, DeepNestingIsALocatedError) {
  // Far more levels than the parser accepts. Recursing once per level without a limit could
  // exhaust the stack, so the parser has to stop early with an ordinary error.
  const size_t deep = 10000;
  {
    TokenList tokens =
        lex_distinct("struct S { a: " + repeat("Vec<", deep) + "u8" + repeat(">", deep) + " }");
    auto item = parse_item(tokens);
    ASSERT_FALSE(item.ok());
    // `#n` counts from zero, so this is the `Vec` that comes after `k_max_nesting` others: those
    // are accepted and the next one is reported.
    uint32_t at = span_at(tokens, "Vec#" + std::to_string(k_max_nesting));
    EXPECT_EQ(first_error(item.error()), (Located{"nesting too deep", at, at}));
  }
  {
    // Prefix operators nest, each one holding the rest of the expression. Too many are therefore
    // an error, unlike the chains in LongChainsAreKeptAsTokensPastTheTreeBudget, which fall back
    // to tokens.
    TokenList tokens = lex_distinct("enum E { A = " + repeat("- ", deep) + "1 }");
    auto item = parse_item(tokens);
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().text(), "nesting too deep");
  }
  {
    // From an attribute string: every token has the literal's span.
    std::string value = repeat("Vec<", deep) + "u8" + repeat(">", deep);
    auto lit = string_lit_from_token(make_string_literal(value, SourceSpan{42}));
    auto ty = lit_parse_type(*lit);
    ASSERT_FALSE(ty.ok());
    EXPECT_EQ(first_error(ty.error()), (Located{"nesting too deep", 42, 42}));
  }
  // Groups nest deeper than the lexer allows, as a macro can produce them.
  for (GroupDelimiter d : {GroupDelimiter::None, GroupDelimiter::Parenthesis}) {
    TokenList inner = lex_distinct("u8");
    // Builds the nest from the inside out. Each pass moves the list so far into a new group, as
    // copying it would walk the whole nest again every time. The innermost group gets span 100 and
    // the outermost 10099.
    for (size_t i = 0; i < deep; ++i) {
      TokenList outer;
      outer.push_back(make_group(d, std::move(inner), SourceSpan{uint32_t(100 + i)}));
      inner = std::move(outer);
    }
    auto ty = parse_type(inner);
    ASSERT_FALSE(ty.ok());
    EXPECT_EQ(ty.error().text(), "nesting too deep");
    // The groups have spans from 100 up, so a start of 0 would mean that the error did not take
    // its position from any of them.
    EXPECT_NE(ty.error().messages()[0].start.index, 0u);
    auto e = parse_expr(inner);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().text(), "nesting too deep");
    // Release the nest from the outside in, without recursing through it.
    while (!inner.empty() && inner[0].is_group()) {
      // The children are moved out to a local first, because they belong to the group that the
      // next assignment destroys. That group is then empty, so destroying it goes no deeper.
      // Letting the whole nest go at once would recurse 10000 levels.
      TokenList next = std::move(inner[0].children);
      inner = std::move(next);
    }
  }
}

// A chain is built in a loop, one tree level per link, until the tree depth
// budget is spent; then the whole chain is kept as its tokens. Never an error.
TEST(ParserStructure, LongChainsAreKeptAsTokensPastTheTreeBudget) {
  // One link of each kind that extends an expression to the right: binary operator, cast, method
  // call, call and field access.
  for (std::string link : {" + 1", " as u8", ".f()", "(1)", ".x"}) {
    SCOPED_TRACE(link);
    TokenList short_chain = lex_distinct("a" + repeat(link, 300));
    auto structured = parse_expr(short_chain);
    ASSERT_TRUE(structured.ok()) << first_error(structured.error());
    // 300 links fit the budget, so the chain stays structured. `.f()` is the exception, because a
    // method call is opaque at any length.
    EXPECT_EQ(structured->as<ExprOpaqueSyntax>() != nullptr, link == ".f()");

    TokenList long_chain = lex_distinct("a" + repeat(link, 10000));
    auto folded = parse_expr(long_chain);
    ASSERT_TRUE(folded.ok()) << first_error(folded.error());
    const auto* tokens = folded->as<ExprOpaqueSyntax>();
    ASSERT_NE(tokens, nullptr);
    // The fallback must cover the chain from its first `a` to its last link. Keeping only the part
    // past the budget would lose tokens without an error.
    EXPECT_EQ(to_string(tokens->tokens), to_string(long_chain));
  }
}

// ---- String literals -------------------------------------------------------------

StringLitSyntax lit(std::string_view source, uint32_t span = 7) {
  // `source` is the literal as written, with quotes, any `r#` and any suffix. The default span is
  // the 7 that the checks below look for.
  auto l = string_lit_from_token(make_literal_raw(std::string(source), SourceSpan{span}));
  // Throws instead of using ASSERT, which can only return from a void function. The exception
  // still fails the test that passed a bad literal.
  if (!l) throw std::runtime_error("not a string literal");
  return *l;
}

// A group carries three spans, its own and one for each delimiter, and all three must match before
// its children are checked. An empty list passes.
bool all_spans_are(const TokenList& tokens, uint32_t span) {
  for (const auto& t : tokens) {
    if (t.span.index != span) return false;
    if (t.is_group() && (t.span_open.index != span || t.span_close.index != span ||
                         !all_spans_are(t.children, span))) {
      return false;
    }
  }
  return true;
}

TEST(ParserLiterals, ValuesParseWithTheLiteralsSpan) {
  auto path = lit_parse_path(lit("\"my::module\""));
  ASSERT_TRUE(path.ok()) << first_error(path.error());
  EXPECT_EQ(text(*path), "my::module");
  // Tokens read from a string have no places of their own in the source. They all carry the
  // literal's span, delimiters included, so that later errors point at the attribute value.
  EXPECT_TRUE(all_spans_are(to_tokens(*path), 7));

  auto ty = lit_parse_type(lit("r#\"HashMap<(u8, [u16; 2]), &'static str>\"#"));
  ASSERT_TRUE(ty.ok()) << first_error(ty.error());
  EXPECT_EQ(text(*ty), "HashMap<(u8,[u16;2]),&'static str>");
  EXPECT_TRUE(all_spans_are(to_tokens(*ty), 7));

  auto expr_path = lit_parse_expr_path(lit("\"<T as Default>::default\""));
  ASSERT_TRUE(expr_path.ok()) << first_error(expr_path.error());
  // The trait path is the single segment `Default`, so the position is 1 and `default` comes after
  // it.
  EXPECT_EQ(expr_path->qself->position, 1u);

  auto preds = lit_parse_where_predicates(lit("\"T: Serialize, 'a: 'b, for<'x> &'x U: Tr,\""));
  ASSERT_TRUE(preds.ok()) << first_error(preds.error());
  // The trailing comma closes the third predicate and does not start a fourth.
  EXPECT_EQ(preds->size(), 3u);
  auto none = lit_parse_where_predicates(lit("\"\""));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  auto l = lit("\"a\\n\"xyz");
  // The value is decoded: the escape has become a real newline, so it has two characters. The
  // suffix is kept apart instead of being added to the value.
  EXPECT_EQ(l.value, "a\n");
  EXPECT_EQ(l.suffix, "xyz");
  // A byte string and an identifier are simply not string literals, so the result is empty instead
  // of an error.
  EXPECT_FALSE(string_lit_from_token(make_literal_raw("b\"x\"")).has_value());
  EXPECT_FALSE(string_lit_from_token(make_ident("x")).has_value());
}

TEST(ParserLiterals, FailuresPointAtTheLiteral) {
  struct Case {
    const char* source;
    int parse;  // 0 path, 1 type, 2 where predicates, 3 expression path
    const char* message;
  } cases[] = {
      {"\"not a path\"", 0, "unexpected token"},
      {"\"\"", 0, "unexpected end of input, expected identifier"},
      {"\"Vec<\"", 1, "unexpected end of input, expected type"},
      {"\"Vec<u8\"", 1, "unexpected end of input, expected `,` or `>`"},
      {"\"T\"", 2, "unexpected end of input, expected `:`"},
      {"\"T: A B\"", 2, "expected `,`"},
      {"\"a::b\"x", 0, "unexpected suffix `x` on string literal"},
      {"\"T: A\"s", 2, "unexpected suffix `s` on string literal"},
      {"\"a::<\"", 3, "unexpected end of input, expected type"},
      {"\"\\\"\"", 0, ""},  // a value that does not split into tokens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    StringLitSyntax l = lit(c.source, 9);
    // The four parsers return different result types, so only the error is carried out. It is
    // dereferenced below, so each row's `parse` has to be one of 0 to 3.
    std::optional<SyntaxError> error;
    if (c.parse == 0) error = lit_parse_path(l).error();
    if (c.parse == 1) error = lit_parse_type(l).error();
    if (c.parse == 2) error = lit_parse_where_predicates(l).error();
    if (c.parse == 3) error = lit_parse_expr_path(l).error();
    Located got = first_error(*error);
    // The literal has one span for all of its text, so start and end are both 9 wherever in the
    // string the parser stopped.
    EXPECT_EQ(got.start, 9u);
    EXPECT_EQ(got.end, 9u);
    // A row without a message checks the position alone.
    if (*c.message != '\0') {
      EXPECT_EQ(got.message, c.message);
    }
  }
}

// `+`-joined lifetimes, the way an attribute reader walks them itself.
TEST(ParserLiterals, CursorReadsJoinedLifetimes) {
  auto tokens = lit_tokens(lit("\"'a + 'b +\""));
  ASSERT_TRUE(tokens.ok());
  ParseCursor c(*tokens, SourceSpan{7});
  std::vector<std::string> names;
  while (!c.at_end()) {
    auto lt = c.parse_lifetime();
    ASSERT_TRUE(lt.ok());
    names.push_back(lt->name().str());
    // Leaves before asking for a `+`, so the last lifetime needs none after it. If there is one,
    // as in `'a + 'b +`, it is consumed and the loop condition ends the walk.
    if (c.at_end()) break;
    ASSERT_TRUE(c.expect_punct('+').ok());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

  auto bad = lit_tokens(lit("\"'a 'b\""));
  ParseCursor d(*bad, SourceSpan{7});
  ASSERT_TRUE(d.parse_lifetime().ok());
  // The cursor has read `'a` and now stands at `'b`, so a missing separator is reported at the
  // token found in its place.
  EXPECT_EQ(first_error(d.expect_punct('+').error()), (Located{"expected `+`", 7, 7}));
  auto empty = TokenList{};
  // With no tokens there is nothing to point at, so the span handed to the cursor is the one that
  // the end-of-input error reports.
  ParseCursor e(empty, SourceSpan{7});
  EXPECT_EQ(first_error(e.parse_lifetime().error()),
            (Located{"unexpected end of input, expected lifetime", 7, 7}));
}

}  // namespace
}  // namespace korvo::platform
