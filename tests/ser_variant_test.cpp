/*
 * Checks the code generated for a single enum variant, under external tagging, internal tagging
 * and no tagging. The helper expands a one-variant enum, digs the arm's body out of the generated
 * match and hands it to the token comparison. The cases concentrate on skipped, conditionally
 * skipped and flattened fields, where the length, the mutability of the state and the choice
 * between struct and map depend on the attributes. A last test checks the span of the call that
 * writes a flattened field.
 */
#include <gtest/gtest.h>

#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::ser {
namespace {

using korvo::testing::expand_serialize_ok;
using korvo::testing::same_tokens;
using korvo::testing::serialize_fn_body;

// The body of the only arm of `item`'s match.
platform::TokenList arm_body(const char* item) {
  // The function body must be four top-level tokens, the last being the group that holds the arms;
  // the last token in that group is taken as the arm's braced body. The item must therefore have a
  // single variant.
  platform::TokenList body = serialize_fn_body(expand_serialize_ok(item));
  // The size test comes first, so back() is not reached on an empty list. A mismatch is recorded
  // as a failure and an empty list returned, which lets the remaining cases of a table run.
  if (body.size() != 4 || body.back().children.empty()) {
    ADD_FAILURE() << "not a one-arm match: " << platform::to_string(body);
    return {};
  }
  return body.back().children.back().children;
}

struct ArmCase {
  const char* item;
  const char* body;
};

void expect_arms(const std::vector<ArmCase>& cases) {
  for (const ArmCase& c : cases) EXPECT_TRUE(same_tokens(arm_body(c.item), c.body)) << c.item;
}

TEST(SerVariantTest, SkippedFieldsAndConditionalTerms) {
  // Fields are bound by the match pattern and passed on as they are, so the predicate gets
  // __field0 and not &__field0. In the first case the length is 0 + 0 + 1 = 1 if is_zero(__field0)
  // holds and 0 + 1 + 1 = 2 otherwise. Binding names follow the declared position: with the middle
  // field skipped, __field0 and __field2 are written. Struct variants report a conditional skip
  // through skip_field, while tuple variants simply leave the element out.
  expect_arms({
      {"enum E { C(#[korvo(skip_serializing_if = \"is_zero\")] u8, u8) }",
       "let mut __korvo_state = _korvo::Serializer::serialize_tuple_variant(__serializer, \"E\", "
       "0u32, \"C\", 0 + if is_zero(__field0) { 0 } else { 1 } + 1)?; if !is_zero(__field0) { "
       "_korvo::ser::SerializeTupleVariant::serialize_field(&mut __korvo_state, __field0)?; } "
       "_korvo::ser::SerializeTupleVariant::serialize_field(&mut __korvo_state, __field1)?; "
       "_korvo::ser::SerializeTupleVariant::end(__korvo_state)"},
      {"enum E { C(u8, #[korvo(skip_serializing)] u8, u8) }",
       "let mut __korvo_state = _korvo::Serializer::serialize_tuple_variant(__serializer, \"E\", "
       "0u32, \"C\", 0 + 1 + 1)?; _korvo::ser::SerializeTupleVariant::serialize_field(&mut "
       "__korvo_state, __field0)?; _korvo::ser::SerializeTupleVariant::serialize_field(&mut "
       "__korvo_state, __field2)?; _korvo::ser::SerializeTupleVariant::end(__korvo_state)"},
      {"enum E { D { #[korvo(skip_serializing_if = \"is_zero\")] x: u8 } }",
       "let mut __korvo_state = _korvo::Serializer::serialize_struct_variant(__serializer, \"E\", "
       "0u32, \"D\", 0 + if is_zero(x) { 0 } else { 1 },)?; if !is_zero(x) { "
       "_korvo::ser::SerializeStructVariant::serialize_field(&mut __korvo_state, \"x\", x)?; } "
       "else { _korvo::ser::SerializeStructVariant::skip_field(&mut __korvo_state, \"x\")?; } "
       "_korvo::ser::SerializeStructVariant::end(__korvo_state)"},
      {"enum E { D { #[korvo(skip_serializing)] x: u8 } }",
       "let __korvo_state = _korvo::Serializer::serialize_struct_variant(__serializer, \"E\", "
       "0u32, \"D\", 0,)?; _korvo::ser::SerializeStructVariant::end(__korvo_state)"},
      {"#[korvo(untagged)] enum E { C(#[korvo(skip_serializing)] u8, #[korvo(skip_serializing)] "
       "u8) }",
       "let __korvo_state = _korvo::Serializer::serialize_tuple(__serializer, 0)?; "
       "_korvo::ser::SerializeTuple::end(__korvo_state)"},
      // The tag entry needs the state mutably even when nothing else is written.
      {"#[korvo(tag = \"t\")] enum E { D { #[korvo(skip_serializing)] x: u8 } }",
       "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"E\", 0 + "
       "1,)?; _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"t\", \"D\",)?; "
       "_korvo::ser::SerializeStruct::end(__korvo_state)"},
  });
}

TEST(SerVariantTest, FlattenedStructVariants) {
  // Untagged and internally tagged variants write their map straight to __serializer. An
  // externally tagged one must pass a single value to serialize_newtype_variant, so __EnumFlatten
  // borrows the fields and writes the map from its own impl. Its data tuple also carries the
  // skipped y, which is unpacked but not written, so tuple type, constructor and pattern stay in
  // step. In the tagged case the flattened field is skipped as well, yet the map form is still
  // used, unlike for a struct.
  expect_arms({
      {"#[korvo(untagged)] enum E { D { #[korvo(flatten)] x: M, y: u8 } }",
       "let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
       "_korvo::__private::None)?; _korvo::Serialize::serialize(&x, "
       "_korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?; "
       "_korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, \"y\", y)?; "
       "_korvo::ser::SerializeMap::end(__korvo_state)"},
      {"#[korvo(tag = \"t\")] enum E { D { #[korvo(flatten, skip_serializing)] x: M } }",
       "let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
       "_korvo::__private::None)?; _korvo::ser::SerializeMap::serialize_entry(&mut "
       "__korvo_state, \"t\", \"D\",)?; _korvo::ser::SerializeMap::end(__korvo_state)"},
      {"enum E<T> { D { #[korvo(flatten)] x: T, #[korvo(skip_serializing)] y: u8 } }",
       "#[doc(hidden)] struct __EnumFlatten<'__a, T: '__a> where T: _korvo::Serialize { data: "
       "(&'__a T, &'__a u8,), phantom: _korvo::__private::PhantomData<E<T> >, } "
       "#[automatically_derived] impl<'__a, T: '__a> _korvo::Serialize for __EnumFlatten<'__a, T> "
       "where T: _korvo::Serialize { fn serialize<__S>(&self, __serializer: __S) -> "
       "_korvo::__private::Result<__S::Ok, __S::Error> where __S: _korvo::Serializer, { let (x, "
       "y,) = self.data; let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
       "_korvo::__private::None)?; _korvo::Serialize::serialize(&x, "
       "_korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?; "
       "_korvo::ser::SerializeMap::end(__korvo_state) } } "
       "_korvo::Serializer::serialize_newtype_variant(__serializer, \"E\", 0u32, \"D\", "
       "&__EnumFlatten { data: (x, y,), phantom: _korvo::__private::PhantomData::<E<T> >, })"},
  });
}

TEST(SerVariantTest, FlattenedVariantFieldSerializesAtTheFieldSpan) {
  const char* item = "#[korvo(untagged)] enum E { D { #[korvo(flatten)] x: M } }";
  auto source = korvo::testing::spanned(item);
  platform::TokenList body = arm_body(item);
  // Tokens are matched by their whole text, so the earlier Serializer in the path to serialize_map
  // does not count.
  const auto& serialize = korvo::testing::find_token(body, "Serialize");
  // Occurrence 0 of # belongs to the enum's own attribute; occurrence 1 opens the attribute of x.
  EXPECT_EQ(serialize.span, source.span_of("#", 1));
  EXPECT_EQ(korvo::testing::find_token(body, "FlatMapSerializer").span.index, 0u);
}

}  // namespace
}  // namespace korvo::ser
