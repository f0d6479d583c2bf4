#include <gtest/gtest.h>

#include "platform/printer.hpp"
#include "src/de/parameters.hpp"
#include "src/de/visitor.hpp"
#include "support/built_model.hpp"
#include "support/de_expansion.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using korvo::testing::build_model;
using korvo::testing::same_tokens;
using platform::TokenList;

struct Built {
  std::unique_ptr<korvo::testing::BuiltModel> model;
  Parameters params;
};

Built parameters_of(std::string_view item) {
  auto model = build_model(item, internals::Derive::Deserialize);
  EXPECT_TRUE(model->messages.empty()) << item;
  Parameters params = Parameters::new_(*model->cont);
  return Built{std::move(model), std::move(params)};
}

TEST(DeParametersTest, GenericsViews) {
  struct Case {
    const char* item;
    const char* de_impl_generics;
    const char* de_ty_generics;
    const char* ty_generics;
    const char* where_clause;
    const char* delife;
  };
  const Case cases[] = {
      {"struct S<'a, T> { s: &'a str, t: T }", "<'de: 'a, 'a, T>", "<'de, 'a, T>", "<'a, T>",
       "where T: _korvo::Deserialize<'de>", "'de"},
      // Ordered by name, not by field order.
      {"struct S<'a, 'b> { x: &'b str, y: &'a str }", "<'de: 'a + 'b, 'a, 'b>", "<'de, 'a, 'b>",
       "<'a, 'b>", "", "'de"},
      {"struct S { s: &'static str }", "", "", "", "", "'static"},
      {"struct S<T> { s: &'static str, t: T }", "<T>", "<T>", "<T>",
       "where T: _korvo::Deserialize<'static>", "'static"},
      {"struct S { x: i32 }", "<'de>", "<'de>", "", "", "'de"},
      // A trailing comma is not kept.
      {"struct S<'a, T,> { s: &'a str, t: T }", "<'de: 'a, 'a, T>", "<'de, 'a, T>", "<'a, T>",
       "where T: _korvo::Deserialize<'de>", "'de"},
      // Skipped fields lend nothing; a field of a skipped variant still does.
      {"struct S<'a> { #[korvo(skip_deserializing)] s: &'a str }", "<'de, 'a>", "<'de, 'a>", "<'a>",
       "", "'de"},
      {"enum E<'a> { #[korvo(skip_deserializing)] A(&'a str) }", "<'de: 'a, 'a>", "<'de, 'a>",
       "<'a>", "", "'de"},
      {"struct S<'a> { #[korvo(borrow = \"'a\")] c: Cow<'a, str> }", "<'de: 'a, 'a>", "<'de, 'a>",
       "<'a>", "", "'de"},
  };
  for (const Case& c : cases) {
    Built built = parameters_of(c.item);
    SplitGenerics split = split_with_de_lifetime(built.params);
    EXPECT_TRUE(same_tokens(split.de_impl_generics, c.de_impl_generics)) << c.item;
    EXPECT_TRUE(same_tokens(split.de_ty_generics, c.de_ty_generics)) << c.item;
    EXPECT_TRUE(same_tokens(split.ty_generics, c.ty_generics)) << c.item;
    EXPECT_TRUE(same_tokens(split.where_clause, c.where_clause)) << c.item;
    EXPECT_TRUE(same_tokens(delife(built.params), c.delife)) << c.item;
  }
}

TEST(DeParametersTest, BoundsInTheirOrder) {
  struct Case {
    const char* item;
    const char* where_clause;
  };
  const Case cases[] = {
      {"#[korvo(bound = \"T: Custom\")] struct S<T, U> where T: Copy { #[korvo(bound = \"U: "
       "Q\")] a: T, b: U }",
       "where T: Copy, U: Q, T: Custom"},
      {"#[korvo(bound(serialize = \"T: Custom\"))] struct S<T> { a: T }",
       "where T: _korvo::Deserialize<'de>"},
      {"enum E<T, U> { #[korvo(bound = \"T: Q\")] A(T), B(U), #[korvo(skip_deserializing)] C(T) "
       "}",
       "where T: Q, U: _korvo::Deserialize<'de>"},
      {"#[korvo(default)] struct S<T> { a: T }",
       "where S<T>: _korvo::__private::Default, T: _korvo::Deserialize<'de>"},
      {"#[korvo(default = \"make\")] struct S<T> { a: T }", "where T: _korvo::Deserialize<'de>"},
      {"struct S<T> { #[korvo(default)] t: T }",
       "where T: _korvo::Deserialize<'de>, T: _korvo::__private::Default"},
      {"struct S<T> { #[korvo(default = \"make_t\")] t: T }", "where T: _korvo::Deserialize<'de>"},
      {"struct S<T> { #[korvo(default = \"make_t\", deserialize_with = \"f\")] t: T }", ""},
      {"struct S<T> { #[korvo(default, deserialize_with = \"f\")] t: T }",
       "where T: _korvo::__private::Default"},
      {"struct S<T: Iterator> { a: T::Item, b: Vec<T::Item> }",
       "where T::Item: _korvo::Deserialize<'de>"},
      {"#[korvo(bound = \"\")] #[korvo(default)] struct S<const N: usize> { a: [u8; N] }", ""},
  };
  for (const Case& c : cases) {
    Built built = parameters_of(c.item);
    EXPECT_TRUE(same_tokens(split_with_de_lifetime(built.params).where_clause, c.where_clause))
        << c.item;
  }
}

