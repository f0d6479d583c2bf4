/*
 * Pins down the tokens that the deserialize derive gives for an item, from single generics lists
 * up to a complete impl. The first tests build a model from item text, make `Parameters` from it
 * and check the pieces derived from those; the later ones run the whole expansion and cut out the
 * header, signature or function body to compare. Tokens are compared with Rust text through
 * `same_tokens`, while spans and error messages are looked at separately. The support text handed
 * over next to an item declares what its expansion refers to, such as conversions, remote types
 * and default functions, so that rustc can compile the result.
 */
#include <gtest/gtest.h>

#include "platform/printer.hpp"
#include "src/de/parameters.hpp"
#include "src/de/visitor.hpp"
#include "support/built_model.hpp"
#include "support/de_expansion.hpp"
#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::de {
namespace {

using korvo::testing::build_model;
using korvo::testing::same_tokens;
using platform::TokenList;
using platform::TokenNode;

// Keeps the model next to the parameters made from it, and tests also read the item's source spans
// through it. The model sits behind a pointer, so its address stays the same when a `Built` is
// moved, and it is declared first, so it is destroyed after `params`.
struct Built {
  std::unique_ptr<korvo::testing::BuiltModel> model;
  Parameters params;
};

// For items that are expected to be valid: a message is reported together with the item text, but
// the test goes on. The parameters are made while `model` still owns the container; moving the
// pointer afterwards does not move the object.
Built parameters_of(std::string_view item) {
  auto model = build_model(item, internals::Derive::Deserialize);
  EXPECT_TRUE(model->messages.empty()) << item;
  Parameters params = Parameters::new_(*model->cont);
  return Built{std::move(model), std::move(params)};
}

// Checks the views of one item's generics together, since they have to fit each other: the impl
// generics declare `'de` with its bounds, the visitor's type arguments name it without them, and
// the item's own arguments leave it out.
TEST(DeParametersTest, GenericsViews) {
  struct Case {
    const char* item;
    const char* de_impl_generics;
    const char* de_ty_generics;
    const char* ty_generics;
    const char* where_clause;
    const char* delife;
  };
  // In the first item `&'a str` is borrowed from the input, so the data must outlive `'a`, and
  // `'de: 'a` is declared in front of the item's own parameters. A `'static` borrow removes the
  // `'de` parameter altogether and `'static` takes its place, also in the inferred bounds. With
  // nothing borrowed, `'de` is declared without bounds.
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
    // An empty expected text stands for no tokens at all, so an item without bounds must not leave
    // a lone `where` behind.
    SplitGenerics split = split_with_de_lifetime(built.params);
    EXPECT_TRUE(same_tokens(split.de_impl_generics, c.de_impl_generics)) << c.item;
    EXPECT_TRUE(same_tokens(split.de_ty_generics, c.de_ty_generics)) << c.item;
    EXPECT_TRUE(same_tokens(split.ty_generics, c.ty_generics)) << c.item;
    EXPECT_TRUE(same_tokens(split.where_clause, c.where_clause)) << c.item;
    EXPECT_TRUE(same_tokens(delife(built.params), c.delife)) << c.item;
  }
}

// Predicates come in a fixed order: the item's own where clause, bounds written on fields or
// variants, then either the container's `bound` or the inferred ones. Inferred ones start with
// `Default` for the container, then `Deserialize` and then `Default` for parameters. The first
// item gives `T: Copy`, `U: Q`, `T: Custom` and no `Deserialize` bound, because the container's
// `bound` replaces the inferred part.
TEST(DeParametersTest, BoundsInTheirOrder) {
  struct Case {
    const char* item;
    const char* where_clause;
  };
  // A bound follows from what the generated code calls. `deserialize_with` removes the need for
  // `T: Deserialize`, a default function the need for `T: Default`, and with both of them nothing
  // is left. A bound given for serialize alone leaves the inferred ones in place, and a skipped
  // variant such as `C(T)` adds none. In the last item `bound = ""` also replaces the container's
  // `Default` bound, so its const parameter raises no error.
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

// The model is built without trouble; the exception comes from `Parameters::new_`, which has to
// write the `Default` bound for the container type. The inner handler checks the text and throws
// again, so that the outer macro can check the type.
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

// Bounds are sorted by name while each keeps the span where its lifetime was first borrowed. A
// lifetime is lexed as an apostrophe and a name, and the apostrophes count from zero: 0 and 1 are
// the declarations, 2 is `x`, 3 is `y`, 4 is `z`. So `'a` points at 3, and the later borrow at 4
// does not replace it.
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
  // `'de` itself appears nowhere in the item, so it carries the call site span.
  EXPECT_EQ(param->lifetime.span(), platform::SourceSpan::call_site());
}

