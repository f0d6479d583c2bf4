// Field attributes: names, skips and defaults, custom functions, borrowed
// lifetimes (own `borrow`, the variant's, implicit), and each key's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/printer.hpp"
#include "support/attr_reading.hpp"

namespace korvo::testing {
namespace {

namespace attr = internals::attr;

// Lifetime names are stored without their apostrophe, so it is put back here and the expectations
// can be written as in source. The order is that of the set, which sorts by name, not the order in
// the attribute.
std::vector<std::string> lifetimes(const attr::LifetimeSet& set) {
  std::vector<std::string> out;
  for (const auto& lt : set) out.push_back("'" + lt.name());
  return out;
}

std::string path_or_none(const platform::ExprPathSyntax* p) {
  return p ? platform::to_string(platform::to_tokens(*p)) : "<none>";
}

// Checks where a field's name comes from: its identifier or position, then a rename rule, then an
// explicit `rename`, which is used exactly as written. A tuple field is named by its position
// among all fields, so the third one stays "2" although the second is skipped.
TEST(FieldNames, SourceNamesRenamesAndRules) {
  struct Case {
    const char* item;
    size_t index;
    const char* ser;
    const char* de;
  };
  // In the last row the variant sets a rule for deserialize alone. `a_b` is therefore serialized
  // as "A_B" by the container's UPPERCASE rule and deserialized as "AB" by the variant's
  // PascalCase rule.
  for (const Case& c : std::vector<Case>{
           {"struct S(u8, #[korvo(skip)] u8, u8);", 2, "2", "2"},
           {"struct S { r#type: u8 }", 0, "type", "type"},
           {"#[korvo(rename_all = \"camelCase\")] struct S { user_id: u8 }", 0, "userId", "userId"},
           {"#[korvo(rename_all = \"camelCase\")] struct S { #[korvo(rename = \"id\")] user_id: u8 "
            "}",
            0, "id", "id"},
           // A variant's own rule wins on the sides it sets; the container's
           // `rename_all_fields` fills the others.
           {"#[korvo(rename_all_fields = \"UPPERCASE\")] enum E { "
            "#[korvo(rename_all(deserialize = \"PascalCase\"))] V { a_b: u8 } }",
            0, "A_B", "AB"},
       }) {
    auto read = read_attrs(c.item);
    EXPECT_TRUE(read.messages.empty()) << c.item;
    const auto& name = read.field(c.index).name();
    EXPECT_EQ(name.serialize_name().value, c.ser) << c.item;
    EXPECT_EQ(name.deserialize_name().value, c.de) << c.item;
    // The set of accepted input names includes the deserialize name itself, so a reader of the set
    // does not need to add it. `count` gives 0 when it is absent, which fails the check.
    EXPECT_TRUE(read.field(c.index).aliases().count(name.deserialize_name())) << c.item;
  }
}

// Each key has its own value, so a value stored under the wrong accessor would show. Several keys
// are given for one side only, to prove that the other side is untouched.
TEST(FieldValues, EveryKeyReachesItsAccessor) {
  auto read = read_attrs(
      "struct S { #[korvo(rename(serialize = \"s\", deserialize = \"d\"), alias = \"x\")]\n"
      "#[korvo(skip_serializing, skip_serializing_if = \"is_zero\", getter = \"S::a\")]\n"
      "#[korvo(serialize_with = \"ser\", deserialize_with = \"de\", bound(deserialize = \"T: "
      "D\"), flatten)]\n"
      "a: T }");
  // Printing the messages on failure matters here, because one stray message ends the test before
  // an accessor is checked.
  ASSERT_TRUE(read.messages.empty()) << ::testing::PrintToString(read.messages);
  const auto& f = read.field(0);
  EXPECT_EQ(f.name().serialize_name().value, "s");
  EXPECT_EQ(f.name().deserialize_name().value, "d");
  EXPECT_EQ(f.aliases().size(), 2u);  // d, x
  EXPECT_TRUE(f.skip_serializing());
  // `skip_serializing` sets one flag of two; it takes the key `skip` to set both.
  EXPECT_FALSE(f.skip_deserializing());
  EXPECT_EQ(path_or_none(f.skip_serializing_if()), "is_zero");
  EXPECT_EQ(path_or_none(f.getter()), "S :: a");
  EXPECT_EQ(path_or_none(f.serialize_with()), "ser");
  EXPECT_EQ(path_or_none(f.deserialize_with()), "de");
  EXPECT_EQ(f.ser_bound(), nullptr);
  // The bound was given for deserialize alone, so the serialize side above is null while this one
  // is not.
  ASSERT_NE(f.de_bound(), nullptr);
  EXPECT_TRUE(f.flatten());
  EXPECT_FALSE(f.transparent());
  // The field is still read from input, so skipping it on output does not bring in a default.
  EXPECT_TRUE(f.default_().is_none());
}

// A field that is not deserialized still needs a value, so skipping it implies the kind Default.
// An explicit path is kept instead, and a `default` on the container leaves the field at None.
// `skip_serializing` alone implies nothing.
TEST(FieldValues, DefaultOfSkippedFields) {
  struct Case {
    const char* item;
    attr::Default::Kind kind;
  };
  for (const Case& c : std::vector<Case>{
           {"struct S { #[korvo(skip_deserializing)] a: u8 }", attr::Default::Kind::Default},
           {"struct S { #[korvo(skip)] a: u8 }", attr::Default::Kind::Default},
           {"struct S { #[korvo(skip_deserializing, default = \"f\")] a: u8 }",
            attr::Default::Kind::Path},
           {"#[korvo(default)] struct S { #[korvo(skip_deserializing)] a: u8 }",
            attr::Default::Kind::None},
           {"struct S { #[korvo(skip_serializing)] a: u8 }", attr::Default::Kind::None},
           {"struct S { #[korvo(default)] a: u8 }", attr::Default::Kind::Default},
       }) {
    auto read = read_attrs(c.item);
    EXPECT_TRUE(read.messages.empty()) << c.item;
    EXPECT_EQ(read.field(0).default_().kind(), c.kind) << c.item;
  }
}

// A shared reference, also inside an Option, borrows its lifetimes without an attribute, while
// `&'a mut str` and `Cow` do not. With an explicit `borrow`, a field that is directly a Cow of
// `str` or `[u8]` also gets a built-in deserialize function, unless the user named one.
// `Option<Cow<'a, str>>` borrows the lifetime but gets no function.
TEST(FieldBorrow, LifetimesAndImplicitFunctions) {
  struct Case {
    const char* item;
    std::vector<std::string> borrowed;
    const char* deserialize_with;
  };
  // The leading `_korvo` is the container's default path, as none of the rows gives a `crate` key.
  const char* cow_str = "_korvo :: __private :: de :: borrow_cow_str";
  for (const Case& c : std::vector<Case>{
           {"struct S<'a> { x: &'a str }", {"'a"}, "<none>"},
           {"struct S<'a> { x: Option<&'a [u8]> }", {"'a"}, "<none>"},
           {"struct S<'a> { x: &'a mut str }", {}, "<none>"},
           {"struct S { x: &'static str }", {"'static"}, "<none>"},
           {"struct S<'a> { x: Cow<'a, str> }", {}, "<none>"},
           {"struct S<'a> { #[korvo(borrow)] x: Cow<'a, str> }", {"'a"}, cow_str},
           {"struct S<'a> { #[korvo(borrow)] x: std::borrow::Cow<'a, [u8]> }",
            {"'a"},
            "_korvo :: __private :: de :: borrow_cow_bytes"},
           {"struct S<'a> { #[korvo(borrow, deserialize_with = \"f\")] x: Cow<'a, str> }",
            {"'a"},
            "f"},
           {"struct S<'a> { #[korvo(borrow)] x: Option<Cow<'a, str>> }", {"'a"}, "<none>"},
           {"struct S<'a, 'b> { #[korvo(borrow = \"'b\")] x: Pair<'a, 'b> }", {"'b"}, "<none>"},
           {"struct S<'a, 'b> { #[korvo(borrow = \"'a\")] x: &'b &'a str }", {"'a"}, "<none>"},
           {"enum E<'a> { #[korvo(borrow)] V(&'a str) }", {"'a"}, "<none>"},
           {"enum E<'a> { #[korvo(borrow)] V(Cow<'a, str>) }", {"'a"}, cow_str},
       }) {
    // The same call serves the enum rows, where field 0 belongs to the variant `V` and the
    // `borrow` written on the variant applies to it.
    auto read = read_attrs(c.item);
    EXPECT_TRUE(read.messages.empty()) << c.item << ::testing::PrintToString(read.messages);
    // The comparison is exact, so a lifetime that is borrowed too much fails as well: with `borrow
    // = "'b"` on `Pair<'a, 'b>` the result must not contain `'a`.
    EXPECT_EQ(lifetimes(read.field(0).borrowed_lifetimes()), c.borrowed) << c.item;
    EXPECT_EQ(path_or_none(read.field(0).deserialize_with()), c.deserialize_with) << c.item;
  }
}

// This path is not written anywhere in the item, so there is no literal whose span it could take.
// Its tokens resolve at the call site instead.
TEST(FieldBorrow, ImplicitFunctionIsSpannedAtTheCallSite) {
  auto read = read_attrs("struct S<'a> { #[korvo(borrow)] x: Cow<'a, str> }");
  for (const auto& tok : platform::to_tokens(*read.field(0).deserialize_with())) {
    EXPECT_EQ(tok.span, platform::SourceSpan::call_site());
  }
}

// Lifetime messages underline the whole field with its attributes, and an unknown lifetime gives
// one message per name, so "'b + 'c" gives two. Duplicate messages underline just the key. A tuple
// field is named by its position, hence `1` for the second one.
TEST(FieldBorrow, Messages) {
  // The last row fixes an order: the lifetimes in the field's `borrow` are checked against its
  // type first, and then the key is reported as a repeat of the variant's.
  expect_messages({
      {"struct S { #[korvo(borrow)] x: i32 }",
       {{"field `x` has no lifetimes to borrow", "#[korvo(borrow)] x: i32"}}},
      {"struct S<'a> { #[korvo(borrow = \"'b + 'c\")] x: &'a str }",
       {{"field `x` does not have lifetime 'b", "#[korvo(borrow = \"'b + 'c\")] x: &'a str"},
        {"field `x` does not have lifetime 'c", "#[korvo(borrow = \"'b + 'c\")] x: &'a str"}}},
      {"struct S(u8, #[korvo(borrow)] u8);",
       {{"field `1` has no lifetimes to borrow", "#[korvo(borrow)] u8"}}},
      // The variant's borrow stands for the field's first one.
      {"enum E { #[korvo(borrow)] V(u8) }", {{"field `0` has no lifetimes to borrow", "u8"}}},
      {"enum E<'a> { #[korvo(borrow)] V(#[korvo(borrow)] &'a str) }",
       {{"duplicate korvo attribute `borrow`", "borrow"}}},
      {"enum E<'a> { #[korvo(borrow)] V(#[korvo(borrow = \"'b\")] &'a str) }",
       {{"field `0` does not have lifetime 'b", "#[korvo(borrow = \"'b\")] &'a str"},
        {"duplicate korvo attribute `borrow`", "borrow"}}},
  });
}

// Checking and storing are separate. `'b` does not occur in the field's type and is reported, but
// the set still holds it, and the implicit `'a` of the reference is not added.
TEST(FieldBorrow, ExplicitSetIsStoredAsGiven) {
  auto read = read_attrs("struct S<'a> { #[korvo(borrow = \"'b\")] x: &'a str }");
  EXPECT_EQ(lifetimes(read.field(0).borrowed_lifetimes()), (std::vector<std::string>{"'b"}));
  // The variant's value stays when the field repeats the key.
  auto variant = read_attrs(
      "enum E<'a, 'b> { #[korvo(borrow = \"'a\")] V(#[korvo(borrow = "
      "\"'b\")] Pair<'a, 'b>) }");
  // Both lifetimes occur in `Pair<'a, 'b>`, so the field's value is dropped purely because it is a
  // repeat.
  EXPECT_EQ(lifetimes(variant.field(0).borrowed_lifetimes()), (std::vector<std::string>{"'a"}));
}

// Some keys stand for two settings, and then the message names the setting but underlines the key
// as written. A second `with` is reported once as `serialize_with` and once as `deserialize_with`,
// both at `with`. After `skip`, the key `skip_deserializing` repeats just that half.
TEST(FieldMessages, EachKeyRecordsItsMessageAtItsNode) {
  expect_messages({
      {"struct S { #[korvo(frobnicate)] a: u8 }",
       {{"unknown korvo field attribute `frobnicate`", "frobnicate"}}},
      {"struct S { #[korvo(default, default = \"f\")] a: u8 }",
       {{"duplicate korvo attribute `default`", "default"}}},
      {"struct S { #[korvo(skip)] #[korvo(skip_deserializing)] a: u8 }",
       {{"duplicate korvo attribute `skip_deserializing`", "skip_deserializing"}}},
      {"struct S { #[korvo(with = \"m\", with = \"n\")] a: u8 }",
       {{"duplicate korvo attribute `serialize_with`", "with"},
        {"duplicate korvo attribute `deserialize_with`", "with"}}},
      {"struct S { #[korvo(getter = \"a b\")] a: u8 }",
       {{"failed to parse path: \"a b\"", "\"a b\""}}},
      {"struct S { #[korvo(flatten, flatten)] a: u8 }",
       {{"duplicate korvo attribute `flatten`", "flatten"}}},
  });
}

// The two forms give different kinds, so the kind shows which occurrence was kept: the bare one,
// not the path `f`.
TEST(FieldValues, DefaultWinsOverTheRepeat) {
  auto read = read_attrs("struct S { #[korvo(default, default = \"f\")] a: u8 }");
  EXPECT_TRUE(read.field(0).default_().is_default());
}

}  // namespace
}  // namespace korvo::testing
