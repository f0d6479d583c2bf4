#include "src/de/fields.hpp"

#include <gtest/gtest.h>

#include "support/built_model.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using internals::ast::Style;
using korvo::testing::build_model;
using korvo::testing::same_tokens;
using platform::TokenList;

// A message from the model fails the test, but the model is still returned. Callers hold on to the
// pointer while they use references taken from it.
std::unique_ptr<korvo::testing::BuiltModel> model_of(std::string_view item) {
  auto model = build_model(item, internals::Derive::Deserialize);
  EXPECT_TRUE(model->messages.empty()) << item;
  return model;
}

// For items that are structs, tuple structs included. The reference is good for as long as the
// model lives.
const std::vector<internals::ast::Field>& struct_fields(const korvo::testing::BuiltModel& m) {
  return m.cont->data.as_struct()->fields;
}

const std::vector<internals::ast::Variant>& variants(const korvo::testing::BuiltModel& m) {
  return m.cont->data.as_enum()->variants;
}

TEST(DeFieldsTest, PositionalIdentifiers) {
  EXPECT_TRUE(
      same_tokens(TokenList{field_i(0), field_i(7), field_i(12)}, "__field0 __field7 __field12"));
}

// With the flag set, the closure's argument is the generated wrapper, so the fields lie behind
// `.value`. Without it, the argument is the user function's own result and its type is spelled
// out.
TEST(DeFieldsTest, UnwrapClosures) {
  auto m = model_of("enum E { U, N(A), T(A, B), S1 { a: A }, S2 { a: A, b: B }, T0(), S0 {} }");
  Parameters params = Parameters::new_(*m->cont);
  struct Case {
    // Index into the variants of `E` above, in declaration order.
    size_t variant;
    const char* wrapped;
    const char* plain;
  };
  // The number of fields decides the access: one field is the value itself, two are `.0` and `.1`,
  // and none leaves `__wrap` unused. The variant's written form is kept, so `T0()` and `S0 {}` are
  // not reduced to a bare path like `U`.
  const Case cases[] = {
      {0, "|__wrap| E::U", "|__wrap: ()| E::U"},
      {1, "|__wrap| E::N(__wrap.value)", "|__wrap: (A)| E::N(__wrap)"},
      {2, "|__wrap| E::T(__wrap.value.0, __wrap.value.1)",
       "|__wrap: (A, B)| E::T(__wrap.0, __wrap.1)"},
      {3, "|__wrap| E::S1 { a: __wrap.value }", "|__wrap: (A)| E::S1 { a: __wrap }"},
      {4, "|__wrap| E::S2 { a: __wrap.value.0, b: __wrap.value.1 }",
       "|__wrap: (A, B)| E::S2 { a: __wrap.0, b: __wrap.1 }"},
      {5, "|__wrap| E::T0()", "|__wrap: ()| E::T0()"},
      {6, "|__wrap| E::S0 {}", "|__wrap: ()| E::S0 {}"},
  };
  for (const Case& c : cases) {
    const auto& variant = variants(*m)[c.variant];
    EXPECT_TRUE(same_tokens(unwrap_to_variant_closure(params, variant, true), c.wrapped))
        << c.wrapped;
    EXPECT_TRUE(same_tokens(unwrap_to_variant_closure(params, variant, false), c.plain)) << c.plain;
  }
}