// With `remote`, the name is taken from the remote path, so `DurationDef`-like helper names do not
// show up in it: `other::Duration` gives `Duration` although the item is called `D`.
TEST(DeParametersTest, TypeNameIsTheLastSegment) {
  EXPECT_EQ(parameters_of("#[korvo(remote = \"other::Duration\")] struct D { s: u64 }")
                .params.type_name(),
            "Duration");
  EXPECT_EQ(parameters_of("struct Point { x: i32 }").params.type_name(), "Point");
}

// Declaration, impl and value of a visitor must agree on the same two marker fields and the same
// generics.
TEST(DeVisitorTest, SkeletonValueAndExpecting) {
  Built built = parameters_of("struct S<'a, T> { s: &'a str, t: T }");
  // Rust rejects a struct with unused parameters, so `marker` mentions the item's type with `'a`
  // and `T`, and `lifetime` mentions `'de`. The impl repeats the where clause of the struct,
  // without which its bounds would not hold.
  EXPECT_TRUE(same_tokens(
      visitor_skeleton(built.params, "__Visitor", korvo::testing::rust("fn m() {}")),
      "#[doc(hidden)] struct __Visitor<'de: 'a, 'a, T> where T: _korvo::Deserialize<'de> { "
      "marker: _korvo::__private::PhantomData<S<'a, T> >, lifetime: "
      "_korvo::__private::PhantomData<&'de ()>, } #[automatically_derived] impl<'de: 'a, 'a, T> "
      "_korvo::de::Visitor<'de> for __Visitor<'de, 'a, T> where T: _korvo::Deserialize<'de> { "
      "type Value = S<'a, T>; fn m() {} }"));
  // In expression position the type arguments need the `::<` form. The `lifetime` marker is
  // written without a type, which is inferred from the field.
  EXPECT_TRUE(same_tokens(visitor_value(built.params, "__Visitor"),
                          "__Visitor { marker: _korvo::__private::PhantomData::<S<'a, T> >, "
                          "lifetime: _korvo::__private::PhantomData, }"));
  EXPECT_TRUE(same_tokens(
      expecting_method("struct S"),
      "fn expecting(&self, __formatter: &mut _korvo::__private::Formatter) -> "
      "_korvo::__private::fmt::Result { _korvo::__private::Formatter::write_str(__formatter, "
      "\"struct S\") }"));

  // The `'static` borrow leaves the visitor without generics and puts `'static` in its `lifetime`
  // marker. The `marker` field names the remote type with the arguments from the attribute, not
  // `S`.
  Built remote = parameters_of("#[korvo(remote = \"other::W<T>\")] struct S { s: &'static str }");
  EXPECT_TRUE(same_tokens(visitor_decl(remote.params, "__Visitor"),
                          "#[doc(hidden)] struct __Visitor { marker: "
                          "_korvo::__private::PhantomData<other::W<T> >, lifetime: "
                          "_korvo::__private::PhantomData<&'static ()>, }"));
}

using korvo::testing::deserialize_errors;
using korvo::testing::deserialize_fn_body;
using korvo::testing::expand_deserialize_ok;
using korvo::testing::wrapped_code;

// Support code the items below need to compile on their own.
constexpr const char* k_point_support =
    "impl From<u64> for Point { fn from(x: u64) -> Self { Point { x: x as i32 } } }";

