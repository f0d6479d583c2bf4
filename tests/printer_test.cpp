// The printer's generics views and the printing of nodes built by the
// generators rather than parsed.
#include <gtest/gtest.h>

#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "support/syntax_testing.hpp"

namespace korvo::platform {
namespace {

using namespace korvo::platform::syntax_testing;

// Throws when the item does not parse, so a bad test input stops the test at once instead of
// yielding empty generics. `tokens`, when given, receives the lexed list, which lets a caller
// compare printed spans with those of the source.
GenericsSyntax generics_of(std::string_view item_source, TokenList* tokens = nullptr) {
  TokenList t = lex_distinct(item_source);
  auto item = parse_item(t);
  if (!item.ok()) throw std::runtime_error(item.error().text());
  if (tokens != nullptr) *tokens = t;
  return item->generics;
}

// In the fourth row, the impl view moves `'a` and `'b` ahead of `T`, keeps the bounds and the type
// of `N`, and drops `= u8`, `= 3` and `#[cfg(x)]`. The type view cuts each parameter down to its
// name, and the expression view is the same with `::` in front. Generics without parameters print
// nothing in all three, even when the source has `<>`.
TEST(PrinterViews, LifetimesFirstDefaultsDroppedAttributesDropped) {
  struct Case {
    const char* item;
    const char* impl_view;
    const char* type_view;
    const char* expr_view;
  } cases[] = {
      {"struct S;", "", "", ""},
      {"struct S<>;", "", "", ""},
      {"struct S<T>(T);", "<T>", "<T>", "::<T>"},
      {"struct S<T: Clone = u8, 'a: 'b + 'c, #[cfg(x)] const N: usize = 3, 'b>(T);",
       "<'a:'b+'c,'b,T:Clone,const N:usize>", "<'a,'b,T,N>", "::<'a,'b,T,N>"},
      {"struct S<#[may_dangle] 'a, T: ?Sized + Tr<'a>,>(&'a T);", "<'a,T:?Sized+Tr<'a>>", "<'a,T>",
       "::<'a,T>"},
      {"struct S<T:>(T);", "<T:>", "<T>", "::<T>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    GenericsSyntax g = generics_of(c.item);
    EXPECT_EQ(compact(to_tokens(ImplGenericsView{g})), c.impl_view);
    EXPECT_EQ(compact(to_tokens(TypeGenericsView{g})), c.type_view);
    EXPECT_EQ(compact(to_tokens(ExprGenericsView{g})), c.expr_view);
  }
}

TEST(PrinterViews, ViewsKeepTheSourceSpans) {
  TokenList tokens;
  GenericsSyntax g = generics_of("struct S<T, 'a>(T);", &tokens);
  TokenList view = to_tokens(TypeGenericsView{g});
  // A lifetime is two tokens, the quote and its name, so the comma is at index 3 and `T` at 4. The
  // size is asserted because the lines below index up to 5.
  ASSERT_EQ(view.size(), 6u);  // < 'a , T >
  EXPECT_EQ(view[0].span.index, span_at(tokens, "<"));
  EXPECT_EQ(view[1].span.index, span_at(tokens, "'"));
  // `'a` had no comma of its own, so the one after it is made.
  EXPECT_EQ(view[3].span.index, 0u);
  EXPECT_EQ(view[4].span.index, span_at(tokens, "T"));
  EXPECT_EQ(view[5].span.index, span_at(tokens, ">"));
}

TEST(PrinterBuilt, GeneratedNodesPrintWithCallSiteTokens) {
  // Parameters added to generics that had none get brackets.
  GenericsSyntax g;
  TypeParamSyntax t;
  t.ident = make_ident("__S");
  g.params.push(GenericParamSyntax{t});
  g.params.push(GenericParamSyntax{LifetimeParamSyntax{{}, LifetimeSyntax::make("'de"), {}, {}}});
  // Neither brackets nor a comma were set above, yet both are printed. The generics themselves
  // print in stored order, `__S` first; only the impl view on the next line moves the lifetime
  // forward.
  EXPECT_EQ(compact(to_tokens(g)), "<__S,'de>");
  EXPECT_EQ(compact(to_tokens(ImplGenericsView{g})), "<'de,__S>");

  // An on-demand where clause prints only once it holds a predicate.
  WhereClauseSyntax& where = g.make_where_clause();
  EXPECT_TRUE(to_tokens(where).empty());
  // The raw text includes the quotes, since the predicate is read out of a string literal token,
  // the form in which an attribute would carry it.
  auto pred = lit_parse_where_predicates(
      *string_lit_from_token(make_literal_raw("\"__S: Clone\"", SourceSpan{4})));
  ASSERT_TRUE(pred.ok());
  where.predicates.push((*pred)[0]);
  EXPECT_EQ(compact(to_tokens(where)), "where __S:Clone");
  // A second call must return the existing clause, not a fresh one, or the predicate pushed above
  // would be lost.
  EXPECT_EQ(&g.make_where_clause(), &where);

  // `make` accepts the name with or without its quote: `'de` above and `a` here both print with
  // exactly one.
  LifetimeSyntax lt = LifetimeSyntax::make("a", SourceSpan{3});
  TokenList lt_tokens = to_tokens(lt);
  EXPECT_EQ(to_string(lt_tokens), "'a");
  // The quote has to be joint with the name after it, or Rust would not read the two tokens as one
  // lifetime.
  EXPECT_EQ(lt_tokens[0].spacing, PunctSpacing::Joint);
  EXPECT_EQ(lt_tokens[1].span.index, 3u);

  // The index is held as an integer but must print without a suffix, because Rust takes `x.2` and
  // not `x.2u32`.
  MemberSyntax index{uint32_t{2}, SourceSpan{9}};
  TokenList member = to_tokens(index);
  ASSERT_EQ(member.size(), 1u);
  EXPECT_EQ(member[0].text, "2");
  EXPECT_EQ(member[0].span.index, 9u);
}

TEST(PrinterBuilt, QualifiedSelfWithoutTrait) {
  // `Self::Assoc` rewritten to `<Foo>::Assoc`: the path's leading `::`
  // follows the `>`.
  auto assoc = parse_type_path(lex_distinct("Self::Assoc"));
  ASSERT_TRUE(assoc.ok());
  TypePathSyntax rewritten;
  QualifiedSelfSyntax qself;
  qself.lt = make_punct('<');
  qself.ty = *parse_type(lex_distinct("Foo<T>"));
  qself.gt = make_punct('>');
  rewritten.qself = std::move(qself);
  // The first pair holds `Self` and the `::` after it. That `::` becomes the leading colon and
  // only segment 1 is pushed, so `Self` drops out while the separator from the source is kept.
  rewritten.path.leading_colon = assoc->path.segments.pairs()[0].punct;
  rewritten.path.segments.push(assoc->path.segments[1]);
  EXPECT_EQ(compact(to_tokens(rewritten)), "<Foo<T>>::Assoc");
}

TEST(PrinterBuilt, PathHelpers) {
  auto one = parse_path(lex_distinct("korvo"));
  ASSERT_TRUE(one.ok());
  EXPECT_TRUE(one->is_ident("korvo"));
  EXPECT_FALSE(one->is_ident("other"));
  // Each source breaks one condition for being a plain identifier: no leading `::`, a single
  // segment, and no generic arguments.
  for (const char* source : {"::korvo", "a::korvo", "korvo<T>"}) {
    auto p = parse_path(lex_distinct(source));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->get_ident(), nullptr) << source;
  }
  PathSyntax made = PathSyntax::from_ident(make_ident("rename", SourceSpan{5}));
  EXPECT_TRUE(made.is_ident("rename"));
  // The path has one token, so the error starts and ends at the same span, 5.
  EXPECT_EQ(first_error(error_spanned(made, "m")), (Located{"m", 5, 5}));
}

// span_of finds fields' and types' first spans without printing them; it
// must agree with the printed tokens.
TEST(PrinterSpans, FieldAndTypeSpansAreThoseOfTheirFirstPrintedToken) {
  // A node that prints nothing gives 0. The check below that a field's span is not 0 keeps two
  // zeros from passing as agreement.
  auto first_printed = [](const auto& node) {
    TokenList tokens = to_tokens(node);
    return tokens.empty() ? 0u : tokens.front().span.index;
  };
  // The fields differ in what they open with: an attribute, a visibility, a name or, in the tuple
  // structs, the type itself, which may begin with `<`, `::`, `&`, `[` or `(`.
  for (const char* item : {
           "struct S { a: u8, pub b: ::std::string::String, #[korvo(skip)] c: &'a T, }",
           "struct S(pub(crate) u8, <T as Tr>::A, ::x::Y, &mut T, [u8; 4], (A, B), fn(), dyn Tr);",
           "struct S(#[korvo(with = \"m\")] Vec<T>, _, !, Option<Box<T>>);",
       }) {
    SCOPED_TRACE(item);
    auto parsed = parse_item(lex_distinct(item));
    ASSERT_TRUE(parsed.ok());
    for (const FieldSyntax& field : parsed->body.fields.fields) {
      SCOPED_TRACE(to_string(to_tokens(field)));
      EXPECT_NE(span_of(field).index, 0u);
      EXPECT_EQ(span_of(field).index, first_printed(field));
      // The type is checked apart from its field because it often starts later: `pub b:
      // ::std::string::String` begins at `pub`, its type at `::`.
      EXPECT_EQ(span_of(field.ty).index, first_printed(field.ty));
    }
  }
  // A built node that prints nothing points at the call site.
  EXPECT_EQ(span_of(FieldSyntax{}), SourceSpan::call_site());
}

}  // namespace
}  // namespace korvo::platform