TEST(DeFieldsTest, WithWrapperCallsThePathAtItsSpan) {
  const char* item =
      "struct S<'a, T> { #[korvo(deserialize_with = \"parse_id\")] id: u64, s: &'a str, t: T }";
  auto m = model_of(item);
  Parameters params = Parameters::new_(*m->cont);
  const auto& field = struct_fields(*m)[0];
  WithWrapper wrapper =
      wrap_deserialize_field_with(params, field.ty, *field.attrs.deserialize_with());
  EXPECT_TRUE(same_tokens(wrapper.type, "__DeserializeWith<'de, 'a, T>"));
  EXPECT_TRUE(same_tokens(
      wrapper.decl,
      "#[doc(hidden)] struct __DeserializeWith<'de: 'a, 'a, T> where T: "
      "_korvo::Deserialize<'de> { value: u64, phantom: _korvo::__private::PhantomData<S<'a, T> >, "
      "lifetime: _korvo::__private::PhantomData<&'de ()>, } #[automatically_derived] impl<'de: "
      "'a, 'a, T> _korvo::Deserialize<'de> for __DeserializeWith<'de, 'a, T> where T: "
      "_korvo::Deserialize<'de> { fn deserialize<__D>(__deserializer: __D) -> "
      "_korvo::__private::Result<Self, __D::Error> where __D: _korvo::Deserializer<'de>, { "
      "_korvo::__private::Ok(__DeserializeWith { value: parse_id(__deserializer)?, phantom: "
      "_korvo::__private::PhantomData, lifetime: _korvo::__private::PhantomData, }) } }"));
  // `parse_id`, its parentheses and the `?` carry the path's span.
  const platform::SourceSpan path_span = korvo::testing::find_token(wrapper.decl, "parse_id").span;
  EXPECT_NE(path_span, platform::SourceSpan::call_site());
  const TokenList& body = wrapper.decl.back().children.back().children;
  // `Ok ( __DeserializeWith { ... } )`: the struct literal's braces.
  const TokenList& literal = body.back().children.back().children;
  size_t at = 0;
  while (at < literal.size() && literal[at].text != "parse_id") ++at;
  ASSERT_LT(at + 2, literal.size());
  EXPECT_EQ(literal[at + 1].span, path_span);
  EXPECT_EQ(literal[at + 1].children.front().span, platform::SourceSpan::call_site());
  EXPECT_EQ(literal[at + 2].span, path_span);

  auto e = model_of("enum E { #[korvo(deserialize_with = \"f\")] V(A, B) }");
  Parameters eparams = Parameters::new_(*e->cont);
  const auto& variant = variants(*e)[0];
  VariantWithWrapper vw =
      wrap_deserialize_variant_with(eparams, variant, *variant.attrs.deserialize_with());
  EXPECT_TRUE(same_tokens(korvo::testing::slice(vw.decl, 0, 8),
                          "#[doc(hidden)] struct __DeserializeWith<'de>"));
  EXPECT_TRUE(same_tokens(korvo::testing::slice(vw.decl[8].children, 0, 4), "value: (A, B),"));
  EXPECT_TRUE(same_tokens(vw.unwrap, "|__wrap| E::V(__wrap.value.0, __wrap.value.1)"));
}

TEST(DeFieldsTest, MissingValues) {
  auto m = model_of(
      "struct S { plain: u8, #[korvo(default)] d: u8, #[korvo(default = \"make\")] p: u8, "
      "#[korvo(deserialize_with = \"f\", rename = \"w\")] w: u8 }");
  auto with_default = model_of("#[korvo(default)] struct S { a: u8, #[korvo(default)] b: u8 }");
  auto tuple = model_of("#[korvo(default = \"make_s\")] struct S(u8, u8);");
  const auto& attrs = m->cont->attrs;
  const auto& fields = struct_fields(*m);
  struct Case {
    // The references point into the models built above, which outlive the table.
    const internals::ast::Field& field;
    const internals::attr::Container& attrs;
    const char* map;
    const char* seq;
  };
  // The index passed in is 1 for each case, hence `1usize` even for the first field.
  const char* invalid_length =
      "return _korvo::__private::Err(_korvo::de::Error::invalid_length(1usize, &\"tuple struct "
      "S with 3 elements\"))";
  // A field's own default wins over the container's: `b` gets `Default::default()` although its
  // struct has a default too, while `a` is taken from `__default`, which the surrounding generated
  // code has to bind. A field with `deserialize_with` and no default returns the `missing_field`
  // error directly, without the private helper used for `plain`.
  const Case cases[] = {
      {fields[0], attrs, "_korvo::__private::de::missing_field(\"plain\")?", invalid_length},
      {fields[1], attrs, "_korvo::__private::Default::default()",
       "_korvo::__private::Default::default()"},
      {fields[2], attrs, "make()", "make()"},
      {fields[3], attrs,
       "return _korvo::__private::Err(<__A::Error as "
       "_korvo::de::Error>::missing_field(\"w\"))",
       invalid_length},
      {struct_fields(*with_default)[0], with_default->cont->attrs, "__default.a", "__default.a"},
      {struct_fields(*with_default)[1], with_default->cont->attrs,
       "_korvo::__private::Default::default()", "_korvo::__private::Default::default()"},
      {struct_fields(*tuple)[1], tuple->cont->attrs, "__default.1", "__default.1"},
  };
  for (const Case& c : cases) {
    fragment::Fragment map = expr_is_missing(c.field, c.attrs);
    EXPECT_FALSE(map.is_block());
    EXPECT_TRUE(same_tokens(map.tokens(), c.map)) << c.map;
    EXPECT_TRUE(same_tokens(
        expr_is_missing_seq(1, c.field, c.attrs, "tuple struct S with 3 elements"), c.seq))
        << c.seq;
  }
}