// Compares the complete output, with the wrapper that later tests strip off. The `const _` block
// gives the `_korvo` alias a scope of its own, so several derives in one module do not clash.
TEST(DeDriverTest, PointExpandsToTheWholeImpl) {
  EXPECT_TRUE(same_tokens(
      expand_deserialize_ok("#[korvo(from = \"u64\")] struct Point { x: i32 }", k_point_support),
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { #[allow(unused_extern_crates, "
      "clippy::useless_attribute)] extern crate korvo as _korvo; "
      "#[automatically_derived] impl<'de> _korvo::Deserialize<'de> for Point { "
      "fn deserialize<__D>(__deserializer: __D) -> _korvo::__private::Result<Self, __D::Error> "
      "where __D: _korvo::Deserializer<'de>, { "
      "_korvo::__private::Result::map(<u64 as _korvo::Deserialize>::deserialize(__deserializer), "
      "_korvo::__private::From::from) } } };"));
}

// The header must follow the lifetime in use: for the `'static` borrow there is no `impl<'de>`,
// and the deserializer is bound with `'static`. A remote item gets an inherent impl on the helper
// type instead of a trait impl, its function takes the item's visibility, `pub(crate)` here, and
// it returns the remote type in place of `Self`. In the last item `&'a T` is not taken as borrowed
// data, so `'de` has no `'a` bound, and the bare path `other::W` receives the item's arguments.
TEST(DeDriverTest, FrameHeaders) {
  struct Case {
    const char* item;
    const char* support;
    const char* header;  // up to the function
    const char* signature;
  };
  const Case cases[] = {
      {"#[korvo(from = \"String\")] struct S { s: &'static str }",
       "impl From<String> for S { fn from(s: String) -> Self { S { s: \"\" } } }",
       "impl _korvo::Deserialize<'static> for S",
       "fn deserialize<__D>(__deserializer: __D) -> _korvo::__private::Result<Self, "
       "__D::Error> where __D: _korvo::Deserializer<'static>,"},
      {"#[korvo(crate = \"my::path\", try_from = \"u8\")] struct S<T> { t: T }",
       "mod my { pub use ::korvo as path; } impl<T> TryFrom<u8> for S<T> { type Error = String; "
       "fn try_from(_: u8) -> Result<Self, String> { Err(String::new()) } }",
       "impl<'de, T> my::path::Deserialize<'de> for S<T> where T: _korvo::Deserialize<'de>",
       "fn deserialize<__D>(__deserializer: __D) -> my::path::__private::Result<Self, "
       "__D::Error> where __D: my::path::Deserializer<'de>,"},
      {"#[korvo(remote = \"other::Duration\", from = \"u64\")] pub(crate) struct DurationDef { "
       "secs: u64 }",
       "mod other { pub struct Duration { pub secs: u64 } impl From<u64> for Duration { fn "
       "from(secs: u64) -> Self { Duration { secs } } } }",
       "impl<'de> DurationDef",
       "pub(crate) fn deserialize<__D>(__deserializer: __D) -> "
       "_korvo::__private::Result<other::Duration, __D::Error> where __D: "
       "_korvo::Deserializer<'de>,"},
      {"#[korvo(remote = \"other::W\", from = \"u64\")] struct WDef<'a, T> { t: &'a T }",
       "mod other { pub struct W<'a, T> { pub t: Option<&'a T> } impl<'a, T> From<u64> for "
       "W<'a, T> { fn from(_: u64) -> Self { W { t: None } } } }",
       "impl<'de, 'a, T> WDef<'a, T> where T: _korvo::Deserialize<'de>",
       "fn deserialize<__D>(__deserializer: __D) -> _korvo::__private::Result<other::W<'a, T>, "
       "__D::Error> where __D: _korvo::Deserializer<'de>,"},
  };
  for (const Case& c : cases) {
    // The code starts with `#` and `[automatically_derived]`, two tokens, and ends with the braces
    // of the impl as one group. The slice from 2 to -1 leaves the header between them.
    TokenList code = wrapped_code(expand_deserialize_ok(c.item, c.support));
    ASSERT_FALSE(code.empty()) << c.item;
    EXPECT_TRUE(same_tokens(korvo::testing::slice(code, 2, -1), c.header)) << c.item;
    // Inside the impl's braces the last token is again a group, the function body, so dropping it
    // leaves the signature.
    const TokenList& inside = code.back().children;
    EXPECT_TRUE(same_tokens(korvo::testing::slice(inside, 0, -1), c.signature)) << c.item;
  }
}

// The conversion goes through `(u8, u8)` and does not touch `PairDef`, so its fields and variants
// would count as unused. The extra matches mention them: the first reads the field of `B`, and the
// other two build `A` and `B`. They match on `None`, so their `Some` arms do not run.
TEST(DeDriverTest, RemoteBodyBeginsWithTheMarkers) {
  EXPECT_TRUE(same_tokens(
      deserialize_fn_body(expand_deserialize_ok(
          "#[korvo(remote = \"other::Pair\", from = \"(u8, u8)\")] enum PairDef { A, B(u8) }",
          "mod other { pub enum Pair { A, B(u8) } impl From<(u8, u8)> for Pair { fn from(p: "
          "(u8, u8)) -> Self { Pair::B(p.0) } } }")),
      "match _korvo::__private::None::<&PairDef> { _korvo::__private::Some(PairDef::B { 0: "
      "__v0 }) => {} _ => {} } "
      "match _korvo::__private::None { _korvo::__private::Some(()) => { let _ = PairDef::A; } _ "
      "=> {} } "
      "match _korvo::__private::None { _korvo::__private::Some((__v0,)) => { let _ = "
      "PairDef::B(__v0); } _ => {} } "
      "_korvo::__private::Result::map(<(u8, u8) as "
      "_korvo::Deserialize>::deserialize(__deserializer), _korvo::__private::From::from)"));
}

// Shows how the body depends on the attributes: `from` maps the result, `try_from` chains it and
// turns the conversion error into the deserializer's own, and `transparent` reads one field and
// fills in the rest.
TEST(DeDriverTest, ConversionBodies) {
  struct Case {
    const char* item;
    const char* support;
    const char* body;
  };
  // In the transparent items the field read is the one without `skip`, a default of its own or a
  // `PhantomData` type. The others are filled by their own rule: a skipped field from `Default`,
  // one with `default = "make"` by calling `make()`, and a plain marker with `PhantomData`. Fields
  // keep their declared order, and tuple fields are written by index, `S { 0: ..., 1: ... }`, so
  // structs of both kinds share one form.
  const Case cases[] = {
      {"#[korvo(from = \"Vec<u8>\")] struct S(Vec<u8>);",
       "impl From<Vec<u8>> for S { fn from(v: Vec<u8>) -> Self { S(v) } }",
       "_korvo::__private::Result::map(<Vec<u8> as "
       "_korvo::Deserialize>::deserialize(__deserializer), _korvo::__private::From::from)"},
      {"#[korvo(try_from = \"i64\")] struct Even(u32);",
       "impl TryFrom<i64> for Even { type Error = String; fn try_from(v: i64) -> Result<Self, "
       "String> { if v % 2 == 0 { Ok(Even(v as u32)) } else { Err(\"odd\".into()) } } }",
       "_korvo::__private::Result::and_then(<i64 as "
       "_korvo::Deserialize>::deserialize(__deserializer), |v| "
       "_korvo::__private::TryFrom::try_from(v).map_err(_korvo::de::Error::custom))"},
      // `from` wins over the identifier kind.
      {"#[korvo(from = \"u8\", field_identifier)] enum F { A }",
       "impl From<u8> for F { fn from(_: u8) -> Self { F::A } }",
       "_korvo::__private::Result::map(<u8 as _korvo::Deserialize>::deserialize(__deserializer), "
       "_korvo::__private::From::from)"},
      {"#[korvo(transparent)] struct S { value: String, #[korvo(skip)] marker: PhantomData<u8> }",
       "",
       "_korvo::__private::Result::map(_korvo::Deserialize::deserialize(__deserializer), "
       "|__transparent| S { value: __transparent, marker: _korvo::__private::Default::default() "
       "})"},
      {"#[korvo(transparent)] struct S<T> { #[korvo(default = \"make\")] marker: PhantomData<T>, "
       "value: T }",
       "fn make<T>() -> PhantomData<T> { PhantomData }",
       "_korvo::__private::Result::map(_korvo::Deserialize::deserialize(__deserializer), "
       "|__transparent| S { marker: make(), value: __transparent })"},
      {"#[korvo(transparent)] struct S(#[korvo(deserialize_with = \"de_u8\")] u8, "
       "PhantomData<u16>);",
       "fn de_u8<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<u8, D::Error> { "
       "korvo::Deserialize::deserialize(d) }",
       "_korvo::__private::Result::map(de_u8(__deserializer), |__transparent| S { 0: "
       "__transparent, 1: _korvo::__private::PhantomData })"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same_tokens(deserialize_fn_body(expand_deserialize_ok(c.item, c.support)), c.body))
        << c.item;
  }
}

// A type error in generated code should point at what the user wrote: the field for the read, and
// the attribute's string for the default function.
TEST(DeDriverTest, TransparentSpans) {
  const char* item = "#[korvo(transparent)] struct S { #[korvo(default = \"make\")] a: u8, b: u8 }";
  auto source = korvo::testing::spanned(item);
  TokenList body = deserialize_fn_body(expand_deserialize_ok(item, "fn make() -> u8 { 1 }"));
  ASSERT_FALSE(body.empty());
  // The body ends with the argument group of `Result::map`. Its first token is the `_korvo` that
  // begins the inner deserialize path, and its last is the braces of the closure's struct
  // expression.
  const TokenList& args = body.back().children;
  // `_korvo::Deserialize::deserialize` at the transparent field.
  EXPECT_EQ(args.front().span, source.span_of("b"));
  const TokenNode& make = korvo::testing::find_token(body, "make");
  EXPECT_EQ(make.span, source.span_of("\"make\""));
  // The call's parentheses are a separate group right after `make` and have a span of their own.
  // The loop finds `make` among the fields, and the token at `at + 1` is that group; the assertion
  // keeps the index within the list.
  const TokenNode& closure_body = args.back();
  size_t at = 0;
  while (at < closure_body.children.size() && closure_body.children[at].text != "make") ++at;
  ASSERT_LT(at + 1, closure_body.children.size());
  EXPECT_EQ(closure_body.children[at + 1].span, source.span_of("\"make\""));
}

// These checks come after the attributes are read, and their messages are added to those of the
// attributes: the item with `nope` gives three, with the size message before the one about `'de`.
// A union ends with its own message, and neither of the other two follows it.
TEST(DeDriverTest, PreconditionMessagesAndSpans) {
  using V = std::vector<std::string>;
  const std::string sized = "cannot deserialize a dynamically sized struct";
  const std::string de = "cannot deserialize when there is a lifetime parameter called 'de";
  struct Case {
    const char* item;
    V messages;
  };
  // The size check looks at a struct's last field for a slice: `[u8]` is reported, while `str` and
  // a slice in an enum variant are not. The name `'de` is a conflict when the derive has to add
  // its own `'de`; a `'static` borrow adds none, so the item with both borrows is not in conflict.
  const Case cases[] = {
      {"struct S { len: u8, data: [u8] }", V{sized}},
      {"struct S([u8]);", V{sized}},
      {"struct S { s: str }", V{}},
      {"enum E { A([u8]) }", V{}},
      {"struct S<'de> { x: &'de str }", V{de}},
      {"struct S<'de> { x: &'de str, y: &'static str }", V{}},
      {"struct S<'de> { x: &'de str, data: [u8] }", V{sized, de}},
      {"#[korvo(nope)] struct S<'de> { x: &'de [u8], d: [u8] }",
       V{"unknown korvo container attribute `nope`", sized, de}},
      {"#[korvo(rename = 1)] union U<'de> { a: &'de [u8] }",
       V{"expected korvo rename attribute to be a string: `rename = \"...\"`",
         "Korvo does not support derive for unions"}},
  };
  for (const Case& c : cases) {
    V messages = deserialize_errors(c.item);
    // An empty list asks for less than an exact match: other messages may be present, as long as
    // the first one is not the size message.
    if (c.messages.empty()) {
      EXPECT_TRUE(messages.empty() || messages.front() != sized) << c.item;
    } else {
      EXPECT_EQ(messages, c.messages) << c.item;
    }
  }

  // The size message covers the whole item, from the `#` of its first attribute to its last token.
  // The other one covers just the parameter: apostrophe 0 belongs to `'a`, so the range starts at
  // apostrophe 1 and ends at the `de` after it.
  const char* item = "#[derive(X)] pub struct S<'a, 'de> { x: &'de str, data: [u8] }";
  auto source = korvo::testing::spanned(item);
  auto out = korvo::testing::expand_deserialize(item);
  ASSERT_FALSE(out.ok());
  const auto& messages = out.error().messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].start, source.span_of("#"));
  EXPECT_EQ(messages[0].end, source.tokens.back().span);
  EXPECT_EQ(messages[1].start, source.span_of("'", 1));
  EXPECT_EQ(messages[1].end, source.span_of("de"));
}

