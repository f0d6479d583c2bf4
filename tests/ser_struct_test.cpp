/*
 * Checks the whole serialize body generated for structs, from unit and tuple forms to braced, map,
 * transparent and into forms. Most tests are tables of a Rust item and its expected body, run
 * through a shared helper that expands the item and compares tokens. In the forms that keep a
 * state, the order is to open it with a length, write the fields, then end it; transparent and
 * into bodies hand the serializer straight on. The last test looks at spans, which decide where a
 * Rust error in a generated call is reported.
 */
#include <gtest/gtest.h>

#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::ser {
namespace {

using korvo::testing::expand_serialize_ok;
using korvo::testing::same_tokens;
using korvo::testing::serialize_fn_body;

// Both members are Rust source text; body holds just the statements inside the generated function,
// without its signature.
struct BodyCase {
  const char* item;
  const char* body;
};

// EXPECT_TRUE does not stop the loop, so one run reports each differing item, with its text to
// tell the cases apart.
void expect_bodies(const std::vector<BodyCase>& cases) {
  for (const BodyCase& c : cases) {
    EXPECT_TRUE(same_tokens(serialize_fn_body(expand_serialize_ok(c.item)), c.body)) << c.item;
  }
}

TEST(SerStructTest, UnitNewtypeAndTupleForms) {
  // A field under skip_serializing adds no term to the length, and later fields keep their
  // declared index: in the three-field T the last one is still self.2. Its length is 0 + 1 + 0 = 1
  // when is_zero(&self.2) holds and 0 + 1 + 1 = 2 otherwise. The state is declared mut just when
  // something is written through it, since rustc warns about a mut that is not needed.
  expect_bodies({
      {"struct Unit;", "_korvo::Serializer::serialize_unit_struct(__serializer, \"Unit\")"},
      {"#[korvo(rename = \"Other\")] struct Unit;",
       "_korvo::Serializer::serialize_unit_struct(__serializer, \"Other\")"},
      {"struct Id(u64);",
       "_korvo::Serializer::serialize_newtype_struct(__serializer, \"Id\", &self.0)"},
      // The only field is always written, even when it may be skipped.
      {"struct Id(#[korvo(skip_serializing_if = \"is_zero\")] u64);",
       "_korvo::Serializer::serialize_newtype_struct(__serializer, \"Id\", &self.0)"},
      {"struct Empty();",
       "let __korvo_state = _korvo::Serializer::serialize_tuple_struct(__serializer, \"Empty\", "
       "0)?; _korvo::ser::SerializeTupleStruct::end(__korvo_state)"},
      {"struct T(u8, #[korvo(skip_serializing)] u8, #[korvo(skip_serializing_if = \"is_zero\")] "
       "u8);",
       "let mut __korvo_state = _korvo::Serializer::serialize_tuple_struct(__serializer, \"T\", 0 "
       "+ 1 + if is_zero(&self.2) { 0 } else { 1 })?; "
       "_korvo::ser::SerializeTupleStruct::serialize_field(&mut __korvo_state, &self.0)?; "
       "if !is_zero(&self.2) { _korvo::ser::SerializeTupleStruct::serialize_field(&mut "
       "__korvo_state, &self.2)?; } _korvo::ser::SerializeTupleStruct::end(__korvo_state)"},
      {"struct T(#[korvo(skip_serializing)] u8, #[korvo(skip_serializing)] u8);",
       "let __korvo_state = _korvo::Serializer::serialize_tuple_struct(__serializer, \"T\", 0)?; "
       "_korvo::ser::SerializeTupleStruct::end(__korvo_state)"},
  });
}

// Writing a skipped only field would leak it; the empty tuple form is what
// the newtype visitor's sequence path reads back.
TEST(SerStructTest, NewtypeWhoseFieldIsSkippedWritesNothing) {
  // Compare the unskipped Id(u64) above, which goes through serialize_newtype_struct: that call
  // must be given a value, so it cannot express a struct with nothing to write.
  expect_bodies({
      {"struct Id(#[korvo(skip_serializing)] u64);",
       "let __korvo_state = _korvo::Serializer::serialize_tuple_struct(__serializer, \"Id\", 0)?; "
       "_korvo::ser::SerializeTupleStruct::end(__korvo_state)"},
  });
}

TEST(SerStructTest, BracedStructAndMapForms) {
  // The length starts from whether a tag is written: with a tag and one field, true as usize + 1
  // gives 2. The tag's value is the renamed struct name, "R" in that case. A live flattened field
  // switches to serialize_map with None as length, because the number of entries it adds is not
  // known beforehand. In that form a skipped field has no else branch, as SerializeMap offers no
  // skip_field, whereas the struct form must report the skip.
  expect_bodies({
      {"struct Empty {}",
       "let __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"Empty\", false as "
       "usize)?; _korvo::ser::SerializeStruct::end(__korvo_state)"},
      {"#[korvo(tag = \"type\", rename = \"R\")] struct S { a: u8 }",
       "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"R\", true as "
       "usize + 1)?; _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"type\", "
       "\"R\")?; _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"a\", "
       "&self.a)?; _korvo::ser::SerializeStruct::end(__korvo_state)"},
      {"#[korvo(tag = \"type\")] struct S { #[korvo(skip_serializing)] a: u8 }",
       "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"S\", true as "
       "usize)?; _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"type\", "
       "\"S\")?; _korvo::ser::SerializeStruct::end(__korvo_state)"},
      {"struct S { #[korvo(skip_serializing_if = \"p\")] x: u8 }",
       "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"S\", false as "
       "usize + if p(&self.x) { 0 } else { 1 })?; if !p(&self.x) { "
       "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"x\", &self.x)?; } "
       "else { _korvo::ser::SerializeStruct::skip_field(&mut __korvo_state, \"x\")?; } "
       "_korvo::ser::SerializeStruct::end(__korvo_state)"},
      {"#[korvo(tag = \"type\")] struct S { #[korvo(flatten)] inner: M, "
       "#[korvo(skip_serializing_if = \"p\")] b: u8 }",
       "let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
       "_korvo::__private::None)?; _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "
       "\"type\", \"S\")?; _korvo::Serialize::serialize(& &self.inner, "
       "_korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?; if !p(&self.b) { "
       "_korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, \"b\", &self.b)?; } "
       "_korvo::ser::SerializeMap::end(__korvo_state)"},
      // A flattened field that is skipped does not call for the map form.
      {"struct S { #[korvo(flatten, skip_serializing)] inner: M }",
       "let __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"S\", false as "
       "usize)?; _korvo::ser::SerializeStruct::end(__korvo_state)"},
  });
}

TEST(SerStructTest, TransparentAndInto) {
  // A transparent struct opens no state: its one live field receives __serializer directly, or is
  // passed to the serialize_with function together with it. For a remote type the value is named
  // __self, and the leading match runs on a None, so its pattern mentions the fields of WDef
  // without doing anything at run time. The into form has to clone first, because Into::into
  // consumes its argument and self is merely borrowed.
  expect_bodies({
      {"#[korvo(transparent)] struct W { #[korvo(skip)] m: PhantomData<u8>, inner: u8 }",
       "_korvo::Serialize::serialize(&self.inner, __serializer)"},
      {"#[korvo(transparent)] struct W { #[korvo(serialize_with = \"f\")] inner: u8 }",
       "f(&self.inner, __serializer)"},
      {"#[korvo(transparent, remote = \"o::W\")] struct WDef { #[korvo(serialize_with = \"f\")] "
       "inner: u8 }",
       "match _korvo::__private::None::<&WDef> { _korvo::__private::Some(WDef { inner: __v0 }) => "
       "{} _ => {} } f(&__self.inner, __serializer)"},
      {"#[korvo(into = \"Repr\")] struct S { a: u8 }",
       "_korvo::Serialize::serialize(&_korvo::__private::Into::<Repr>::into("
       "_korvo::__private::Clone::clone(self)), __serializer)"},
  });
}

// A reference into a packed struct may be unaligned and a remote field with
// a getter is private: the transparent body copies or calls the getter there.
TEST(SerStructTest, TransparentOnPackedOrGetterFieldsStaysSound) {
  // The block in &{self.0} copies the field into an aligned temporary and borrows that, which
  // requires the field type to be Copy. In the getter case, constrain takes the declared type u8
  // as its type argument.
  expect_bodies({
      {"#[korvo(transparent)] #[repr(packed)] struct W(u32);",
       "_korvo::Serialize::serialize(&{self.0}, __serializer)"},
      {"#[korvo(transparent, remote = \"o::W\")] struct WDef { #[korvo(getter = \"o::W::get\")] "
       "inner: u8 }",
       "match _korvo::__private::None::<&WDef> { _korvo::__private::Some(WDef { inner: __v0 }) => "
       "{} _ => {} } _korvo::Serialize::serialize(_korvo::__private::ser::constrain::<u8>(&o::W::"
       "get(__self)), __serializer)"},
  });
}

TEST(SerStructTest, FieldCallsAreSpannedAtTheirField) {
  const char* item = "struct S { #[korvo(rename = \"b\")] a: u8, c: u8 }";
  auto source = korvo::testing::spanned(item);
  platform::TokenList body = serialize_fn_body(expand_serialize_ok(item));
  // `_korvo::ser::SerializeStruct::serialize_field` of `a` starts at its attribute.
  const auto& first = korvo::testing::find_token(body, "serialize_field", 0);
  // The attribute belongs to the field's syntax, so the first token of a is the # and not its
  // name; c has no attribute and starts at its name.
  EXPECT_EQ(first.span, source.span_of("#", 0));
  EXPECT_EQ(korvo::testing::find_token(body, "serialize_field", 1).span, source.span_of("c"));
  // The key keeps the span of the literal that renamed the field.
  EXPECT_EQ(korvo::testing::find_token(body, "\"b\"").span, source.span_of("\"b\""));
  // The member of `&self.c` is the field's own name token.
  EXPECT_EQ(korvo::testing::find_token(body, "c").span, source.span_of("c"));
  // The receiver has no counterpart in the item text, so it keeps the call-site span, index 0.
  EXPECT_EQ(korvo::testing::find_token(body, "self").span.index, 0u);

  const char* newtype = "struct Id(u64);";
  auto newtype_source = korvo::testing::spanned(newtype);
  platform::TokenList newtype_body = serialize_fn_body(expand_serialize_ok(newtype));
  // A tuple field has no name, so its type u64 is the first token and the whole method path takes
  // that span. The argument __serializer below stays at the call site, outside the field's span.
  for (const char* text : {"_korvo", "Serializer", "serialize_newtype_struct"}) {
    EXPECT_EQ(korvo::testing::find_token(newtype_body, text).span, newtype_source.span_of("u64"))
        << text;
  }
  EXPECT_EQ(korvo::testing::find_token(newtype_body, "__serializer").span.index, 0u);
}

}  // namespace
}  // namespace korvo::ser
