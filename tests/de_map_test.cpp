// The statements of `visit_map`: slots, key arms, unknown keys, missing and
// flattened fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "de_struct_expect.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using korvo::testing::same_tokens;
using platform::TokenList;
namespace x = expect;

// Checks the `visit_map` body generated for Rust structs by comparing it token by token with text
// built for each case. A `Case` pairs a struct item with the expected body and any Rust
// declarations the item refers to; `expect_map_bodies` expands the item and compares. The expected
// bodies share one order: empty slots, a buffer if fields are flattened, the key loop, container
// default, the taking of each slot, the flattened reads and the final construction. The last test
// checks the source spans of chosen tokens instead of the text.
struct Case {
  std::string item;
  std::string expected;
  // Stays empty for items that name nothing outside themselves. It is handed to `body_of` beside
  // the item and is not printed when a case fails.
  std::string support = {};
};

// Rust helpers the items name, so that rustc can check their expansions.
const char* const k_parse =
    "fn parse<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<u8, D::Error> { "
    "korvo::Deserialize::deserialize(d) }";
// The items and the expected text both say `M`, so the expansion has to repeat the field's type as
// written and not the map type behind the alias.
const char* const k_map_type = "type M = std::collections::BTreeMap<String, u8>;";

// Uses a non-fatal expectation, so one mismatch does not hide the cases after it. The streamed
// item is what tells the cases of a table apart in the failure output.
void expect_map_bodies(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_TRUE(same_tokens(x::method_body(x::body_of(c.item, c.support), "visit_map"), c.expected))
        << c.item;
  }
}

// Stands in for the key loop when no key can be accepted. An empty map gives `None` and passes,
// while a key makes the identifier fail and `?` returns that error. `match __impossible {}` has no
// arms, which Rust accepts only for a type without values, so no value read has to follow. The
// trailing space lets the next statement be appended directly.
const char* const k_impossible_loop =
    "_korvo::__private::Option::map(_korvo::de::MapAccess::next_key::<__Field>(&mut __map)?, "
    "|__impossible| match __impossible {}); ";

// Slot numbers follow the position in the declaration and skipped fields still count: with `b`
// skipped, `a` is `__field0` and `c` is `__field2`. A skipped field gets neither slot nor arm and
// is filled only in the final construction.
TEST(DeMapTest, UnknownKeysAndSkippedFields) {
  // What varies between the cases is mostly the catch-all arm. It is present by default,
  // disappears under `deny_unknown_fields`, and returns when the struct has a tag key that no
  // field reads. With the alias `type` on `t`, that key belongs to the arm of `__field0`, so the
  // catch-all is gone again.
  expect_map_bodies({
      {"struct S { a: bool, #[korvo(skip_deserializing)] b: bool, c: bool }",
       x::slot("__field0", "bool") + x::slot("__field2", "bool") +
           x::key_loop(x::arm("__field0", "a", "bool") + x::arm("__field2", "c", "bool") +
                       x::k_ignore_arm) +
           x::take("__field0", x::missing_field("a") + ",") +
           x::take("__field2", x::missing_field("c") + ",") +
           "_korvo::__private::Ok(S { a: __field0, b: _korvo::__private::Default::default(), c: "
           "__field2 })"},
      // The identifier rejects unknown keys itself: no catch-all arm.
      {"#[korvo(deny_unknown_fields)] struct S { a: u8 }",
       x::slot("__field0", "u8") + x::key_loop(x::arm("__field0", "a", "u8")) +
           x::take("__field0", x::missing_field("a") + ",") +
           "_korvo::__private::Ok(S { a: __field0 })"},
      {"struct S {}", x::key_loop(x::k_ignore_arm) + "_korvo::__private::Ok(S {})"},
      // Nothing can be identified: every key is an error of the identifier.
      {"#[korvo(deny_unknown_fields)] struct S {}",
       std::string(k_impossible_loop) + "_korvo::__private::Ok(S {})"},
      {"#[korvo(deny_unknown_fields)] struct S { #[korvo(skip_deserializing)] a: u8 }",
       std::string(k_impossible_loop) +
           "_korvo::__private::Ok(S { a: _korvo::__private::Default::default() })"},
      // A struct's own tag key passes `deny_unknown_fields` as `__ignore`, which
      // the catch-all arm reads; other unknown keys are still the identifier's
      // errors.
      {"#[korvo(tag = \"type\", deny_unknown_fields)] struct S { a: u8 }",
       x::slot("__field0", "u8") + x::key_loop(x::arm("__field0", "a", "u8") + x::k_ignore_arm) +
           x::take("__field0", x::missing_field("a") + ",") +
           "_korvo::__private::Ok(S { a: __field0 })"},
      {"#[korvo(tag = \"type\", deny_unknown_fields)] struct S {}",
       x::key_loop(x::k_ignore_arm) + "_korvo::__private::Ok(S {})"},
      // A field that reads the tag key keeps it.
      {"#[korvo(tag = \"type\", deny_unknown_fields)] struct S { #[korvo(alias = \"type\")] t: "
       "u8 }",
       x::slot("__field0", "u8") + x::key_loop(x::arm("__field0", "t", "u8")) +
           x::take("__field0", x::missing_field("t") + ",") +
           "_korvo::__private::Ok(S { t: __field0 })"},
      // The duplicate error names the deserialize name, whichever alias came in.
      {"struct S { #[korvo(rename(deserialize = \"n\"), alias = \"m\")] a: u8 }",
       x::slot("__field0", "u8") + x::key_loop(x::arm("__field0", "n", "u8") + x::k_ignore_arm) +
           x::take("__field0", x::missing_field("n") + ",") +
           "_korvo::__private::Ok(S { a: __field0 })"},
  });
}