// Spans are compared in a second step, apart from the tokens, since a span that changes between
// runs would alter error positions without altering the text.
TEST(DeDriverTest, SameInputSameOutput) {
  const char* item =
      "#[korvo(transparent)] struct S<'a, T> { #[korvo(skip)] p: PhantomData<T>, s: &'a str }";
  TokenList first = expand_deserialize_ok(item);
  TokenList second = expand_deserialize_ok(item);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(platform::same_spans(first, second));
}

// Paths that begin with `::` as generic arguments, in fields, bounds and where
// clauses: both derives keep them as written and find the parameters in them.
TEST(DeDriverTest, GlobalPathArgumentsInBothDerives) {
  struct Case {
    const char* item;
    const char* ser_header;  // up to the body of the impl
    const char* de_header;
  };
  // The parameters have to be found deep inside: `T` in `Option<::std::vec::Vec<T>>`, `U` as the
  // second argument of the map, and in the enum `T` within an array in a box. Field `c` and the
  // variant `C` mention neither, so they add no bound. The item's own predicates stay in front of
  // the inferred ones, and bounds written on a parameter stay on it.
  const Case cases[] = {
      {"pub struct S<T: Into<::std::vec::Vec<u8>>, U> where U: "
       "::core::convert::AsRef<[::core::primitive::u8]> { a: Option<::std::vec::Vec<T>>, b: "
       "::std::collections::BTreeMap<::std::string::String, U>, c: "
       "Option<<::std::vec::Vec<u8> as ::core::iter::IntoIterator>::Item> }",
       "impl<T: Into<::std::vec::Vec<u8>>, U> _korvo::Serialize for S<T, U> where U: "
       "::core::convert::AsRef<[::core::primitive::u8]>, T: _korvo::Serialize, U: "
       "_korvo::Serialize",
       "impl<'de, T: Into<::std::vec::Vec<u8>>, U> _korvo::Deserialize<'de> for S<T, U> where U: "
       "::core::convert::AsRef<[::core::primitive::u8]>, T: _korvo::Deserialize<'de>, U: "
       "_korvo::Deserialize<'de>"},
      {"enum E<T> where T: ::core::iter::Iterator<Item = ::std::vec::Vec<u8>> { "
       "A(Option<::std::vec::Vec<u8>>), B { b: "
       "::std::boxed::Box<[::std::vec::Vec<T>; 2]> }, "
       "C(::core::marker::PhantomData<fn(::std::vec::Vec<u8>) -> ::std::string::String>) }",
       "impl<T> _korvo::Serialize for E<T> where T: ::core::iter::Iterator<Item = "
       "::std::vec::Vec<u8>>, T: _korvo::Serialize",
       "impl<'de, T> _korvo::Deserialize<'de> for E<T> where T: ::core::iter::Iterator<Item = "
       "::std::vec::Vec<u8>>, T: _korvo::Deserialize<'de>"},
  };
  for (const Case& c : cases) {
    // Both derives wrap their impl in the same way, so one slice fits both headers.
    TokenList ser = wrapped_code(korvo::testing::expand_serialize_ok(c.item));
    EXPECT_TRUE(same_tokens(korvo::testing::slice(ser, 2, -1), c.ser_header)) << c.item;
    TokenList de = wrapped_code(expand_deserialize_ok(c.item, ""));
    EXPECT_TRUE(same_tokens(korvo::testing::slice(de, 2, -1), c.de_header)) << c.item;
  }
}