TEST(DeParametersTest, ConstGenericWithBareDefaultStopsTheExpansion) {
  auto model = build_model("#[korvo(default)] struct S<const N: usize> { a: [u8; N] }",
                           internals::Derive::Deserialize);
  EXPECT_THROW(
      {
        try {
          Parameters::new_(*model->cont);
        } catch (const platform::InternalError& e) {
          EXPECT_STREQ(e.what(), "Korvo does not support const generics yet");
          throw;
        }
      },
      platform::InternalError);
}

TEST(DeParametersTest, DeLifetimeBoundsKeepTheFirstBorrowsSpan) {
  const char* item = "struct S<'b, 'a> { x: &'b str, y: &'a str, z: &'a str }";
  Built built = parameters_of(item);
  auto param = built.params.borrowed.de_lifetime_param();
  ASSERT_TRUE(param.has_value());
  ASSERT_EQ(param->bounds.size(), 2u);
  const auto& source = built.model->source;
  // `'a` of `y` (the second `a` token), `'b` of `x`.
  EXPECT_EQ(param->bounds[0].span(), source.span_of("'", 3));
  EXPECT_EQ(param->bounds[1].span(), source.span_of("'", 2));
  EXPECT_EQ(param->lifetime.span(), platform::SourceSpan::call_site());
}

TEST(DeParametersTest, TypeNameIsTheLastSegment) {
  EXPECT_EQ(parameters_of("#[korvo(remote = \"other::Duration\")] struct D { s: u64 }")
                .params.type_name(),
            "Duration");
  EXPECT_EQ(parameters_of("struct Point { x: i32 }").params.type_name(), "Point");
}

TEST(DeVisitorTest, SkeletonValueAndExpecting) {
  Built built = parameters_of("struct S<'a, T> { s: &'a str, t: T }");
  EXPECT_TRUE(same_tokens(
      visitor_skeleton(built.params, "__Visitor", korvo::testing::rust("fn m() {}")),
      "#[doc(hidden)] struct __Visitor<'de: 'a, 'a, T> where T: _korvo::Deserialize<'de> { "
      "marker: _korvo::__private::PhantomData<S<'a, T> >, lifetime: "
      "_korvo::__private::PhantomData<&'de ()>, } #[automatically_derived] impl<'de: 'a, 'a, T> "
      "_korvo::de::Visitor<'de> for __Visitor<'de, 'a, T> where T: _korvo::Deserialize<'de> { "
      "type Value = S<'a, T>; fn m() {} }"));
  EXPECT_TRUE(same_tokens(visitor_value(built.params, "__Visitor"),
                          "__Visitor { marker: _korvo::__private::PhantomData::<S<'a, T> >, "
                          "lifetime: _korvo::__private::PhantomData, }"));
  EXPECT_TRUE(same_tokens(
      expecting_method("struct S"),
      "fn expecting(&self, __formatter: &mut _korvo::__private::Formatter) -> "
      "_korvo::__private::fmt::Result { _korvo::__private::Formatter::write_str(__formatter, "
      "\"struct S\") }"));

  Built remote = parameters_of("#[korvo(remote = \"other::W<T>\")] struct S { s: &'static str }");
  EXPECT_TRUE(same_tokens(visitor_decl(remote.params, "__Visitor"),
                          "#[doc(hidden)] struct __Visitor { marker: "
                          "_korvo::__private::PhantomData<other::W<T> >, lifetime: "
                          "_korvo::__private::PhantomData<&'static ()>, }"));
}

}  // namespace
}  // namespace korvo::de