// A field's own default becomes the fallback of its `take`, so it runs only if the key was absent.
// A container default is built once after the loop, whether or not a field is missing, and fields
// are then read from it. With `make` returning `a: 1, b: 2`, an input holding only `a: 5` gives
// `a: 5, b: 2`: the skipped `b` comes from `__default.b`, not from the default of its type.
TEST(DeMapTest, DefaultsOfFieldsAndContainer) {
  expect_map_bodies({
      {"struct S { #[korvo(default)] a: u8, #[korvo(default = \"seven\")] b: u8 }",
       x::slot("__field0", "u8") + x::slot("__field1", "u8") +
           x::key_loop(x::arm("__field0", "a", "u8") + x::arm("__field1", "b", "u8") +
                       x::k_ignore_arm) +
           x::take("__field0", "_korvo::__private::Default::default(),") +
           x::take("__field1", "seven(),") +
           "_korvo::__private::Ok(S { a: __field0, b: __field1 })",
       "fn seven() -> u8 { 7 }"},
      // The container default is declared after the key loop, before it is read.
      {"#[korvo(default = \"make\")] struct S { a: u8, #[korvo(skip_deserializing)] b: u8 }",
       x::slot("__field0", "u8") + x::key_loop(x::arm("__field0", "a", "u8") + x::k_ignore_arm) +
           "let __default: Self::Value = make(); " + x::take("__field0", "__default.a,") +
           "_korvo::__private::Ok(S { a: __field0, b: __default.b })",
       "fn make() -> S { S { a: 1, b: 2 } }"},
      {"#[korvo(default)] struct S { a: u8 }",
       x::slot("__field0", "u8") + x::key_loop(x::arm("__field0", "a", "u8") + x::k_ignore_arm) +
           "let __default: Self::Value = _korvo::__private::Default::default(); " +
           x::take("__field0", "__default.a,") + "_korvo::__private::Ok(S { a: __field0 })",
       "impl Default for S { fn default() -> S { S { a: 1 } } }"},
  });
}