// Shapes where the plain templates would not compile; each is built so that
// it does, and compiled by rustc with the other expansions.
TEST(DeDriverTest, TransparentWithContainerDefaultReadsTheDefault) {
  struct Case {
    const char* item;
    const char* support;
    const char* body;
  };
  // `n` has no default of its own and is taken from the container's default, so it would be 1
  // here, while `m` names a function and gets 7, not the container's 2. The local needs its type
  // written out, as Rust cannot read a field from a value whose type is still to be inferred. It
  // is declared before the `map` call, and the closure reads from it.
  const Case cases[] = {
      {"#[korvo(transparent, default)] struct S<T> { value: T, #[korvo(skip)] n: u32, "
       "#[korvo(skip, default = \"seven\")] m: u32 }",
       "impl<T: Default> Default for S<T> { fn default() -> Self { S { value: T::default(), n: "
       "1, m: 2 } } } fn seven() -> u32 { 7 }",
       "let __default: S<T> = _korvo::__private::Default::default(); "
       "_korvo::__private::Result::map(_korvo::Deserialize::deserialize(__deserializer), "
       "|__transparent| S { value: __transparent, n: __default.n, m: seven() })"},
      {"#[korvo(transparent, default = \"make\")] struct S(u8, #[korvo(skip)] String);",
       "fn make() -> S { S(0, String::from(\"made\")) }",
       "let __default: S = make(); "
       "_korvo::__private::Result::map(_korvo::Deserialize::deserialize(__deserializer), "
       "|__transparent| S { 0: __transparent, 1: __default.1 })"},
      // Nothing reads the default: no local for it.
      {"#[korvo(transparent, default)] struct S { value: u8 }",
       "impl Default for S { fn default() -> Self { S { value: 3 } } }",
       "_korvo::__private::Result::map(_korvo::Deserialize::deserialize(__deserializer), "
       "|__transparent| S { value: __transparent })"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same_tokens(deserialize_fn_body(expand_deserialize_ok(c.item, c.support)), c.body))
        << c.item;
  }
}

