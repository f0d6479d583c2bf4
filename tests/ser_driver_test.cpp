/*
 * Checks the frame that the Serialize derive builds around a body: the enclosing const, the impl
 * header with its bounds, the function signature and the errors that prevent expansion.
 * expand_serialize_ok returns the whole output, wrapped_code narrows it to the impl, and
 * serialize_fn_body narrows it to the statements of the function. Results are compared as tokens,
 * so the layout of the expected strings does not matter.
 */
#include <gtest/gtest.h>

#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::ser {
namespace {

using korvo::testing::expand_serialize_ok;
using korvo::testing::same_tokens;
using korvo::testing::wrapped_code;

// The rename changes the key to "yy", but the access stays `&self.y`. The length is emitted as a
// sum, here `false as usize + 1 + 1`, which is 2 for two fields. The unnamed const keeps the
// `_korvo` alias out of the user's module.
TEST(SerDriverTest, PointExpandsToTheWholeImpl) {
  EXPECT_TRUE(same_tokens(
      expand_serialize_ok("struct Point { x: i32, #[korvo(rename = \"yy\")] y: i32 }"),
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { #[allow(unused_extern_crates, "
      "clippy::useless_attribute)] extern crate korvo as _korvo; "
      "#[automatically_derived] impl _korvo::Serialize for Point { "
      "fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, "
      "__S::Error> where __S: _korvo::Serializer, { "
      "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"Point\", "
      "false as usize + 1 + 1)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"x\", &self.x)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"yy\", &self.y)?; "
      "_korvo::ser::SerializeStruct::end(__korvo_state) } } };"));
}

// The custom path appears in the trait name, the result type and the bound on `__S`, while the
// inferred `T` bound and the body keep `_korvo`. The skipped field b adds neither a bound on `U`
// nor a term to the length, and the default `U = u8` is dropped because an impl cannot declare
// one.
TEST(SerDriverTest, CratePathNamesTheHeaderWhileBodiesUseTheAlias) {
  EXPECT_TRUE(same_tokens(
      wrapped_code(expand_serialize_ok(
          "#[korvo(crate = \"self::rt\")] struct S<T, U = u8> { a: T, #[korvo(skip_serializing)] "
          "b: U }")),
      "#[automatically_derived] impl<T, U> self::rt::Serialize for S<T, U> where T: "
      "_korvo::Serialize { fn serialize<__S>(&self, __serializer: __S) -> "
      "self::rt::__private::Result<__S::Ok, __S::Error> where __S: self::rt::Serializer, { "
      "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"S\", false "
      "as usize + 1)?; _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"a\", "
      "&self.a)?; _korvo::ser::SerializeStruct::end(__korvo_state) } }"));
}

// A bound attribute on a field or variant replaces inference for that member alone, and one on the
// container replaces it altogether. In the first case no `Serialize` bound is left, and the
// field's predicate comes before the container's.
TEST(SerDriverTest, BoundsFromAttributesReplaceInference) {
  struct Case {
    const char* item;
    // The expected tokens from `impl` up to the end of the where clause.
    const char* header;
  };
  // A bound given only for deserializing leaves inference on, so `T` still gets its bound in the
  // second case, while `serialize_with` removes the need for one on `U`. In the third, the skipped
  // A(T) adds nothing and C(T) supplies `T: Q`. In the last, the user's own `T: Copy` stays ahead
  // of the inferred bound.
  const Case cases[] = {
      {"#[korvo(bound = \"T: Foo\")] struct S<T, U> { #[korvo(bound = \"U: Bar\")] a: T, b: U }",
       "impl<T, U> _korvo::Serialize for S<T, U> where U: Bar, T: Foo"},
      {"#[korvo(bound(deserialize = \"T: Foo\"))] struct S<T, U> { a: T, #[korvo(serialize_with "
       "= \"f\")] b: U }",
       "impl<T, U> _korvo::Serialize for S<T, U> where T: _korvo::Serialize"},
      {"enum E<T, U> { #[korvo(skip_serializing)] A(T), B(U), #[korvo(bound = \"T: Q\")] C(T) }",
       "impl<T, U> _korvo::Serialize for E<T, U> where T: Q, U: _korvo::Serialize"},
      {"struct S<'a, T: 'a + ?Sized, const N: usize = 1> where T: Copy { a: &'a T }",
       "impl<'a, T: 'a + ?Sized, const N: usize> _korvo::Serialize for S<'a, T, N> where T: "
       "Copy, T: _korvo::Serialize"},
  };
  for (const Case& c : cases) {
    platform::TokenList code = wrapped_code(expand_serialize_ok(c.item));
    // Up to the body of the impl.
    platform::TokenList header = korvo::testing::slice(code, 2, -1);
    EXPECT_TRUE(same_tokens(header, c.header)) << c.item;
  }
}

// A remote definition gets an inherent function with the definition's own visibility instead of a
// trait impl, since the value being written is an `other::Duration`. The marker statement comes
// first and uses the definition's fields, which the body does not read. A plain field is read from
// `__self`, while a getter is called with `__self`; both results pass through `constrain` with the
// declared type.
TEST(SerDriverTest, RemoteFrameWithGetterAndMarkers) {
  EXPECT_TRUE(same_tokens(
      wrapped_code(expand_serialize_ok(
          "#[korvo(remote = \"other::Duration\")] pub(crate) struct DurationDef { secs: u64, "
          "#[korvo(getter = \"other::Duration::nanos\")] nanos: u32 }")),
      "#[automatically_derived] impl DurationDef { pub(crate) fn serialize<__S>(__self: "
      "&other::Duration, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error> "
      "where __S: _korvo::Serializer, { "
      "match _korvo::__private::None::<&DurationDef> { _korvo::__private::Some(DurationDef { "
      "secs: __v0, nanos: __v1 }) => {} _ => {} } "
      "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "
      "\"DurationDef\", false as usize + 1 + 1)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"secs\", "
      "_korvo::__private::ser::constrain::<u64>(&__self.secs))?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"nanos\", "
      "_korvo::__private::ser::constrain::<u32>(&other::Duration::nanos(__self)))?; "
      "_korvo::ser::SerializeStruct::end(__korvo_state) } }"));
}

TEST(SerDriverTest, GenericRemoteTakesTheRemoteTypeWithTheItemsArguments) {
  platform::TokenList code = wrapped_code(expand_serialize_ok(
      "#[korvo(remote = \"other::W\")] #[repr(packed)] struct WDef<T> { a: T }"));
  // Skips `#` and its bracket group, which are two tokens, and drops the last token, the braces of
  // the impl.
  platform::TokenList header = korvo::testing::slice(code, 2, -1);
  EXPECT_TRUE(same_tokens(header, "impl<T> WDef<T> where T: _korvo::Serialize"));
  // The last token of the impl is its brace group, whose children begin with the function.
  platform::TokenList fn = code.back().children;
  // Six tokens cover `fn serialize<__S>` and the parenthesised parameter list, which counts as
  // one.
  EXPECT_TRUE(same_tokens(korvo::testing::slice(fn, 0, 6),
                          "fn serialize<__S>(__self: &other::W<T> , __serializer: __S)"));
  // For a packed struct the field is copied out with `&{__self.a}`, because a direct reference to
  // it could be unaligned and would not compile. The marker takes `addr_of!` for the same reason.
  EXPECT_TRUE(same_tokens(
      korvo::testing::serialize_fn_body(expand_serialize_ok(
          "#[korvo(remote = \"other::W\")] #[repr(packed)] struct WDef<T> { a: T }")),
      "match _korvo::__private::None::<&WDef<T> > { _korvo::__private::Some(__v @ WDef { a: _ }) "
      "=> { let _ = _korvo::__private::ptr::addr_of!(__v.a); } _ => {} } "
      "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"WDef\", "
      "false as usize + 1)?; _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "
      "\"a\", _korvo::__private::ser::constrain::<T>(&{__self.a}))?; "
      "_korvo::ser::SerializeStruct::end(__korvo_state)"));
}

// Attribute errors found while building the model come before the precondition error, and neither
// hides the other. A user therefore sees both in one build.
TEST(SerDriverTest, PreconditionsAndModelErrorsComeBackTogether) {
  using korvo::testing::serialize_errors;
  using V = std::vector<std::string>;
  EXPECT_EQ(serialize_errors("#[korvo(field_identifier)] enum F { A, B }"),
            V{"field identifiers cannot be serialized"});
  EXPECT_EQ(
      serialize_errors("#[korvo(variant_identifier)] enum F { A, #[korvo(nope)] B }"),
      (V{"unknown korvo variant attribute `nope`", "variant identifiers cannot be serialized"}));
  // Only the last message is compared, so the wording of the error for `rename = 1` is not fixed
  // here.
  EXPECT_EQ(serialize_errors("#[korvo(rename = 1)] union U { a: u8 }").back(),
            "Korvo does not support derive for unions");
}

// The range runs from the item's first token to its closing brace group, so the message covers the
// attribute as well as the enum. The spans can be compared because both calls read the same text.
TEST(SerDriverTest, PreconditionSpansTheWholeItem) {
  auto source = korvo::testing::spanned("#[korvo(field_identifier)] enum F { A }");
  auto out = korvo::testing::expand_serialize("#[korvo(field_identifier)] enum F { A }");
  ASSERT_FALSE(out.ok());
  const auto& message = out.error().messages().front();
  EXPECT_EQ(message.start, source.span_of("#"));
  EXPECT_EQ(message.end, source.tokens.back().span);
}

// The expansion must not depend on state left by an earlier run. Tokens and spans are checked
// separately, and the item combines a flattened field with a custom writer under an internal tag.
TEST(SerDriverTest, SameInputSameOutput) {
  const char* item =
      "#[korvo(tag = \"t\")] enum E<T> { A { #[korvo(flatten)] x: T }, B(#[korvo(serialize_with = "
      "\"f\")] T) }";
  platform::TokenList first = expand_serialize_ok(item);
  platform::TokenList second = expand_serialize_ok(item);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(platform::same_spans(first, second));
}

}  // namespace
}  // namespace korvo::ser