TEST(DeFieldsTest, MissingValueSpans) {
  auto m = model_of(
      "struct S { plain: u8, #[korvo(default)] d: u8, #[korvo(default = \"make\")] p: u8 }");
  const auto& fields = struct_fields(*m);
  const auto& attrs = m->cont->attrs;
  const auto& source = m->source;
  const platform::SourceSpan call = platform::SourceSpan::call_site();

  // The function path at the field, the arguments and `?` at the call site.
  TokenList missing = expr_is_missing(fields[0], attrs).tokens();
  EXPECT_EQ(missing.front().span, source.span_of("plain"));
  // The list ends with the parenthesised arguments and `?`, so the argument group is second from
  // the end.
  const platform::TokenNode& args = missing[missing.size() - 2];
  EXPECT_EQ(args.span, call);
  // The name literal inside the group still points at the field, although the parentheses do not.
  EXPECT_EQ(args.children.front().span, source.span_of("plain"));
  EXPECT_EQ(missing.back().span, call);

  // The plain default: parentheses at the call site from a map, at the field
  // from a sequence.
  const platform::SourceSpan d_span = source.span_of("#", 0);
  TokenList map_default = expr_is_missing(fields[1], attrs).tokens();
  EXPECT_EQ(map_default.front().span, d_span);
  EXPECT_EQ(map_default.back().span, call);
  TokenList seq_default = expr_is_missing_seq(0, fields[1], attrs, "x");
  for (const auto& token : seq_default) EXPECT_EQ(token.span, d_span);

  // A default path: the parentheses at the path.
  TokenList path_default = expr_is_missing_seq(0, fields[2], attrs, "x");
  EXPECT_EQ(path_default.front().span, source.span_of("\"make\""));
  EXPECT_EQ(path_default.back().span, source.span_of("\"make\""));
}

TEST(DeFieldsTest, EffectiveStyleAndFlatten) {
  auto e = model_of(
      "enum E { A(#[korvo(skip)] u8), B(u8), C(#[korvo(skip_deserializing)] u8, u8), "
      "D(#[korvo(skip_deserializing)] u8), F(#[korvo(skip_serializing)] u8) }");
  EXPECT_EQ(effective_style(variants(*e)[0]), Style::Unit);
  EXPECT_EQ(effective_style(variants(*e)[1]), Style::Newtype);
  EXPECT_EQ(effective_style(variants(*e)[2]), Style::Tuple);
  // Skipped one way only, the field is still written as a newtype's.
  EXPECT_EQ(effective_style(variants(*e)[3]), Style::Newtype);
  EXPECT_EQ(effective_style(variants(*e)[4]), Style::Newtype);

  struct Case {
    const char* item;
    bool flatten;
  };
  const Case cases[] = {
      {"struct S { a: u8, #[korvo(flatten)] m: M }", true},
      {"struct S { a: u8, #[korvo(flatten, skip_deserializing)] m: M }", false},
      {"struct S { a: u8 }", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has_flatten(struct_fields(*model_of(c.item))), c.flatten) << c.item;
  }
}

}  // namespace
}  // namespace korvo::de