// A field with a getter cannot be read or set directly on the remote type, so the value is built
// as the local mirror type and converted with `Into` at the end.
TEST(DeDriverTest, TransparentRemoteWithGetterBuildsTheMirror) {
  // The default of a skipped getter field comes through the getter.
  EXPECT_TRUE(same_tokens(
      deserialize_fn_body(expand_deserialize_ok(
          "#[korvo(remote = \"other::Id\", transparent, default)] struct IdDef { value: u64, "
          "#[korvo(getter = \"other::Id::origin\", skip)] origin: String }",
          "mod other { #[derive(Default)] pub struct Id { pub value: u64, origin: String } impl Id "
          "{ pub fn origin(&self) -> String { self.origin.clone() } pub fn new(value: u64, origin: "
          "String) -> Self { Id { value, origin } } } } impl From<IdDef> for other::Id { fn "
          "from(d: IdDef) -> Self { other::Id::new(d.value, d.origin) } }")),
      "match _korvo::__private::None::<&IdDef> { _korvo::__private::Some(IdDef { value: __v0, "
      "origin: __v1 }) => {} _ => {} } "
      "let __default = { let __default: other::Id = _korvo::__private::Default::default(); IdDef "
      "{ origin: <_ as "
      "_korvo::__private::de::Owned<String>>::owned(other::Id::origin(&__default)), "
      "value: __default.value } }; "
      "_korvo::__private::Result::map(_korvo::Deserialize::deserialize(__deserializer), "
      "|__transparent| _korvo::__private::Into::<other::Id>::into(IdDef { value: __transparent, "
      "origin: __default.origin }))"));
  // Here the getter field is itself the transparent one. Nothing is left to fill in, so there is
  // no `__default`, but the result still has to pass through the mirror and `Into`.
  EXPECT_TRUE(same_tokens(
      deserialize_fn_body(expand_deserialize_ok(
          "#[korvo(remote = \"other::Id\", transparent)] struct IdDef { #[korvo(getter = "
          "\"other::Id::get\")] value: u64 }",
          "mod other { pub struct Id { value: u64 } impl Id { pub fn get(&self) -> u64 { "
          "self.value } pub fn new(value: u64) -> Self { Id { value } } } } impl From<IdDef> for "
          "other::Id { fn from(d: IdDef) -> Self { other::Id::new(d.value) } }")),
      "match _korvo::__private::None::<&IdDef> { _korvo::__private::Some(IdDef { value: __v0 }) "
      "=> {} _ => {} } "
      "_korvo::__private::Result::map(_korvo::Deserialize::deserialize(__deserializer), "
      "|__transparent| _korvo::__private::Into::<other::Id>::into(IdDef { value: __transparent "
      "}))"));
}

