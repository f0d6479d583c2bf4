/*
 * Checks the field-level pieces of the Serialize expansion: the trait paths that write or skip a
 * field, the wrapper struct built for serialize_with, and the spans inside its call. The first
 * test calls the path builders directly. The others expand a Rust item given as text, take the
 * body of the generated serialize function, and compare it with expected tokens or look up single
 * tokens in it.
 */
#include "src/ser/fields.hpp"

#include <gtest/gtest.h>

#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::ser {
namespace {

using korvo::testing::expand_serialize_ok;
using korvo::testing::find_token;
using korvo::testing::same_tokens;
using korvo::testing::serialize_fn_body;

// The method name depends on the trait as well as on the builder: serialize_element yields
// serialize_field for a tuple variant. skip_field returns an optional that is empty for
// SerializeMap, so callers must test it before dereferencing unless the trait is known to have the
// method.
TEST(SerFieldsTest, TraitPathsTakeTheGivenSpan) {
  const platform::SourceSpan at{7};
  struct Case {
    platform::TokenList path;
    const char* expected;
  };
  const Case cases[] = {
      {serialize_field(StructTrait::SerializeMap, at),
       "_korvo::ser::SerializeMap::serialize_entry"},
      {serialize_field(StructTrait::SerializeStruct, at),
       "_korvo::ser::SerializeStruct::serialize_field"},
      {*skip_field(StructTrait::SerializeStructVariant, at),
       "_korvo::ser::SerializeStructVariant::skip_field"},
      {serialize_element(TupleTrait::SerializeTuple, at),
       "_korvo::ser::SerializeTuple::serialize_element"},
      {serialize_element(TupleTrait::SerializeTupleVariant, at),
       "_korvo::ser::SerializeTupleVariant::serialize_field"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same_tokens(c.path, c.expected));
    for (const auto& token : c.path) EXPECT_EQ(token.span, at) << c.expected;
  }
  EXPECT_FALSE(skip_field(StructTrait::SerializeMap, at).has_value());
}

// The predicate sees the plain borrow; only the written value is wrapped.
TEST(SerFieldsTest, SkipPredicateAndWrapperTogether) {
  // When is_empty(&self.items) is true the length is 0 + 0 = 0 and skip_field runs; otherwise it
  // is 0 + 1 = 1 and the wrapped value is written. Length and branch must use the same predicate,
  // or the announced count would differ from the fields written.
  EXPECT_TRUE(same_tokens(
      serialize_fn_body(expand_serialize_ok("struct S<T> { #[korvo(skip_serializing_if = "
                                            "\"is_empty\", serialize_with = \"as_list\")] "
                                            "items: Vec<T> }")),
      "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"S\", false as "
      "usize + if is_empty(&self.items) { 0 } else { 1 })?; if !is_empty(&self.items) { "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"items\", { "
      "#[doc(hidden)] struct __SerializeWith<'__a, T: '__a> { values: (&'__a Vec<T> ,), phantom: "
      "_korvo::__private::PhantomData<S<T> >, } #[automatically_derived] impl<'__a, T: '__a> "
      "_korvo::Serialize for __SerializeWith<'__a, T> { fn serialize<__S>(&self, __s: __S) -> "
      "_korvo::__private::Result<__S::Ok, __S::Error> where __S: _korvo::Serializer, { "
      "as_list(self.values.0, __s) } } &__SerializeWith { values: (&self.items,), phantom: "
      "_korvo::__private::PhantomData::<S<T> >, } })?; } else { "
      "_korvo::ser::SerializeStruct::skip_field(&mut __korvo_state, \"items\")?; } "
      "_korvo::ser::SerializeStruct::end(__korvo_state)"));
}

TEST(SerFieldsTest, WrapperRepeatsTheWhereClause) {
  // The nested wrapper is an item of its own, so bounds on the outer impl do not reach it. T: Q
  // therefore has to stand on both the wrapper struct and its impl.
  platform::TokenList body = serialize_fn_body(expand_serialize_ok(
      "#[korvo(bound = \"T: Q\")] struct S<T>(#[korvo(serialize_with = \"w\")] T);"));
  EXPECT_TRUE(same_tokens(
      body,
      "_korvo::Serializer::serialize_newtype_struct(__serializer, \"S\", { #[doc(hidden)] struct "
      "__SerializeWith<'__a, T: '__a> where T: Q { values: (&'__a T,), phantom: "
      "_korvo::__private::PhantomData<S<T> >, } #[automatically_derived] impl<'__a, T: '__a> "
      "_korvo::Serialize for __SerializeWith<'__a, T> where T: Q { fn serialize<__S>(&self, __s: "
      "__S) -> _korvo::__private::Result<__S::Ok, __S::Error> where __S: _korvo::Serializer, { "
      "w(self.values.0, __s) } } &__SerializeWith { values: (&self.0,), phantom: "
      "_korvo::__private::PhantomData::<S<T> >, } })"));
}

TEST(SerFieldsTest, WithCallIsSpannedAtTheWithPath) {
  const char* item = "enum E { #[korvo(serialize_with = \"my::f\")] V(u8, u8) }";
  auto source = korvo::testing::spanned(item);
  const platform::SourceSpan literal = source.span_of("\"my::f\"");
  platform::TokenList body = serialize_fn_body(expand_serialize_ok(item));
  // `my::f(self.values.0, self.values.1, __s)`
  const platform::TokenNode& f = find_token(body, "f");
  EXPECT_EQ(f.span, literal);
  // Occurrence 0 is the wrapper's field declaration; occurrence 1 is the one in the call.
  EXPECT_EQ(find_token(body, "values", 1).span, literal);
  EXPECT_EQ(find_token(body, ".", 0).span, literal);
  // Span index 0 is the call site, kept here by the tuple index, the serializer argument and self.
  EXPECT_EQ(find_token(body, "0").span.index, 0u);
  EXPECT_EQ(find_token(body, "__s", 1).span.index, 0u);
  EXPECT_EQ(find_token(body, "self", 1).span.index, 0u);
}

}  // namespace
}  // namespace korvo::ser
