// Tuple and newtype bodies and the sequence statements they share with
// braced bodies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "de_struct_expect.hpp"
#include "de_variant_fixture.hpp"
#include "src/de/parameters.hpp"
#include "src/de/structs.hpp"
#include "support/expansion.hpp"
#include "support/model.hpp"

namespace korvo::de {
namespace {

using korvo::testing::same_tokens;
using platform::TokenList;
namespace x = expect;

// One expansion check: `item` is the Rust struct to derive for, and `expected` is the Rust text
// its tokens are compared with. What the text covers depends on the test: the whole deserialize
// body in TupleAndNewtypeStructs, but just the body of `visit_seq` in SequenceStatementsPerField.
struct Case {
  const char* item;
  std::string expected;
  // Left out by items that name no outside function or impl. The loop in TupleAndNewtypeStructs
  // does not pass it on, so a case added there that needs support code also needs that loop
  // changed.
  std::string support = {};
};

// Rust helpers the items name, so that rustc can check their expansions.
std::string reader(std::string_view name) {
  // Builds a function with the signature a `deserialize_with` path is called with: it takes the
  // deserializer by value and returns a Result. The value type is fixed to `u8`, so it fits fields
  // of that type; a field of another type needs its own helper. It spells its paths with `korvo`,
  // while the generated text uses `_korvo`.
  return "fn " + std::string(name) +
         "<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<u8, D::Error> { "
         "korvo::Deserialize::deserialize(d) }";
}
// Target of the `default = "seven"` attributes. It returns `u8` because the fields that name it
// have that type. As it is a plain pointer, adding a literal to it needs a std::string first, as
// the case with `impl Default for S` does.
const char* const k_seven = "fn seven() -> u8 { 7 }";

// `value` is the complete right-hand side, including its `?`, while `result` is the bare
// constructor that gets wrapped in `Ok(...)` here. For `Meters` the arguments "f64", the
// `deserialize(__e)?` call and "Meters(__field0)" give `let __field0: f64 = <f64 as
// ...>::deserialize(__e)?; ...Ok(Meters(__field0))`.
std::string visit_newtype(std::string_view ty, std::string_view value, std::string_view result) {
  return "#[inline] fn visit_newtype_struct<__E>(self, __e: __E) -> "
         "_korvo::__private::Result<Self::Value, __E::Error> where __E: "
         "_korvo::Deserializer<'de>, { let __field0: " +
         std::string(ty) + " = " + std::string(value) + "; _korvo::__private::Ok(" +
         std::string(result) + ") } ";
}

// `struct S` with a `deserialize_with = "«path»"` field of type `ty`.
std::string with_wrapper(std::string_view ty, std::string_view path) {
  // `next_element` is given a type and not a function, so a user path in a sequence has to be
  // reached through a type whose Deserialize impl calls it. This text is that type and impl.
  // `PhantomData<S>` is written in, so it fits items named `S` without generics.
  return "#[doc(hidden)] struct __DeserializeWith<'de> { value: " + std::string(ty) +
         ", phantom: _korvo::__private::PhantomData<S>, lifetime: "
         "_korvo::__private::PhantomData<&'de ()>, } #[automatically_derived] impl<'de> "
         "_korvo::Deserialize<'de> for __DeserializeWith<'de> { fn "
         "deserialize<__D>(__deserializer: "
         "__D) -> _korvo::__private::Result<Self, __D::Error> where __D: "
         "_korvo::Deserializer<'de>, { _korvo::__private::Ok(__DeserializeWith { value: " +
         std::string(path) +
         "(__deserializer)?, phantom: _korvo::__private::PhantomData, lifetime: "
         "_korvo::__private::PhantomData, }) } }";
}

// Compares entire bodies, so the order of the visitor methods counts: `expecting`, then
// `visit_newtype_struct` if there is one, then `visit_seq`. One field gives both visit methods and
// `deserialize_newtype_struct`; two or zero fields give `visit_seq` alone and
// `deserialize_tuple_struct` with the field count. With zero fields the sequence parameter is `_`,
// as nothing is read from it.
TEST(DeTupleTest, TupleAndNewtypeStructs) {
  // In the last case `rename` changes just the name handed to the deserializer ("pair"), while the
  // Rust type stays `Pair`. The `expecting` text replaces the message in two places: in the
  // `expecting` method, and in the length errors, where it stands without the "with 2 elements"
  // ending.
  const std::vector<Case> cases = {
      {"struct Meters(f64);",
       x::skeleton(
           "Meters",
           x::expecting("tuple struct Meters") +
               visit_newtype("f64", "<f64 as _korvo::Deserialize>::deserialize(__e)?",
                             "Meters(__field0)") +
               x::visit_seq("mut __seq",
                            x::element("__field0", "f64",
                                       x::invalid_length(0, "tuple struct Meters with 1 element")) +
                                "_korvo::__private::Ok(Meters(__field0))")) +
           "_korvo::Deserializer::deserialize_newtype_struct(__deserializer, \"Meters\", " +
           x::visitor("Meters") + ")"},
      {"struct Pair(i32, i32);",
       x::skeleton(
           "Pair",
           x::expecting("tuple struct Pair") +
               x::visit_seq(
                   "mut __seq",
                   x::element("__field0", "i32",
                              x::invalid_length(0, "tuple struct Pair with 2 elements")) +
                       x::element("__field1", "i32",
                                  x::invalid_length(1, "tuple struct Pair with 2 elements")) +
                       "_korvo::__private::Ok(Pair(__field0, __field1))")) +
           "_korvo::Deserializer::deserialize_tuple_struct(__deserializer, \"Pair\", 2usize, " +
           x::visitor("Pair") + ")"},
      {"struct Empty();",
       x::skeleton("Empty", x::expecting("tuple struct Empty") +
                                x::visit_seq("_", "_korvo::__private::Ok(Empty())")) +
           "_korvo::Deserializer::deserialize_tuple_struct(__deserializer, \"Empty\", 0usize, " +
           x::visitor("Empty") + ")"},
      {"#[korvo(rename = \"pair\", expecting = \"a pair\")] struct Pair(i32, i32);",
       x::skeleton(
           "Pair",
           x::expecting("a pair") +
               x::visit_seq("mut __seq",
                            x::element("__field0", "i32", x::invalid_length(0, "a pair")) +
                                x::element("__field1", "i32", x::invalid_length(1, "a pair")) +
                                "_korvo::__private::Ok(Pair(__field0, __field1))")) +
           "_korvo::Deserializer::deserialize_tuple_struct(__deserializer, \"pair\", 2usize, " +
           x::visitor("Pair") + ")"},
  };
  for (const Case& c : cases) EXPECT_TRUE(same_tokens(x::body_of(c.item), c.expected)) << c.item;
}

// Each element's length error counts only the elements read before it.
TEST(DeTupleTest, SequenceStatementsPerField) {
  // Variables are numbered by field position, errors by read position. In `S(u8, skipped, u8)` the
  // third field is `__field2`, but its error has index 1 and the total is 2. A field with a
  // default still counts towards the total, yet falls back to that default when its element is
  // missing. A field's own `default` wins over the container's, so `seven()` is used where
  // `__default.1` would otherwise stand. The container default is computed once, ahead of the
  // first read.
  const std::vector<Case> cases = {
      {"struct S(u8, #[korvo(skip_deserializing)] u8, u8);",
       x::element("__field0", "u8", x::invalid_length(0, "tuple struct S with 2 elements")) +
           "let __field1 = _korvo::__private::Default::default(); " +
           x::element("__field2", "u8", x::invalid_length(1, "tuple struct S with 2 elements")) +
           "_korvo::__private::Ok(S(__field0, __field1, __field2))"},
      {"struct S(#[korvo(skip_deserializing, default = \"seven\")] u8, "
       "#[korvo(skip_deserializing)] "
       "u8);",
       "let __field0 = seven(); let __field1 = _korvo::__private::Default::default(); "
       "_korvo::__private::Ok(S(__field0, __field1))",
       k_seven},
      {"struct S(u8, #[korvo(default)] u8, #[korvo(default = \"seven\")] u8);",
       x::element("__field0", "u8", x::invalid_length(0, "tuple struct S with 3 elements")) +
           x::element("__field1", "u8", "_korvo::__private::Default::default()") +
           x::element("__field2", "u8", "seven()") +
           "_korvo::__private::Ok(S(__field0, __field1, __field2))",
       k_seven},
      {"#[korvo(default)] struct S(u8, #[korvo(default = \"seven\")] u8);",
       "let __default: Self::Value = _korvo::__private::Default::default(); " +
           x::element("__field0", "u8", "__default.0") + x::element("__field1", "u8", "seven()") +
           "_korvo::__private::Ok(S(__field0, __field1))",
       std::string(k_seven) + " impl Default for S { fn default() -> S { S(1, 2) } }"},
      {"#[korvo(default = \"make\")] struct S(u8);",
       "let __default: Self::Value = make(); " + x::element("__field0", "u8", "__default.0") +
           "_korvo::__private::Ok(S(__field0))",
       "fn make() -> S { S(1) }"},
      {"#[korvo(default)] struct S { a: u8, #[korvo(skip_deserializing)] b: u8 }",
       "let __default: Self::Value = _korvo::__private::Default::default(); " +
           x::element("__field0", "u8", "__default.a") + "let __field1 = __default.b; " +
           "_korvo::__private::Ok(S { a: __field0, b: __field1 })",
       "impl Default for S { fn default() -> S { S { a: 1, b: 2 } } }"},
      // A missing element never reaches the user's function.
      {"struct S(#[korvo(deserialize_with = \"parse\")] u8, u8);",
       "let __field0 = match { " + with_wrapper("u8", "parse") +
           " _korvo::__private::Option::map(_korvo::de::SeqAccess::next_element::"
           "<__DeserializeWith<'de> >(&mut __seq)?, |__wrap| __wrap.value) } { "
           "_korvo::__private::Some(__value) => __value, _korvo::__private::None => " +
           x::invalid_length(0, "tuple struct S with 2 elements") + ", }; " +
           x::element("__field1", "u8", x::invalid_length(1, "tuple struct S with 2 elements")) +
           "_korvo::__private::Ok(S(__field0, __field1))",
       reader("parse")},
      {"struct S<'a>(&'a str, &'a [u8]);",
       x::element("__field0", "&'a str", x::invalid_length(0, "tuple struct S with 2 elements")) +
           x::element("__field1", "&'a [u8]",
                      x::invalid_length(1, "tuple struct S with 2 elements")) +
           "_korvo::__private::Ok(S(__field0, __field1))"},
  };
  for (const Case& c : cases) {
    // The method is looked up by name inside the whole body, so the visitor frame around it is not
    // compared here. If the expansion has no `visit_seq`, method_body records a failure and
    // returns an empty list.
    EXPECT_TRUE(same_tokens(x::method_body(x::body_of(c.item, c.support), "visit_seq"), c.expected))
        << c.item;
  }
}

// Here a deserializer is already at hand, so a `deserialize_with` path is called directly as
// `parse(__e)?`, without the wrapper type that with_wrapper spells out for sequences. The generic
// case checks that `T` is carried into the field's type and into the visitor, but not into the
// constructor `S(__field0)`.
TEST(DeTupleTest, NewtypeReadsItsFieldFromTheInnerDeserializer) {
  struct NewtypeCase {
    const char* item;
    // The type as it stands in the visitor value. The space after `S<T>` keeps its closing bracket
    // apart from the one x::visitor adds, so the expected text reads `S<T> >` and not `S<T>>`.
    const char* ty;
    const char* expected;
    std::string support = {};
  };
  const NewtypeCase cases[] = {
      {"struct S(#[korvo(deserialize_with = \"parse\")] u8);", "S",
       "let __field0: u8 = parse(__e)?; _korvo::__private::Ok(S(__field0))", reader("parse")},
      {"struct S<T>(Vec<T>);", "S<T> ",
       "let __field0: Vec<T> = <Vec<T> as _korvo::Deserialize>::deserialize(__e)?; "
       "_korvo::__private::Ok(S(__field0))"},
  };
  for (const NewtypeCase& c : cases) {
    TokenList body = x::body_of(c.item, c.support);
    EXPECT_TRUE(same_tokens(x::method_body(body, "visit_newtype_struct"), c.expected)) << c.item;
    // final_expr cuts after the last top-level `;` or brace group. The braces of the `__Visitor {
    // ... }` value lie inside the call's parentheses, so they do not count as a cut and the whole
    // call is kept.
    EXPECT_TRUE(same_tokens(x::final_expr(body),
                            "_korvo::Deserializer::deserialize_newtype_struct(__deserializer, "
                            "\"S\", " +
                                x::visitor(c.ty) + ")"))
        << c.item;
  }
}

// A newtype whose only field is skipped reads the shape the Serialize side
// writes, without reading the field: its type need not be deserializable.
TEST(DeTupleTest, NewtypeWhoseFieldIsSkippedReadsWhatSerializeWrites) {
  // A row describes both visitor methods and the closing call, because the choice of call and the
  // presence of `visit_newtype_struct` have to agree: `deserialize_newtype_struct` goes with the
  // method, `deserialize_tuple_struct` with length 0 goes without it.
  struct SkippedCase {
    const char* item;
    const char* ty;
    // The body of `visit_newtype_struct`, or null when there is none.
    const char* newtype;
    const char* seq;
    // The closing call up to its visitor argument. The loop appends the visitor for `ty` and the
    // final parenthesis, so this text must end with a comma and a space.
    const char* dispatch;
    std::string support = {};
  };
  // `skip_deserializing` leaves the field in the serialized form, so the inner value must be
  // consumed through `IgnoredAny` before the default is used. Plain `skip` drops it on both sides,
  // which leaves nothing to consume and a length of `0usize`. With a container default the field
  // comes from `__default.0` instead of its type's own Default.
  const SkippedCase cases[] = {
      // Written as a newtype: the inner value is passed over.
      {"struct Label<T>(#[korvo(skip_deserializing)] T);", "Label<T> ",
       "let _ = <_korvo::de::IgnoredAny as _korvo::Deserialize>::deserialize(__e)?; "
       "let __field0 = _korvo::__private::Default::default(); "
       "_korvo::__private::Ok(Label(__field0))",
       "let __field0 = _korvo::__private::Default::default(); "
       "_korvo::__private::Ok(Label(__field0))",
       "_korvo::Deserializer::deserialize_newtype_struct(__deserializer, \"Label\", "},
      {"#[korvo(default)] struct Label(#[korvo(skip_deserializing)] String);", "Label",
       "let _ = <_korvo::de::IgnoredAny as _korvo::Deserialize>::deserialize(__e)?; "
       "let __default: Self::Value = _korvo::__private::Default::default(); "
       "let __field0 = __default.0; _korvo::__private::Ok(Label(__field0))",
       "let __default: Self::Value = _korvo::__private::Default::default(); "
       "let __field0 = __default.0; _korvo::__private::Ok(Label(__field0))",
       "_korvo::Deserializer::deserialize_newtype_struct(__deserializer, \"Label\", ",
       "impl Default for Label { fn default() -> Label { Label(String::new()) } }"},
      // Written as an empty tuple struct, skipped on both sides.
      {"struct Label<T>(#[korvo(skip)] T);", "Label<T> ", nullptr,
       "let __field0 = _korvo::__private::Default::default(); "
       "_korvo::__private::Ok(Label(__field0))",
       "_korvo::Deserializer::deserialize_tuple_struct(__deserializer, \"Label\", 0usize, "},
  };
  for (const SkippedCase& c : cases) {
    TokenList body = x::body_of(c.item, c.support);
    if (c.newtype != nullptr) {
      EXPECT_TRUE(same_tokens(x::method_body(body, "visit_newtype_struct"), c.newtype)) << c.item;
    } else {
      // Absence is tested with has_method, because method_body would itself fail the test when the
      // method is not there.
      EXPECT_FALSE(x::has_method(body, "visit_newtype_struct")) << c.item;
    }
    // The sequence is bound to `_` since no element is pulled from it; the value is built from
    // defaults alone.
    EXPECT_TRUE(same_tokens(x::method_params(body, "visit_seq"), "self, _: __A")) << c.item;
    EXPECT_TRUE(same_tokens(x::method_body(body, "visit_seq"), c.seq)) << c.item;
    EXPECT_TRUE(same_tokens(x::final_expr(body), c.dispatch + x::visitor(c.ty) + ")")) << c.item;
  }
}

// The field of `o::P` is private to its module, so generated code outside it cannot write
// `P(...)`. It builds the local `PDef` and converts it with `Into`, which rests on the
// `From<super::PDef>` impl in the support code. The getter itself does not appear in the expected
// text, as reading a value does not need it.
TEST(DeTupleTest, RemoteGetterBuildsOnTheLocalTypeAndConverts) {
  TokenList body =
      x::body_of("#[korvo(remote = \"o::P\")] struct PDef(#[korvo(getter = \"o::P::get\")] u8);",
                 "mod o { pub struct P(u8); impl P { pub fn get(&self) -> u8 { self.0 } } impl "
                 "From<super::PDef> for P { fn from(d: super::PDef) -> P { P(d.0) } } }");
  EXPECT_TRUE(
      same_tokens(x::method_body(body, "visit_newtype_struct"),
                  "let __field0: u8 = <u8 as _korvo::Deserialize>::deserialize(__e)?; "
                  "_korvo::__private::Ok(_korvo::__private::Into::<o::P>::into(PDef(__field0)))"));
  // Just the closing expression is compared: the conversion has to appear in the sequence form as
  // well as in the newtype form above.
  EXPECT_TRUE(
      same_tokens(x::final_expr(x::method_body(body, "visit_seq")),
                  "_korvo::__private::Ok(_korvo::__private::Into::<o::P>::into(PDef(__field0)))"));
  // The message names the last segment of the remote path, `P`, and not the local `PDef`.
  EXPECT_TRUE(same_tokens(x::method_body(body, "expecting"),
                          "_korvo::__private::Formatter::write_str(__formatter, "
                          "\"tuple struct P\")"));
}

// The remote default keeps the getter fields private: it becomes the local
// mirror, getters first, in the sequence and the newtype forms alike; a
// getter returning a reference is cloned.
TEST(DeTupleTest, RemoteDefaultReachesGetterFieldsThroughTheMirror) {
  // Field 0 is public and can be moved straight out of the remote default, while field 1 has to go
  // through `o::T::n`. The getter borrows the whole default, and moving the String out first would
  // leave it partly moved, which Rust rejects; hence the order `1:` before `0:` in the mirror.
  // Braces with numeric names allow a tuple struct to be written in that order.
  TokenList pair = x::body_of(
      "#[korvo(remote = \"o::T\", default = \"o::make\")] struct TDef(String, #[korvo(getter = "
      "\"o::T::n\")] u8);",
      "mod o { pub struct T(pub String, u8); impl T { pub fn n(&self) -> u8 { self.1 } } pub fn "
      "make() -> T { T(String::new(), 1) } impl From<super::TDef> for T { fn from(d: "
      "super::TDef) -> T { T(d.0, d.1) } } }");
  // The inner `__default` is the remote value, the outer one the local mirror that shadows it. The
  // fallbacks can therefore use plain field access: if the second element is missing,
  // `__default.1` yields the 1 that `o::make` stored.
  EXPECT_TRUE(same_tokens(
      x::method_body(pair, "visit_seq"),
      "let __default = { let __default: Self::Value = o::make(); TDef { 1: <_ as "
      "_korvo::__private::de::Owned<u8>>::owned(o::T::n(&__default)), 0: __default.0 } }; " +
          x::element("__field0", "String", "__default.0") +
          x::element("__field1", "u8", "__default.1") +
          "_korvo::__private::Ok(_korvo::__private::Into::<o::T>::into(TDef(__field0, "
          "__field1)))"));

  TokenList newtype = x::body_of(
      "#[korvo(remote = \"o::N\", default)] struct NDef(#[korvo(getter = \"o::N::get\", "
      "skip_deserializing)] String);",
      "mod o { #[derive(Default)] pub struct N(String); impl N { pub fn get(&self) -> &String { "
      "&self.0 } } impl From<super::NDef> for N { fn from(d: super::NDef) -> N { N(d.0) } "
      "} }");
  // Shared by both checks below, since the two methods differ only in what comes before it. The
  // getter returns `&String`, and `Owned<String>` turns that into the owned value the mirror's
  // field needs.
  const std::string mirror =
      "let __default = { let __default: Self::Value = _korvo::__private::Default::default(); "
      "NDef { 0: <_ as _korvo::__private::de::Owned<String>>::owned(o::N::get(&__default)) } }; "
      "let __field0 = __default.0; "
      "_korvo::__private::Ok(_korvo::__private::Into::<o::N>::into(NDef(__field0)))";
  // The inner value is consumed before the default is built, so the ignored read stands in front
  // of the mirror statements.
  EXPECT_TRUE(same_tokens(x::method_body(newtype, "visit_newtype_struct"),
                          "let _ = <_korvo::de::IgnoredAny as "
                          "_korvo::Deserialize>::deserialize(__e)?; " +
                              mirror));
  EXPECT_TRUE(same_tokens(x::method_body(newtype, "visit_seq"), mirror));
}

// A span ties generated tokens to the place in the user's item that a compiler error should point
// at. The same item text goes to `spanned` and to `body_of`, so that positions from one can be
// compared with those of the other. Index 0 stands for the call site.
TEST(DeTupleTest, FieldCallsAreSpannedAtTheirField) {
  const char* item = "struct S(u16, #[korvo(default)] u8);";
  auto source = korvo::testing::spanned(item);
  TokenList seq = x::method_body(x::body_of(item), "visit_seq");
  // `_korvo::de::SeqAccess::next_element::<…>` starts at each field's first token.
  EXPECT_EQ(korvo::testing::find_token(seq, "next_element", 0).span, source.span_of("u16"));
  // The second field begins with its attribute, so the call is placed at `#` and not at the type
  // `u8`.
  EXPECT_EQ(korvo::testing::find_token(seq, "next_element", 1).span, source.span_of("#"));
  EXPECT_EQ(korvo::testing::find_token(seq, "u16").span, source.span_of("u16"));
  // Helper names such as `__seq` and `__value` do not come from a field and keep the call site
  // span, even though they stand next to tokens that carry a field's span.
  EXPECT_EQ(korvo::testing::find_token(seq, "__seq").span.index, 0u);
  EXPECT_EQ(korvo::testing::find_token(seq, "__value").span.index, 0u);

  // `<u16 as _korvo::Deserialize>::deserialize` is spanned at the field,
  // `(__e)?` at the call site.
  const char* plain = "struct N(u16);";
  auto newtype_source = korvo::testing::spanned(plain);
  TokenList newtype_method = x::method_body(x::body_of(plain), "visit_newtype_struct");
  const platform::SourceSpan field = newtype_source.span_of("u16");
  for (const char* text : {"<", "as", "_korvo", "Deserialize", ">", "deserialize"}) {
    EXPECT_EQ(korvo::testing::find_token(newtype_method, text).span, field) << text;
  }
  EXPECT_EQ(korvo::testing::find_token(newtype_method, "__e").span.index, 0u);
  EXPECT_EQ(korvo::testing::find_token(newtype_method, "?").span.index, 0u);

  const char* with =
      "#[korvo(default = \"make\")] struct S(#[korvo(deserialize_with = \"p\")] u8);";
  auto with_source = korvo::testing::spanned(with);
  TokenList body = x::body_of(with, reader("p") + " fn make() -> S { S(1) }");
  TokenList newtype = x::method_body(body, "visit_newtype_struct");
  // `p(__e)?`: the call follows the path, its argument stays at the call site.
  const platform::SourceSpan path = with_source.span_of("\"p\"");
  EXPECT_EQ(korvo::testing::find_token(newtype, "p").span, path);
  // Unlike the plain newtype above, where `?` stays at the call site, the `?` after a user
  // function carries the span of the path.
  EXPECT_EQ(korvo::testing::find_token(newtype, "?").span, path);
  EXPECT_EQ(korvo::testing::find_token(newtype, "__e").span.index, 0u);
  // The container default is declared at its path.
  TokenList seq_with = x::method_body(body, "visit_seq");
  const platform::SourceSpan make = with_source.span_of("\"make\"");
  // These tokens cover the statement `let __default: Self::Value = make();` from its first word to
  // its semicolon, so it is the whole declaration that must carry the path's span and not just the
  // call.
  for (const char* text : {"let", "__default", "Self", "Value", "make", ";"}) {
    EXPECT_EQ(korvo::testing::find_token(seq_with, text).span, make) << text;
  }
}

// Tuple variants, generated for the enum generators.
class TupleVariantTest : public x::VariantBodyTest {
 protected:
  // Calls the generator directly with the first variant's fields and the enum's own attributes.
  // `load` must have run before, as model_ and params_ are null until then. The kind is moved into
  // the call, so a fresh one is needed for the next body.
  TokenList body(TupleBodyKind kind) const {
    return fragment::Stmts(
        deserialize_tuple(*params_, variant().fields, model_->cont().attrs, std::move(kind)));
  }
};

// The two kinds share the same visitor and differ in the closing call. The externally tagged one
// reads through `VariantAccess::tuple_variant` on `__variant`; the untagged one calls
// `deserialize_tuple` on the deserializer expression it was given. Neither call passes a name,
// just the length and the visitor.
TEST_F(TupleVariantTest, EveryKindDispatchesThroughItsAccess) {
  load("enum Shape { Line(Point, Point) }");
  const std::string seq =
      x::element("__field0", "Point",
                 x::invalid_length(0, "tuple variant Shape::Line with 2 elements")) +
      x::element("__field1", "Point",
                 x::invalid_length(1, "tuple variant Shape::Line with 2 elements")) +
      "_korvo::__private::Ok(Shape::Line(__field0, __field1))";
  // The visitor is declared for the enum `Shape`, because the value it produces is
  // `Shape::Line(...)`; the variant shows up in the messages and the constructor.
  const std::string methods =
      x::expecting("tuple variant Shape::Line") + x::visit_seq("mut __seq", seq);
  EXPECT_TRUE(same_tokens(body(TupleBodyKind::externally_tagged_variant(variant().ident)),
                          x::skeleton("Shape", methods) +
                              "_korvo::de::VariantAccess::tuple_variant(__variant, 2usize, " +
                              x::visitor("Shape") + ")"));
  EXPECT_TRUE(same_tokens(body(TupleBodyKind::untagged_variant(
                              variant().ident, korvo::testing::rust("__deserializer"))),
                          x::skeleton("Shape", methods) +
                              "_korvo::Deserializer::deserialize_tuple(__deserializer, "
                              "2usize, " +
                              x::visitor("Shape") + ")"));
}

// Only a newtype struct reads its field from the inner deserializer.
TEST_F(TupleVariantTest, OneFieldVariantHasNoNewtypeMethod) {
  load("enum E { V(u8) }");
  TokenList out = body(TupleBodyKind::externally_tagged_variant(variant().ident));
  EXPECT_FALSE(x::has_method(out, "visit_newtype_struct"));
  // The single field is still read as a tuple of length 1, in contrast to `struct Meters(f64)`,
  // which goes through `deserialize_newtype_struct`.
  EXPECT_TRUE(same_tokens(
      x::final_expr(out),
      "_korvo::de::VariantAccess::tuple_variant(__variant, 1usize, " + x::visitor("E") + ")"));
}

TEST(DeTupleTest, FlattenedFieldIsAnInternalError) {
  // Model building rejects flatten in tuples; hand the fields of a braced
  // struct that has one to the tuple generator instead.
  korvo::testing::Model flat("struct S { #[korvo(flatten)] m: M }", internals::Derive::Deserialize);
  Parameters params = Parameters::new_(flat.cont());
  const auto& fields = flat.cont().data.as_struct()->fields;
  // The generator must stop with an exception when it meets a flattened field, rather than return
  // a body that treats it as an ordinary element. `plain()` selects the struct form, so no variant
  // is involved.
  EXPECT_THROW(deserialize_tuple(params, fields, flat.cont().attrs, TupleBodyKind::plain()),
               platform::InternalError);
}

}  // namespace
}  // namespace korvo::de