// The generated code calls `default()` on the remote type, so the bound must name that type and
// not the helper, even for an item without parameters such as `DDef`. Arguments missing from the
// path are supplied from the item: `other::G` becomes `other::G<T>`. A const parameter is accepted
// in this form, `other::C<N>`, while the same bare default on an item that is not remote stops the
// expansion.
TEST(DeDriverTest, RemoteDefaultBoundNamesTheRemoteType) {
  struct Case {
    const char* item;
    const char* support;
    const char* header;
  };
  const Case cases[] = {
      {"#[korvo(remote = \"other::D\", default)] struct DDef { a: u8, b: u8 }",
       "mod other { #[derive(Default)] pub struct D { pub a: u8, pub b: u8 } }",
       "impl<'de> DDef where other::D: _korvo::__private::Default"},
      {"#[korvo(remote = \"other::G\", default)] struct GDef<T> { a: T }",
       "mod other { #[derive(Default)] pub struct G<T> { pub a: T } }",
       "impl<'de, T> GDef<T> where other::G<T>: _korvo::__private::Default, T: "
       "_korvo::Deserialize<'de>"},
      {"#[korvo(remote = \"other::C\", default)] struct CDef<const N: usize> { a: [u8; N] }",
       "mod other { pub struct C<const N: usize> { pub a: [u8; N] } impl<const N: usize> Default "
       "for C<N> { fn default() -> Self { C { a: [0; N] } } } }",
       "impl<'de, const N: usize> CDef<N> where other::C<N>: _korvo::__private::Default"},
  };
  for (const Case& c : cases) {
    TokenList code = wrapped_code(expand_deserialize_ok(c.item, c.support));
    EXPECT_TRUE(same_tokens(korvo::testing::slice(code, 2, -1), c.header)) << c.item;
  }
}

