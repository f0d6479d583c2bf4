/*
 * Checks how the generics of an item are turned into the parameter list and where clause of a
 * generated impl. Each test parses an item into a `Model`, hands its container and generics to a
 * function under test, and compares the result as tokens with Rust text. The functions return
 * their result as generics again, so calls can be chained, and predicates then appear in the order
 * of the calls. Bounds added to the where clause are read through one helper and those written on
 * the parameters through another.
 */
#include "src/bound.hpp"

#include <gtest/gtest.h>

#include "platform/internal_error.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "support/expansion.hpp"
#include "support/model.hpp"

namespace korvo::bound {
namespace {

using korvo::testing::Model;
using korvo::testing::rust;
using korvo::testing::same_tokens;
using platform::TokenList;

PathSyntax trait_path() {
  return platform::parse_path(rust("_korvo::Serialize")).value();
}

// A missing where clause becomes an empty token list, which lets a row expect "" when no bound is
// added.
TokenList where_of(const GenericsSyntax& generics) {
  if (!generics.where_clause) return {};
  return platform::to_tokens(*generics.where_clause);
}

TokenList impl_view(const GenericsSyntax& generics) {
  return platform::to_tokens(platform::ImplGenericsView{generics});
}

bool every_field(const internals::attr::Field&, const internals::attr::Variant*) {
  return true;
}

// A type parameter is bounded when it is used as a type of its own, also inside arguments,
// function types and `Item = T`. `PhantomData` hides its argument at either depth tried here, and
// `::T`, macro tokens, `{ T }` and the bound `Item: T` do not count as uses. A field whose type is
// `T::Item` bounds that path once per field, repeats included, while `Vec<T::Item>` adds nothing.
TEST(BoundTest, InfersBoundsFromFieldTypes) {
  struct Case {
    const char* item;
    const char* where;
  };
  const Case cases[] = {
      {"struct S<T, U, V> { a: T, b: Vec<U>, c: PhantomData<V> }",
       "where T: _korvo::Serialize, U: _korvo::Serialize"},
      {"struct S<V> { a: core::marker::PhantomData<V>, b: Vec<PhantomData<V>> }", ""},
      // Declaration order, not order of use.
      {"struct S<A, B>(B, A);", "where A: _korvo::Serialize, B: _korvo::Serialize"},
      {"struct S<T> { a: T::Item, b: T::Item, c: Vec<T::Item> }",
       "where T::Item: _korvo::Serialize, T::Item: _korvo::Serialize"},
      {"struct S<T> { a: <T as Trait>::Output }", "where T: _korvo::Serialize"},
      {"struct S<T> { a: ::T, b: T!() }", ""},
      {"struct S<T, U> { a: Box<dyn Fn(T) -> U> }",
       "where T: _korvo::Serialize, U: _korvo::Serialize"},
      {"struct S<T, U> { a: fn(T) -> U }", "where T: _korvo::Serialize, U: _korvo::Serialize"},
      {"struct S<T, const N: usize> { a: [T; N] }", "where T: _korvo::Serialize"},
      {"struct S<'a, T> { a: Foo<'a, { T }>, b: Box<dyn Iterator<Item: T>> }", ""},
      {"struct S<T, U> { a: Box<dyn Iterator<Item = T>>, b: &'static [(U, u8)] }",
       "where T: _korvo::Serialize, U: _korvo::Serialize"},
      {"struct S<T> where T: Copy { a: u8 }", "where T: Copy"},
      {"enum E<T, U> { A(T), B { x: u8 }, C(Option<U>) }",
       "where T: _korvo::Serialize, U: _korvo::Serialize"},
  };
  for (const Case& c : cases) {
    Model model(c.item);
    GenericsSyntax out = with_bound(model.cont(), model.cont().generics, every_field, trait_path());
    EXPECT_TRUE(same_tokens(where_of(out), c.where)) << c.item;
  }
}

// `B` is dropped by the flag on its field and `C` by the flag on its variant, which leaves `A`.
// The null test must come before `v->skip_serializing()`, as the filter takes the variant by
// pointer.
TEST(BoundTest, FilterSelectsFieldsAndSeesTheirVariant) {
  Model model(
      "enum E<A, B, C> { X(A, #[korvo(skip_serializing)] B), #[korvo(skip_serializing)] Y(C) }");
  auto filter = [](const internals::attr::Field& f, const internals::attr::Variant* v) {
    return !f.skip_serializing() && v != nullptr && !v->skip_serializing();
  };
  GenericsSyntax out = with_bound(model.cont(), model.cont().generics, filter, trait_path());
  EXPECT_TRUE(same_tokens(where_of(out), "where A: _korvo::Serialize"));
}

TEST(BoundTest, PredicatesFromAttributesFollowFieldAndVariantOrder) {
  Model model(
      "enum E<T, U> where T: Copy { #[korvo(bound = \"T: A\")] X(#[korvo(bound = \"U: B, T: "
      "C\")] T), Y(#[korvo(bound(serialize = \"U: D\"))] U) }");
  const auto& cont = model.cont();
  // The clause starts with the item's own `T: Copy`. This call appends the field bounds in source
  // order: `U: B, T: C` from the field of `X`, then `U: D` from the field of `Y`.
  GenericsSyntax out = with_where_predicates_from_fields(
      cont, cont.generics, [](const internals::attr::Field& f) { return f.ser_bound(); });
  // Continues from `out`, so the variant bound `T: A` lands last although it is written before the
  // field bounds.
  out = with_where_predicates_from_variants(
      cont, out, [](const internals::attr::Variant& v) { return v.ser_bound(); });
  EXPECT_TRUE(same_tokens(where_of(out), "where T: Copy, U: B, T: C, U: D, T: A"));

  Model plain("struct S<T> { a: T }");
  GenericsSyntax none = with_where_predicates_from_variants(
      plain.cont(), plain.cont().generics,
      [](const internals::attr::Variant& v) { return v.ser_bound(); });
  // A struct has no variants to take predicates from, and the clause must then stay absent instead
  // of becoming an empty one.
  EXPECT_FALSE(none.where_clause.has_value());
}

// A const default kept in front of the added `'__a`-bounded parameters would
// not be trailing in a wrapper's declaration.
TEST(BoundTest, WithoutDefaultsDropsTypeAndConstDefaults) {
  Model model(
      "struct S<'a, T: Clone = String, const N: usize = 3, const M: bool = { true }> { a: &'a T }");
  // Just the `= ...` parts go, a braced default included. The bound on `T` and the types of the
  // const parameters stay.
  GenericsSyntax out = without_defaults(model.cont().generics);
  EXPECT_TRUE(
      same_tokens(platform::to_tokens(out), "<'a, T: Clone, const N: usize, const M: bool>"));
}

// An existing bound is kept and the new one is joined with `+`, so `'a: 'b` becomes `'a: 'b +
// '__a`. A const parameter takes no lifetime bound, and an item without parameters still gets
// `<'__a>`.
TEST(BoundTest, LifetimeBoundComesFirstAndIsOutlivedByEveryParameter) {
  struct Case {
    const char* item;
    const char* impl;
  };
  const Case cases[] = {
      {"struct S<'a, T, const N: usize> { a: &'a T }", "<'__a, 'a: '__a, T: '__a, const N: usize>"},
      {"struct S<'a: 'b, 'b, T: Clone> { a: &'a T }",
       "<'__a, 'a: 'b + '__a, 'b: '__a, T: Clone + '__a>"},
      {"struct S { a: u8 }", "<'__a>"},
  };
  for (const Case& c : cases) {
    Model model(c.item);
    GenericsSyntax out = with_lifetime_bound(model.cont().generics, "'__a");
    EXPECT_TRUE(same_tokens(impl_view(out), c.impl)) << c.item;
  }
}

TEST(BoundTest, TypeOfItemAndSelfBound) {
  Model generic("struct S<'a, T> { a: &'a T }");
  EXPECT_TRUE(same_tokens(platform::to_tokens(type_of_item(generic.cont())), "S<'a, T>"));
  // The predicate is on the whole type `S<'a, T>`, not on its parameters one by one.
  GenericsSyntax bounded = with_self_bound(generic.cont(), generic.cont().generics, trait_path());
  EXPECT_TRUE(same_tokens(where_of(bounded), "where S<'a, T> : _korvo::Serialize"));

  Model plain("struct S;");
  EXPECT_TRUE(same_tokens(platform::to_tokens(type_of_item(plain.cont())), "S< >"));

  Model with_const("struct S<const N: usize>;");
  try {
    type_of_item(with_const.cont());
    // Without this line the test would pass silently if nothing were thrown.
    ADD_FAILURE() << "no failure for a const parameter";
  } catch (const platform::InternalError& e) {
    EXPECT_STREQ(e.what(), "Korvo does not support const generics yet");
  }
}

}  // namespace
}  // namespace korvo::bound