// `next_value` needs a type that implements `Deserialize`, and a plain function is not one. The
// expansion therefore declares a local wrapper whose implementation calls the function, reads that
// wrapper from the map and unpacks its `value`.
TEST(DeMapTest, DeserializeWithReadsThroughTheWrapper) {
  // `lifetime` is there because Rust rejects a struct with a lifetime parameter that no field
  // uses. `value` has the type of the field, here `u8`, and the `?` after `parse` passes the
  // user's error on unchanged.
  const std::string wrapper =
      "#[doc(hidden)] struct __DeserializeWith<'de> { value: u8, phantom: "
      "_korvo::__private::PhantomData<S>, lifetime: _korvo::__private::PhantomData<&'de ()>, } "
      "#[automatically_derived] impl<'de> _korvo::Deserialize<'de> for __DeserializeWith<'de> { "
      "fn deserialize<__D>(__deserializer: __D) -> _korvo::__private::Result<Self, __D::Error> "
      "where __D: _korvo::Deserializer<'de>, { _korvo::__private::Ok(__DeserializeWith { value: "
      "parse(__deserializer)?, phantom: _korvo::__private::PhantomData, lifetime: "
      "_korvo::__private::PhantomData, }) } }";
  // The arm is written out in full because it differs from the plain one in how it reads the
  // value. The duplicate check comes first, so a repeated key returns before its value is read,
  // and the wrapper is declared inside the block that fills the slot, out of reach of the other
  // arms.
  expect_map_bodies({
      // A missing value is reported without calling the user's function.
      {"struct S { #[korvo(deserialize_with = \"parse\")] a: u8 }",
       x::slot("__field0", "u8") +
           x::key_loop(
               "__Field::__field0 => { if _korvo::__private::Option::is_some(&__field0) { return "
               "_korvo::__private::Err(<__A::Error as "
               "_korvo::de::Error>::duplicate_field(\"a\")); } __field0 = "
               "_korvo::__private::Some({ " +
               wrapper +
               " match _korvo::de::MapAccess::next_value::<__DeserializeWith<'de> >(&mut __map) { "
               "_korvo::__private::Ok(__wrapper) => __wrapper.value, "
               "_korvo::__private::Err(__err) => { return _korvo::__private::Err(__err); } } }); "
               "} " +
               x::k_ignore_arm) +
           x::take("__field0",
                   "return _korvo::__private::Err(<__A::Error as "
                   "_korvo::de::Error>::missing_field(\"a\")),") +
           "_korvo::__private::Ok(S { a: __field0 })",
       k_parse},
  });
}

// Holds the entries that no named field claimed, as key and value pairs. Each is wrapped in
// `Option` so that an entry can be emptied in place; the check for unknown fields later looks only
// at those that are still `Some`.
const char* const k_collect =
    "let mut __collect = _korvo::__private::Vec::<_korvo::__private::Option<("
    "_korvo::__private::de::Content, _korvo::__private::de::Content)>>::new(); ";
// Takes the place of the ignoring arm when fields are flattened. The value must be read in the
// same arm as its key, since map access alternates between the two; its type is inferred from the
// element type of `__collect`.
const char* const k_collect_arm =
    "__Field::__other(__name) => { __collect.push(_korvo::__private::Some((__name, "
    "_korvo::de::MapAccess::next_value(&mut __map)?))); } ";

// Builds the statement that reads one flattened field, so `flat_read("__field2", "N", "parse_n")`
// gives `let __field2: N = parse_n(...)?;` with the buffer as its argument. The variable is bound
// directly, without an optional slot, because the reader itself decides what absent entries mean.
// The views are turned into strings so that `+` can join them.
std::string flat_read(std::string_view var, std::string_view ty, std::string_view func) {
  return "let " + std::string(var) + ": " + std::string(ty) + " = " + std::string(func) +
         "(_korvo::__private::de::FlatMapDeserializer(&mut __collect, "
         "_korvo::__private::PhantomData))?; ";
}