// Every shape reaches its generator; the bodies themselves are tested beside
// their generators, and rustc compiles these expansions with the others.
TEST(DeDriverTest, BodyChoiceCoversEveryShape) {
  struct Case {
    const char* item;
    const char* first_tokens;
  };
  // The opening tokens are enough to tell the generators apart. Unit and tuple structs start with
  // the visitor, also when their one field is skipped; structs with named fields and ordinary
  // enums start with the `__Field` enum for the names. With `flatten`, that enum takes `'de`,
  // since unknown keys have to be kept and may borrow from the input. Identifier enums start with
  // a list of names or, when the last variant takes any other value, with their visitor.
  const Case cases[] = {
      {"struct U;", "#[doc(hidden)] struct __Visitor"},
      {"struct T(u8, String);", "#[doc(hidden)] struct __Visitor"},
      {"struct N(u8);", "#[doc(hidden)] struct __Visitor"},
      {"struct Skipped(#[korvo(skip_deserializing)] u8);", "#[doc(hidden)] struct __Visitor"},
      {"struct B { a: u8 }", "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field"},
      {"#[korvo(deny_unknown_fields)] struct B { a: u8, #[korvo(alias = \"x\")] b: u8 }",
       "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field"},
      {"struct F { a: u8, #[korvo(flatten)] rest: BTreeMap<String, u8> }",
       "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field<'de>"},
      {"enum E { A, B(u8) }", "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field"},
      {"#[korvo(variant_identifier)] enum V { A }", "#[doc(hidden)] const VARIANTS"},
      {"#[korvo(field_identifier)] enum G<T> { A, Rest(T) }",
       "#[doc(hidden)] struct __FieldVisitor<'de, T> where T: _korvo::Deserialize<'de>"},
  };
  for (const Case& c : cases) {
    TokenList body = deserialize_fn_body(expand_deserialize_ok(c.item));
    // The expected text is lexed to learn its length, and as many tokens are cut from the front of
    // the body. A case can therefore hold a prefix of any length without a count to keep in step.
    TokenList expected = korvo::testing::rust(c.first_tokens);
    EXPECT_TRUE(same_tokens(korvo::testing::slice(body, 0, static_cast<long>(expected.size())),
                            c.first_tokens))
        << c.item;
  }
}

}  // namespace
}  // namespace korvo::de
