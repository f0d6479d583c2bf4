/*
 * Checks the `match *self` body generated for enums under each tagging style: external, internal,
 * adjacent and untagged. Most tests hand pairs of an item and its expected body to expect_bodies,
 * which expands the item, takes the body of its serialize function and compares tokens. The last
 * two look closer, at the arm added for remote non-exhaustive enums and at the spans that decide
 * where the Rust compiler reports an error.
 */
#include <gtest/gtest.h>

#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::ser {
namespace {

using korvo::testing::expand_serialize_ok;
using korvo::testing::same_tokens;
using korvo::testing::serialize_fn_body;

// Both pointers are borrowed, so a body built at run time has to outlive the call to
// expect_bodies.
struct BodyCase {
  const char* item;
  const char* body;
};

// A mismatch prints the item and the loop goes on, so one run shows every failing case.
void expect_bodies(const std::vector<BodyCase>& cases) {
  for (const BodyCase& c : cases) {
    EXPECT_TRUE(same_tokens(serialize_fn_body(expand_serialize_ok(c.item)), c.body)) << c.item;
  }
}

// The arm depends on the variant's shape: unit, newtype, tuple or struct. Fields are bound with
// `ref` because `match *self` would otherwise move them out of a borrowed value. The variant index
// is the position in the source, so with C and S skipped B is still `2u32`. The error for a
// skipped variant uses the Rust path `E::C`, while the serializer gets the renamed "R" and "b". An
// untagged variant inside a tagged enum writes only its content, with no name or index.
TEST(SerEnumTest, ExternallyTaggedArms) {
  expect_bodies({
      {"enum E { A, B(u8), C(u8, u8), D { x: u8 } }",
       "match *self { "
       "E::A => _korvo::Serializer::serialize_unit_variant(__serializer, \"E\", 0u32, \"A\",), "
       "E::B(ref __field0) => _korvo::Serializer::serialize_newtype_variant(__serializer, \"E\", "
       "1u32, \"B\", __field0,), "
       "E::C(ref __field0, ref __field1) => { let mut __korvo_state = "
       "_korvo::Serializer::serialize_tuple_variant(__serializer, \"E\", 2u32, \"C\", 0 + 1 + "
       "1)?; _korvo::ser::SerializeTupleVariant::serialize_field(&mut __korvo_state, __field0)?; "
       "_korvo::ser::SerializeTupleVariant::serialize_field(&mut __korvo_state, __field1)?; "
       "_korvo::ser::SerializeTupleVariant::end(__korvo_state) } "
       "E::D { ref x } => { let mut __korvo_state = "
       "_korvo::Serializer::serialize_struct_variant(__serializer, \"E\", 3u32, \"D\", 0 + 1,)?; "
       "_korvo::ser::SerializeStructVariant::serialize_field(&mut __korvo_state, \"x\", x)?; "
       "_korvo::ser::SerializeStructVariant::end(__korvo_state) } }"},
      {"enum E {}", "match *self {}"},
      // Skipped variants keep their place in the numbering.
      {"#[korvo(rename = \"R\")] enum E { #[korvo(skip_serializing)] C(u8, u8), "
       "#[korvo(skip_serializing)] S { x: u8 }, #[korvo(rename = \"b\")] B }",
       "match *self { E::C(..) => _korvo::__private::Err(_korvo::ser::Error::custom(\"the enum "
       "variant E::C cannot be serialized\")), E::S { .. } => "
       "_korvo::__private::Err(_korvo::ser::Error::custom(\"the enum variant E::S cannot be "
       "serialized\")), E::B => _korvo::Serializer::serialize_unit_variant(__serializer, \"R\", "
       "2u32, \"b\",), }"},
      // A newtype whose field is skipped is a unit variant, but binds its field.
      {"enum E { B(#[korvo(skip_serializing)] u8) }",
       "match *self { E::B(ref __field0) => "
       "_korvo::Serializer::serialize_unit_variant(__serializer, \"E\", 0u32, \"B\",), }"},
      {"enum E { X, #[korvo(untagged)] A, #[korvo(untagged)] B(u8) }",
       "match *self { E::X => _korvo::Serializer::serialize_unit_variant(__serializer, \"E\", "
       "0u32, \"X\",), E::A => _korvo::Serializer::serialize_unit(__serializer), E::B(ref "
       "__field0) => _korvo::Serialize::serialize(__field0, __serializer), }"},
  });
}

// The function takes all the fields at once, so the arm wraps references to them in a local type
// that implements Serialize. That type is a single value, which is why a variant with two fields
// is written as a newtype variant. The second field stays in the tuple because it is skipped only
// when deserializing, giving `f(self.values.0, self.values.1, __s)`. PhantomData mentions `E<T>`
// so that the parameters count as used. A variant without fields has nothing to borrow, and Rust
// rejects a struct with an unused lifetime parameter.
TEST(SerEnumTest, VariantWithSerializeWithWrapsAllItsFields) {
  expect_bodies({
      {"enum E<T> { #[korvo(serialize_with = \"f\")] W(T, #[korvo(skip_deserializing)] u8) }",
       "match *self { E::W(ref __field0, ref __field1) => "
       "_korvo::Serializer::serialize_newtype_variant(__serializer, \"E\", 0u32, \"W\", { "
       "#[doc(hidden)] struct __SerializeWith<'__a, T: '__a> { values: (&'__a T, &'__a u8,), "
       "phantom: _korvo::__private::PhantomData<E<T> >, } #[automatically_derived] impl<'__a, T: "
       "'__a> _korvo::Serialize for __SerializeWith<'__a, T> { fn serialize<__S>(&self, __s: "
       "__S) -> _korvo::__private::Result<__S::Ok, __S::Error> where __S: _korvo::Serializer, { "
       "f(self.values.0, self.values.1, __s) } } &__SerializeWith { values: (__field0, "
       "__field1,), phantom: _korvo::__private::PhantomData::<E<T> >, } },), }"},
      // No values: no lifetime and an empty tuple.
      {"#[korvo(untagged)] enum E { #[korvo(serialize_with = \"f\")] U }",
       "match *self { E::U => _korvo::Serialize::serialize({ #[doc(hidden)] struct "
       "__SerializeWith { values: (), phantom: _korvo::__private::PhantomData<E>, } "
       "#[automatically_derived] impl _korvo::Serialize for __SerializeWith { fn "
       "serialize<__S>(&self, __s: __S) -> _korvo::__private::Result<__S::Ok, __S::Error> where "
       "__S: _korvo::Serializer, { f(__s) } } &__SerializeWith { values: (), phantom: "
       "_korvo::__private::PhantomData::<E>, } }, __serializer), }"},
  });
}

// The tag is written first, as an ordinary struct field. A unit variant therefore has length 1,
// and D has `0 + 1 + 1`, its one field plus the tag. For B the helper receives the Rust names "E"
// and "B" as well as the tag key "t" and the renamed value "b"; the struct calls for A and D use
// the renamed "R".
TEST(SerEnumTest, InternallyTaggedArmsUseRustNamesForTheTaggedNewtype) {
  expect_bodies({
      {"#[korvo(tag = \"t\", rename = \"R\")] enum E { #[korvo(rename = \"a\")] A, "
       "#[korvo(rename = \"b\")] B(u8), D { x: u8 } }",
       "match *self { "
       "E::A => { let mut __struct = _korvo::Serializer::serialize_struct(__serializer, \"R\", "
       "1)?; _korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"t\", \"a\")?; "
       "_korvo::ser::SerializeStruct::end(__struct) } "
       "E::B(ref __field0) => _korvo::__private::ser::serialize_tagged_newtype(__serializer, "
       "\"E\", \"B\", \"t\", \"b\", __field0,), "
       "E::D { ref x } => { let mut __korvo_state = "
       "_korvo::Serializer::serialize_struct(__serializer, \"R\", 0 + 1 + 1,)?; "
       "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"t\", \"D\",)?; "
       "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"x\", x)?; "
       "_korvo::ser::SerializeStruct::end(__korvo_state) } }"},
  });
}

// The tag's value is a small struct with the enum name, index and variant name, not a plain
// string. A unit variant writes the tag alone with length 1, and the others write tag and content
// with length 2.
TEST(SerEnumTest, AdjacentlyTaggedArms) {
  // Holds two `{}` placeholders, which the lambda below fills in for each variant.
  const char* variant_value =
      "&_korvo::__private::ser::AdjacentlyTaggedEnumVariant { enum_name: \"E\", variant_index: "
      "{}u32, variant_name: \"{}\", }";
  auto value = [&](int index, const char* name) {
    std::string out = variant_value;
    // Searching for `{}u32` and then `{}"` tells the placeholders apart, and replacing just two
    // characters keeps what follows. For example, value(1, "B") yields `variant_index: 1u32,
    // variant_name: "B"`.
    out.replace(out.find("{}u32"), 2, std::to_string(index));
    out.replace(out.find("{}\""), 2, name);
    return out;
  };
  // B passes its field directly, but C and D must present their fields as one content value, so
  // each declares a local `__AdjacentlyTagged` type and implements Serialize for it. C's skipped
  // second field is still bound and carried in `data`, yet only one element is written, hence the
  // length `0 + 1` and the `allow(unused_variables)`. The content of D is a struct named "D",
  // while the outer struct is named "E".
  const std::string expected =
      "match *self { "
      "E::A => { let mut __struct = _korvo::Serializer::serialize_struct(__serializer, \"E\", 1)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"t\", " +
      value(0, "A") +
      ")?; _korvo::ser::SerializeStruct::end(__struct) } "
      "E::B(ref __field0) => { let mut __struct = "
      "_korvo::Serializer::serialize_struct(__serializer, \"E\", 2)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"t\", " +
      value(1, "B") +
      ")?; _korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"c\", __field0)?; "
      "_korvo::ser::SerializeStruct::end(__struct) } "
      "E::C(ref __field0, ref __field1) => { #[doc(hidden)] struct __AdjacentlyTagged<'__a> { "
      "data: (&'__a u8, &'__a u8,), phantom: _korvo::__private::PhantomData<E>, } "
      "#[automatically_derived] impl<'__a> _korvo::Serialize for __AdjacentlyTagged<'__a> { fn "
      "serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, "
      "__S::Error> where __S: _korvo::Serializer, { #[allow(unused_variables)] let (__field0, "
      "__field1,) = self.data; let mut __korvo_state = "
      "_korvo::Serializer::serialize_tuple(__serializer, 0 + 1)?; "
      "_korvo::ser::SerializeTuple::serialize_element(&mut __korvo_state, __field0)?; "
      "_korvo::ser::SerializeTuple::end(__korvo_state) } } "
      "let mut __struct = _korvo::Serializer::serialize_struct(__serializer, \"E\", 2)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"t\", " +
      value(2, "C") +
      ")?; _korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"c\", "
      "&__AdjacentlyTagged { data: (__field0, __field1,), phantom: "
      "_korvo::__private::PhantomData::<E>, })?; _korvo::ser::SerializeStruct::end(__struct) } "
      "E::D { ref x } => { #[doc(hidden)] struct __AdjacentlyTagged<'__a> { data: (&'__a u8,), "
      "phantom: _korvo::__private::PhantomData<E>, } #[automatically_derived] impl<'__a> "
      "_korvo::Serialize for __AdjacentlyTagged<'__a> { fn serialize<__S>(&self, __serializer: "
      "__S) -> _korvo::__private::Result<__S::Ok, __S::Error> where __S: _korvo::Serializer, { "
      "#[allow(unused_variables)] let (x,) = self.data; let mut __korvo_state = "
      "_korvo::Serializer::serialize_struct(__serializer, \"D\", 0 + 1,)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"x\", x)?; "
      "_korvo::ser::SerializeStruct::end(__korvo_state) } } "
      "let mut __struct = _korvo::Serializer::serialize_struct(__serializer, \"E\", 2)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"t\", " +
      value(3, "D") +
      ")?; _korvo::ser::SerializeStruct::serialize_field(&mut __struct, \"c\", "
      "&__AdjacentlyTagged { data: (x,), phantom: _korvo::__private::PhantomData::<E>, })?; "
      "_korvo::ser::SerializeStruct::end(__struct) } }";
  // The string `expected` lives until the end of the test, so the borrowed c_str() stays valid
  // during the comparison.
  expect_bodies(
      {{"#[korvo(tag = \"t\", content = \"c\")] enum E { A, B(u8), C(u8, "
        "#[korvo(skip_serializing)] u8), D { x: u8 } }",
        expected.c_str()}});
}

// No variant name or index reaches the serializer. A newtype passes its field straight through, a
// tuple variant becomes a plain tuple, and a struct variant is written under the enum's name "E",
// unlike the adjacent form, where the content is named "D".
TEST(SerEnumTest, UntaggedArms) {
  expect_bodies({
      {"#[korvo(untagged)] enum E { A, B(u8), C(u8, u8), D { x: u8 } }",
       "match *self { E::A => _korvo::Serializer::serialize_unit(__serializer), "
       "E::B(ref __field0) => _korvo::Serialize::serialize(__field0, __serializer), "
       "E::C(ref __field0, ref __field1) => { let mut __korvo_state = "
       "_korvo::Serializer::serialize_tuple(__serializer, 0 + 1 + 1)?; "
       "_korvo::ser::SerializeTuple::serialize_element(&mut __korvo_state, __field0)?; "
       "_korvo::ser::SerializeTuple::serialize_element(&mut __korvo_state, __field1)?; "
       "_korvo::ser::SerializeTuple::end(__korvo_state) } "
       "E::D { ref x } => { let mut __korvo_state = "
       "_korvo::Serializer::serialize_struct(__serializer, \"E\", 0 + 1,)?; "
       "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"x\", x)?; "
       "_korvo::ser::SerializeStruct::end(__korvo_state) } }"},
  });
}

// Rust requires a wildcard arm when matching a `non_exhaustive` enum from another crate, so the
// remote form turns unknown variants into an error. The same attribute on a local enum adds no
// arm, because there the listed variants are enough.
TEST(SerEnumTest, RemoteNonExhaustiveEnumGetsACatchAllArm) {
  const char* arm =
      "ref unrecognized => "
      "_korvo::__private::Err(_korvo::ser::Error::custom(_korvo::__private::ser::"
      "CannotSerializeVariant(unrecognized))),";
  platform::TokenList remote = serialize_fn_body(
      expand_serialize_ok("#[korvo(remote = \"o::E\")] #[non_exhaustive] enum EDef { A }"));
  // Guards the back() call that follows, which is undefined on an empty list.
  ASSERT_FALSE(remote.empty());
  // The braces of the match are the last token of the body, so any marker statements before it are
  // left out. The pattern uses the remote path `o::E::A`, but the name passed on is that of the
  // definition, "EDef".
  EXPECT_TRUE(same_tokens(
      remote.back().children,
      std::string("o::E::A => _korvo::Serializer::serialize_unit_variant(__serializer, \"EDef\", "
                  "0u32, \"A\",), ") +
          arm));
  EXPECT_TRUE(same_tokens(
      serialize_fn_body(expand_serialize_ok("#[non_exhaustive] enum E { A }")),
      "match *self { E::A => _korvo::Serializer::serialize_unit_variant(__serializer, \"E\", "
      "0u32, \"A\",), }"));
}

// If the field's type does not implement Serialize, the compiler's error should point at the field
// and not at the derive.
TEST(SerEnumTest, NewtypeCallsAreSpannedAtTheField) {
  const char* item = "#[korvo(tag = \"t\")] enum E { B(#[korvo(rename = \"x\")] u8) }";
  auto source = korvo::testing::spanned(item);
  platform::TokenList body = serialize_fn_body(expand_serialize_ok(item));
  // Asks for the second `#` in the item, which opens the field's own attribute; the first belongs
  // to the enum.
  const auto field_start = source.span_of("#", 1);
  EXPECT_EQ(korvo::testing::find_token(body, "serialize_tagged_newtype").span, field_start);
  EXPECT_EQ(korvo::testing::find_token(body, "__private").span, field_start);
  // The generated argument keeps the call-site span 0, even though the path of the call around it
  // takes the field's span.
  EXPECT_EQ(korvo::testing::find_token(body, "__serializer").span.index, 0u);
  EXPECT_EQ(korvo::testing::find_token(body, "B").span, source.span_of("B"));

  // A whole-variant writer has no single field to point at.
  platform::TokenList with = serialize_fn_body(expand_serialize_ok(
      "#[korvo(tag = \"t\")] enum E { #[korvo(serialize_with = \"f\")] B(u8) }"));
  EXPECT_EQ(korvo::testing::find_token(with, "serialize_tagged_newtype").span.index, 0u);
}

}  // namespace
}  // namespace korvo::ser