// Flattened fields count in the numbering but have no slot or key arm. They are read in
// declaration order from one buffer, borrowed mutably by each in turn, after the loop has filled
// it.
TEST(DeMapTest, FlattenedFieldsReadTheBufferedEntries) {
  // Reports the first entry left over, by name if its key is a string and with a general message
  // if not. `into_iter` consumes the buffer, so this has to come after every flattened read.
  const std::string unknown_check =
      "if let _korvo::__private::Some(_korvo::__private::Some((__key, _))) = "
      "__collect.into_iter().filter(_korvo::__private::Option::is_some).next() { if let "
      "_korvo::__private::Some(__key) = __key.as_str() { return "
      "_korvo::__private::Err(_korvo::de::Error::custom(format_args!(\"unknown field `{}`\", "
      "&__key))); } else { return "
      "_korvo::__private::Err(_korvo::de::Error::custom(format_args!(\"unexpected map key\"))); "
      "} } ";
  // Shared by the cases with and without `deny_unknown_fields`. Unlike in a struct without
  // flattened fields, the attribute does not remove the catch-all arm: unknown keys are buffered
  // first and judged only after the flattened fields have had their turn.
  const std::string flat_body = x::slot("__field0", "u8") + k_collect +
                                x::key_loop(x::arm("__field0", "a", "u8") + k_collect_arm) +
                                x::take("__field0", x::missing_field("a") + ",") +
                                flat_read("__field1", "M", "_korvo::de::Deserialize::deserialize") +
                                flat_read("__field2", "N", "parse_n");
  // `N` is a second name for the same map type, which lets the expected text show that each
  // flattened field keeps its own declared type and reader.
  const std::string flat_support =
      std::string(k_map_type) +
      " type N = M; fn parse_n<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<N, D::Error> "
      "{ korvo::Deserialize::deserialize(d) }";
  // Only the tail of an item, closing brace included, so that each case can put its own attributes
  // and `struct S {` in front.
  const char* const fields =
      "a: u8, #[korvo(flatten)] m: M, #[korvo(flatten, deserialize_with = \"parse_n\")] n: N }";
  // The tag case swaps the filter and reuses the rest of `unknown_check`, cut at its first `{ if
  // let`, where the reporting block opens. An entry keyed `type` compares equal and is dropped,
  // and a consumed entry gives `false`. A key that is not a string yields `None`, which differs
  // from `Some("type")`, so it stays and is reported as an unexpected map key.
  expect_map_bodies({
      {std::string("struct S { ") + fields,
       flat_body + "_korvo::__private::Ok(S { a: __field0, m: __field1, n: __field2 })",
       flat_support},
      {std::string("#[korvo(deny_unknown_fields)] struct S { ") + fields,
       flat_body + unknown_check +
           "_korvo::__private::Ok(S { a: __field0, m: __field1, n: __field2 })",
       flat_support},
      // The struct's own tag key is buffered like any other key, and left out
      // of the check.
      {std::string("#[korvo(tag = \"type\", deny_unknown_fields)] struct S { ") + fields,
       flat_body +
           "if let _korvo::__private::Some(_korvo::__private::Some((__key, _))) = "
           "__collect.into_iter().filter(|__entry| match __entry { "
           "_korvo::__private::Some((__key, _)) => __key.as_str() != "
           "_korvo::__private::Some(\"type\"), _korvo::__private::None => false, }).next() " +
           unknown_check.substr(unknown_check.find("{ if let")) +
           "_korvo::__private::Ok(S { a: __field0, m: __field1, n: __field2 })",
       flat_support},
      // Flattened and skipped is skipped: no buffer at all.
      {"struct S { #[korvo(flatten, skip_deserializing)] m: M }",
       x::key_loop(x::k_ignore_arm) +
           "_korvo::__private::Ok(S { m: _korvo::__private::Default::default() })",
       k_map_type},
  });
}

// `x` is private in `o::P`, so the generated code cannot write a literal of that type. It fills
// `PDef` and converts it through `Into`, which Rust supplies from the `From` implementation in the
// support code. The getter is not called when every value comes from the map.
TEST(DeMapTest, RemoteGetterBuildsOnTheLocalTypeAndConverts) {
  expect_map_bodies({
      {"#[korvo(remote = \"o::P\")] struct PDef { #[korvo(getter = \"o::P::x\")] x: u8 }",
       x::slot("__field0", "u8") + x::key_loop(x::arm("__field0", "x", "u8") + x::k_ignore_arm) +
           x::take("__field0", x::missing_field("x") + ",") +
           "_korvo::__private::Ok(_korvo::__private::Into::<o::P>::into(PDef { x: __field0 }))",
       "mod o { pub struct P { x: u8 } impl P { pub fn x(&self) -> u8 { self.x } } impl "
       "From<super::PDef> for P { fn from(d: super::PDef) -> P { P { x: d.x } } } }"},
  });
}

