/*
 * Tests the checks that run on a built container and report attribute combinations that make no
 * sense together. Most tests are tables: each row holds the source of an item and the messages it
 * must produce, and expect_cases builds the item and compares the complete list. A row with no
 * messages states that the item is accepted. The transparent tests also read the model afterwards,
 * because that check marks a field besides reporting errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/internals/ast.hpp"
#include "src/internals/check.hpp"
#include "support/built_model.hpp"

namespace {

using korvo::internals::Derive;
using korvo::testing::build_model;
using korvo::testing::Located;
using korvo::testing::model_messages;

// One table row. Messages that point at a part of the item go in expected with the text of that
// part; those that point at the whole item go in at_item, which saves repeating the source.
struct Case {
  const char* item;
  std::vector<Located> expected;
  // Messages spanned at the item: the whole item's text.
  std::vector<const char*> at_item = {};
  // Rows that leave this out run for Serialize, which matters for checks whose result depends on
  // the derive.
  Derive derive = Derive::Serialize;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::vector<Located> expected = c.expected;
    // These are appended after the located messages, and the comparison is sensitive to order. A
    // row whose whole-item message comes first would need it written out in expected.
    for (const char* message : c.at_item) expected.push_back({message, c.item});
    EXPECT_EQ(model_messages(c.item, c.derive), expected) << c.item;
  }
}

TEST(Check, DefaultsInTupleStructs) {
  const char* p0 =
      "field must have #[korvo(default)] because previous field 0 has #[korvo(default)]";
  const char* p1 =
      "field must have #[korvo(default)] because previous field 1 has #[korvo(default)]";
  // Once a tuple field has a default, later fields need one too. In the second row field 1 has the
  // default, field 2 is skipped and so exempt, and field 3 is reported with field 1 named as the
  // cause. A skipped field does not start the rule, and a default on the container lifts it. Named
  // fields are not affected.
  expect_cases({
      {"struct S(#[korvo(default)] u8, u16, u32);", {{p0, "u16"}, {p0, "u32"}}},
      {"struct S(u8, #[korvo(default)] u16, #[korvo(skip)] u32, u64);", {{p1, "u64"}}},
      {"struct S(u8, #[korvo(default = \"f\")] u16, Vec<u8>);", {{p1, "Vec<u8>"}}},
      {"struct S(#[korvo(skip)] u8, u16);", {}},
      {"#[korvo(default)] struct S(#[korvo(default)] u8, u16);", {}},
      {"struct S(#[korvo(default)] u8);", {}},
      {"struct S { #[korvo(default)] a: u8, b: u16 }", {}},
  });
}

TEST(Check, RemoteWithGenerics) {
  const char* message = "remove generic parameters from this path";
  // The message needs generics on the definition and arguments on the last path segment. Empty
  // brackets count as arguments, and a lifetime counts as a generic. Other<u8>::Inner passes
  // because its arguments sit on an earlier segment, and Other<u8> passes when Def has no
  // generics. The location is the string literal with its quotes.
  expect_cases({
      {"#[korvo(remote = \"Other<T>\")] struct Def<T> { a: T }", {{message, "\"Other<T>\""}}},
      {"#[korvo(remote = \"a::Other<>\")] struct Def<'a> { a: &'a u8 }",
       {{message, "\"a::Other<>\""}}},
      {"#[korvo(remote = \"Other\")] struct Def<T> { a: T }", {}},
      {"#[korvo(remote = \"Other<u8>\")] struct Def { a: u8 }", {}},
      {"#[korvo(remote = \"Other<u8>::Inner\")] struct Def<T> { a: T }", {}},
  });
}

TEST(Check, Getters) {
  // Two fields with getters still give one message, because it is about the whole item. Enums get
  // their own wording.
  expect_cases({
      {"struct S { #[korvo(getter = \"a\")] a: u8, #[korvo(getter = \"b\")] b: u8 }",
       {},
       {"#[korvo(getter = \"...\")] can only be used in structs that have "
        "#[korvo(remote = \"...\")]"}},
      {"enum E { A(#[korvo(getter = \"a\")] u8) }",
       {},
       {"#[korvo(getter = \"...\")] is not allowed in an enum"}},
      {"#[korvo(remote = \"R\")] struct S { #[korvo(getter = \"R::a\")] a: u8 }", {}},
  });
}

TEST(Check, Flatten) {
  // Flatten is accepted on named fields, so C is not reported while A and B are. The location
  // spans the field as written, with its attribute and any visibility, as in the pub row.
  expect_cases({
      {"enum E { A(#[korvo(flatten)] X), B(u8, #[korvo(flatten)] Y), C { #[korvo(flatten)] z: Z } "
       "}",
       {{"#[korvo(flatten)] cannot be used on newtype structs", "#[korvo(flatten)] X"},
        {"#[korvo(flatten)] cannot be used on tuple structs", "#[korvo(flatten)] Y"}}},
      {"struct S(#[korvo(flatten)] X, u8);",
       {{"#[korvo(flatten)] cannot be used on tuple structs", "#[korvo(flatten)] X"}}},
      {"struct S(#[korvo(flatten)] pub X);",
       {{"#[korvo(flatten)] cannot be used on newtype structs", "#[korvo(flatten)] pub X"}}},
      {"struct S { #[korvo(flatten)] x: X }", {}},
  });
}

TEST(Check, IdentifierEnumsAndOther) {
  // A field identifier may end in a newtype variant such as Other(String), which must be last; a
  // variant identifier may not have one. For a variant marked other, the untagged message replaces
  // the position message: with A marked and B after it, an untagged enum reports just the first.
  // Locations cover the whole variant, attributes included.
  expect_cases({
      {"#[korvo(field_identifier)] enum F { A, B, Other(String) }", {}},
      {"#[korvo(field_identifier)] enum F { Other(String), A }",
       {{"`Other` must be the last variant", "Other(String)"}}},
      {"#[korvo(field_identifier)] enum F { A { x: u8 }, B(u8, u8) }",
       {{"#[korvo(field_identifier)] may only contain unit variants", "A { x: u8 }"},
        {"#[korvo(field_identifier)] may only contain unit variants", "B(u8, u8)"}}},
      {"#[korvo(variant_identifier)] enum V { A, B(u8) }",
       {{"#[korvo(variant_identifier)] may only contain unit variants", "B(u8)"}}},
      {"#[korvo(variant_identifier)] enum V { #[korvo(other)] A }",
       {{"#[korvo(other)] may not be used on a variant identifier", "#[korvo(other)] A"}}},
      {"enum E { #[korvo(other)] A, B }",
       {{"#[korvo(other)] must be on the last variant", "#[korvo(other)] A"}}},
      {"enum E { A, #[korvo(other)] B(u8) }",
       {{"#[korvo(other)] must be on a unit variant", "#[korvo(other)] B(u8)"}}},
      {"#[korvo(field_identifier)] enum F { A, #[korvo(other)] B }", {}},
      {"#[korvo(untagged)] enum E { #[korvo(other)] A, B }",
       {{"#[korvo(other)] cannot appear on untagged enum", "#[korvo(other)] A"}}},
      {"#[korvo(untagged)] enum E { A, #[korvo(other)] B }",
       {{"#[korvo(other)] cannot appear on untagged enum", "#[korvo(other)] B"}}},
      {"enum E { A(u8), B { x: u8 } }", {}},
  });
}

TEST(Check, CustomFunctionsOnSkippedVariants) {
  const char* item =
      "enum E {\n"
      "  #[korvo(serialize_with = \"f\", skip_serializing)]\n"
      "  A(#[korvo(skip_serializing, skip_serializing_if = \"g\")] u8, "
      "#[korvo(skip_serializing_if = \"h\")] u8),\n"
      "  #[korvo(deserialize_with = \"d\", skip_deserializing)]\n"
      "  B { #[korvo(skip_deserializing)] x: u8, y: u8 },\n"
      "  #[korvo(with = \"m\")] C { #[korvo(skip)] r#z: u8 },\n"
      "}";
  // The location is the variant's exact source text, so the line breaks and indentation here must
  // match those in item.
  const std::string a =
      "#[korvo(serialize_with = \"f\", skip_serializing)]\n"
      "  A(#[korvo(skip_serializing, skip_serializing_if = \"g\")] u8, "
      "#[korvo(skip_serializing_if = \"h\")] u8)";
  const std::string b =
      "#[korvo(deserialize_with = \"d\", skip_deserializing)]\n"
      "  B { #[korvo(skip_deserializing)] x: u8, y: u8 }";
  const std::string c = "#[korvo(with = \"m\")] C { #[korvo(skip)] r#z: u8 }";
  // Messages follow variant order, and within a variant its own skip comes before those of its
  // fields. Field 0 of A has both skip_serializing and skip_serializing_if and gets one message
  // for each, in that order. On C, with sets both custom functions and skip sets both directions,
  // so one field gives a serialize and a deserialize message. Field y of B is not skipped and
  // gives none.
  EXPECT_EQ(
      model_messages(item),
      (std::vector<Located>{
          {"variant `A` cannot have both #[korvo(serialize_with)] and #[korvo(skip_serializing)]",
           a},
          {"variant `A` cannot have both #[korvo(serialize_with)] and a field #0 marked with "
           "#[korvo(skip_serializing)]",
           a},
          {"variant `A` cannot have both #[korvo(serialize_with)] and a field #0 marked with "
           "#[korvo(skip_serializing_if)]",
           a},
          {"variant `A` cannot have both #[korvo(serialize_with)] and a field #1 marked with "
           "#[korvo(skip_serializing_if)]",
           a},
          {"variant `B` cannot have both #[korvo(deserialize_with)] and "
           "#[korvo(skip_deserializing)]",
           b},
          {"variant `B` cannot have both #[korvo(deserialize_with)] and a field `x` marked with "
           "#[korvo(skip_deserializing)]",
           b},
          // The member is named as written.
          {"variant `C` cannot have both #[korvo(serialize_with)] and a field `r#z` marked with "
           "#[korvo(skip_serializing)]",
           c},
          {"variant `C` cannot have both #[korvo(deserialize_with)] and a field `r#z` marked with "
           "#[korvo(skip_deserializing)]",
           c},
      }));
}

TEST(Check, FieldNamedLikeTheInternalTag) {
  const char* message = "variant field name `type` conflicts with internal tag";
  // Names are compared without the raw prefix, so r#type meets the tag type. Two conflicting
  // variants in the first row still give one message. Aliases count unless the field skips
  // deserializing, and a variant that skips just serializing still conflicts. Fully skipped
  // fields, untagged variants and the newtype A(Inner) do not take part.
  expect_cases({
      {"#[korvo(tag = \"type\")] enum E { A { r#type: u8 }, B { r#type: u8 } }", {}, {message}},
      {"#[korvo(tag = \"type\")] enum E { A { #[korvo(skip)] r#type: u8 } }", {}},
      {"#[korvo(tag = \"type\")] enum E { A, #[korvo(untagged)] B { r#type: u8 } }", {}},
      {"#[korvo(tag = \"type\")] enum E { A { #[korvo(alias = \"type\")] t: u8 } }", {}, {message}},
      {"#[korvo(tag = \"type\")] enum E { A { #[korvo(alias = \"type\", skip_deserializing)] t: u8 "
       "} "
       "}",
       {}},
      {"#[korvo(tag = \"type\")] enum E { #[korvo(skip_serializing)] A { r#type: u8, "
       "#[korvo(skip_deserializing)] r#t: u8 } }",
       {},
       {message}},
      {"#[korvo(tag = \"type\")] enum E { A(Inner), B { #[korvo(rename(serialize = \"type\"))] x: "
       "u8 "
       "} }",
       {},
       {message}},
      // The deserialize name counts for either derive.
      {"#[korvo(tag = \"type\")] enum E { A { #[korvo(rename(deserialize = \"type\"))] x: u8 } }",
       {},
       {message}},
      {"#[korvo(tag = \"type\")] enum E { A { #[korvo(rename(deserialize = \"type\"))] x: u8 } }",
       {},
       {message},
       Derive::Deserialize},
      // Names are compared after the rename rules.
      {"#[korvo(tag = \"Type\", rename_all_fields = \"PascalCase\")] enum E { A { r#type: u8 } }",
       {},
       {"variant field name `Type` conflicts with internal tag"}},
  });
}

TEST(Check, StructFieldNamedLikeItsTag) {
  const char* message = "field name `type` conflicts with internal tag";
  // Narrower than the enum check: for a struct, an alias equal to the tag is no conflict, nor is a
  // field that skips serializing or is flattened. A field renamed to the tag does conflict.
  expect_cases({
      {"#[korvo(tag = \"type\")] struct S { r#type: u8 }", {}, {message}},
      {"#[korvo(tag = \"type\")] struct S { #[korvo(rename = \"type\")] kind: u8 }", {}, {message}},
      {"#[korvo(tag = \"type\")] struct S { #[korvo(skip_serializing)] r#type: u8 }", {}},
      {"#[korvo(tag = \"type\")] struct S { #[korvo(flatten)] r#type: Inner }", {}},
      {"#[korvo(tag = \"type\")] struct S { #[korvo(alias = \"type\")] t: u8 }", {}},
  });
}

TEST(Check, AdjacentTagsAndFromTryFrom) {
  // An enum is refused when tag and content are the same name, as with t and t; t and c pass. The
  // from and try_from conflict needs no fields, so a unit struct is enough to show it.
  expect_cases({
      {"#[korvo(tag = \"t\", content = \"t\")] enum E { A }",
       {},
       {"enum tags `t` for type and content conflict with each other"}},
      {"#[korvo(tag = \"t\", content = \"c\")] enum E { A }", {}},
      {"#[korvo(from = \"A\", try_from = \"B\")] struct S;",
       {},
       {"#[korvo(from = \"...\")] and #[korvo(try_from = \"...\")] conflict with each other"}},
  });
}

TEST(Check, TransparentMessages) {
  // The wording depends on the derive. A field with a default can still be the one to serialize,
  // but not the one to deserialize, so the same struct passes for one derive and fails for the
  // other.
  const char* none_ser = "#[korvo(transparent)] requires at least one field that is not skipped";
  const char* none_de =
      "#[korvo(transparent)] requires at least one field that is neither skipped nor has a "
      "default";
  // The enum row gives two messages, so the check does not stop at the conversion conflict. In the
  // last row PhantomData does not count as a candidate and the other field is skipped for
  // serializing, which leaves none.
  expect_cases({
      {"#[korvo(transparent)] struct S { #[korvo(default)] a: u8 }", {}},
      {"#[korvo(transparent)] struct S { #[korvo(default)] a: u8 }",
       {},
       {none_de},
       Derive::Deserialize},
      {"#[korvo(transparent)] struct S {}", {}, {none_ser}},
      {"#[korvo(transparent)] struct S();", {}, {none_de}, Derive::Deserialize},
      {"#[korvo(transparent)] struct S { a: u8, b: u8 }",
       {},
       {"#[korvo(transparent)] requires struct to have at most one transparent field"}},
      {"#[korvo(transparent)] struct S;",
       {},
       {"#[korvo(transparent)] is not allowed on a unit struct"}},
      {"#[korvo(transparent, try_from = \"X\")] enum E { A }",
       {},
       {"#[korvo(transparent)] is not allowed with #[korvo(try_from = \"...\")]",
        "#[korvo(transparent)] is not allowed on an enum"}},
      {"#[korvo(transparent)] struct S(std::marker::PhantomData<u8>, #[korvo(skip_serializing)] "
       "u8);",
       {},
       {none_ser}},
  });
}

// Which fields carry the transparent mark after building.
std::vector<bool> marks(const char* item, Derive derive) {
  // The item must be a struct that still builds, because the container and the struct are
  // dereferenced without a test. Messages are ignored here, so items that report an error can be
  // used too.
  auto m = build_model(item, derive);
  std::vector<bool> out;
  for (const auto& field : m->cont->data.as_struct()->fields)
    out.push_back(field.attrs.transparent());
  return out;
}

TEST(Check, TransparentMarksTheOneField) {
  const char* item =
      "#[korvo(transparent)] struct S { a: u8, #[korvo(skip)] b: u8, c: PhantomData<u8> }";
  EXPECT_EQ(marks(item, Derive::Serialize), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(marks(item, Derive::Deserialize), (std::vector<bool>{true, false, false}));
  // A default keeps a field from being the deserialize side's field only.
  const char* defaulted =
      "#[korvo(transparent)] struct S(#[korvo(default)] u8, #[korvo(skip_serializing)] u8);";
  // The two derives pick different fields. Serialize takes field 0, since field 1 is skipped
  // there. Deserialize passes over field 0 for its default and takes field 1, whose skip covers
  // serializing alone.
  EXPECT_EQ(marks(defaulted, Derive::Serialize), (std::vector<bool>{true, false}));
  EXPECT_EQ(marks(defaulted, Derive::Deserialize), (std::vector<bool>{false, true}));
  // With two candidates neither is marked, even though the container is still built.
  EXPECT_EQ(marks("#[korvo(transparent)] struct S { a: u8, b: u8 }", Derive::Serialize),
            (std::vector<bool>{false, false}));

  // The conversions are reported, and the field is still marked.
  const char* conversions = "#[korvo(transparent, from = \"X\", into = \"Y\")] struct S { a: u8 }";
  auto m = build_model(conversions);
  // One message for each conversion, from before into, both located at the whole item.
  EXPECT_EQ(m->messages,
            (std::vector<Located>{
                {"#[korvo(transparent)] is not allowed with #[korvo(from = \"...\")]", conversions},
                {"#[korvo(transparent)] is not allowed with #[korvo(into = \"...\")]", conversions},
            }));
  EXPECT_TRUE(m->cont->data.as_struct()->fields[0].attrs.transparent());
}

TEST(Check, MemberMessage) {
  auto m = build_model("struct S(u8, u8);");
  // Positions count from zero, so the second field is #1, without backticks. A named member is put
  // in backticks and keeps its raw prefix.
  EXPECT_EQ(korvo::internals::check::member_message(m->cont->data.as_struct()->fields[1].member),
            "#1");
  auto n = build_model("struct S { r#type: u8 }");
  EXPECT_EQ(korvo::internals::check::member_message(n->cont->data.as_struct()->fields[0].member),
            "`r#type`");
}

}  // namespace