// The remote default keeps the getter fields private: it becomes the local
// mirror, getters first, unless no field without a default of its own has a
// getter.
TEST(DeMapTest, RemoteDefaultReachesGetterFieldsThroughTheMirror) {
  // `a` is public and `x` private, so one can be read straight from a default `P` and the other
  // only through `o::P::x`.
  const std::string support =
      "mod o { #[derive(Default)] pub struct P { pub a: String, x: u8 } impl P { pub fn x(&self) "
      "-> u8 { self.x } } impl From<super::PDef> for P { fn from(d: super::PDef) -> P { P { a: "
      "d.a, x: d.x } } } }";
  // Common to both cases, because the way the defaults are obtained changes nothing before the end
  // of the key loop.
  const std::string slots_and_loop = x::slot("__field0", "String") + x::slot("__field1", "u8") +
                                     x::key_loop(x::arm("__field0", "a", "String") +
                                                 x::arm("__field1", "x", "u8") + x::k_ignore_arm);
  const std::string value =
      "_korvo::__private::Ok(_korvo::__private::Into::<o::P>::into(PDef { a: __field0, x: "
      "__field1 }))";
  // In the first case the getter must run before `__default.a`: that read moves the `String` out,
  // and Rust would then refuse to borrow the whole value for `o::P::x`. The outer `__default` is a
  // `PDef`, which is why `__default.x` can be read later. In the second case `x` has its own
  // default, so nothing needs the getter and `__default` stays a plain `o::P`, of which only the
  // public `a` is read.
  expect_map_bodies({
      {"#[korvo(remote = \"o::P\", default)] struct PDef { a: String, #[korvo(getter = "
       "\"o::P::x\")] x: u8 }",
       slots_and_loop +
           "let __default = { let __default: Self::Value = "
           "_korvo::__private::Default::default(); PDef { x: <_ as "
           "_korvo::__private::de::Owned<u8>>::owned(o::P::x(&__default)), a: __default.a } }; " +
           x::take("__field0", "__default.a,") + x::take("__field1", "__default.x,") + value,
       support},
      {"#[korvo(remote = \"o::P\", default)] struct PDef { a: String, #[korvo(getter = "
       "\"o::P::x\", default)] x: u8 }",
       slots_and_loop + "let __default: Self::Value = _korvo::__private::Default::default(); " +
           x::take("__field0", "__default.a,") +
           x::take("__field1", "_korvo::__private::Default::default(),") + value,
       support},
  });
}

// The lifetime `'a` must appear in both the slot and the read exactly as declared, not replaced by
// the deserializer's `'de`.
TEST(DeMapTest, BorrowedFieldsKeepTheirTypes) {
  expect_map_bodies({
      {"struct S<'a> { s: &'a str, c: &'a [u8] }",
       x::slot("__field0", "&'a str") + x::slot("__field1", "&'a [u8]") +
           x::key_loop(x::arm("__field0", "s", "&'a str") + x::arm("__field1", "c", "&'a [u8]") +
                       x::k_ignore_arm) +
           x::take("__field0", x::missing_field("s") + ",") +
           x::take("__field1", x::missing_field("c") + ",") +
           "_korvo::__private::Ok(S { s: __field0, c: __field1 })"},
  });
}

// Spans decide where rustc points when generated code fails to compile, for example when a field's
// type lacks an implementation. Comparing tokens as text would not notice a wrong one.
TEST(DeMapTest, FieldCallsAreSpannedAtTheirField) {
  // The `#` tokens are counted from zero: 0 opens the container attribute, 1 the attribute of `a`
  // and 2 that of `m`. Field `b` has none, so it starts at its name. Adding an attribute here
  // shifts the indices used below.
  const char* item =
      "#[korvo(default = \"make\")] struct S { #[korvo(rename = \"k\")] a: u8, b: u16, "
      "#[korvo(flatten)] m: M }";
  auto source = korvo::testing::spanned(item);
  TokenList map = x::method_body(
      x::body_of(item, std::string(k_map_type) + " fn make() -> S { unimplemented!() }"),
      "visit_map");
  // The first `next_value` reads `a`. A field's span starts at its first token, which is the `#`
  // of its attribute and not the name.
  EXPECT_EQ(korvo::testing::find_token(map, "next_value", 0).span, source.span_of("#", 1));
  EXPECT_EQ(korvo::testing::find_token(map, "next_value", 1).span, source.span_of("b"));
  EXPECT_EQ(korvo::testing::find_token(map, "__map").span.index, 0u);
  // The duplicate error names the field with the span of the literal that renamed it.
  EXPECT_EQ(korvo::testing::find_token(map, "\"k\"").span, source.span_of("\"k\""));
  // The flattened read's path starts at the field.
  const auto& deserialize = korvo::testing::find_token(map, "Deserialize");
  // `m` is read from the buffer and has no `next_value` call, so its position is checked on the
  // path of its reader.
  EXPECT_EQ(deserialize.span, source.span_of("#", 2));
  // The container default is tied to the literal that names the function, so an error about what
  // `make` returns would point at the attribute's value.
  const platform::SourceSpan make = source.span_of("\"make\"");
  EXPECT_EQ(korvo::testing::find_token(map, "__default").span, make);
}

}  // namespace
}  // namespace korvo::de
