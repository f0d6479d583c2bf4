/*
 * Tests the container model built from the source text of a Rust item: styles and members, names
 * after renaming, and the messages recorded on the way. build_model parses the text and returns an
 * object holding the source, the item, the messages and an optional container. The container
 * points into that item, so the tests hold on to the returned object while they read the
 * container. Tests interested just in messages call model_messages and compare text, location and
 * order at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/internals/ast.hpp"
#include "support/built_model.hpp"

namespace {

using korvo::internals::ast::Container;
using korvo::internals::ast::Data;
using korvo::internals::ast::Field;
using korvo::internals::ast::Style;
using korvo::testing::build_model;
using korvo::testing::Located;
using korvo::testing::model_messages;

// named() gives null for a positional member, and then index() must hold a value. The second field
// of a tuple struct reads "#1", while a raw name keeps its prefix, as in "r#type".
std::string member_text(const Field& field) {
  if (const auto* ident = field.member.named()) return ident->text.str();
  return "#" + std::to_string(*field.member.index());
}

TEST(ContainerModel, StructStylesAndMembers) {
  struct Case {
    const char* item;
    Style style;
    std::vector<std::string> members;
  };
  // The style follows the brackets and the field count: one unnamed field is Newtype, but none or
  // two are Tuple. Empty braces give Struct and not Unit.
  for (const Case& c : std::vector<Case>{
           {"struct S;", Style::Unit, {}},
           {"struct S {}", Style::Struct, {}},
           {"struct S();", Style::Tuple, {}},
           {"struct S(i32);", Style::Newtype, {"#0"}},
           {"struct S(i32, bool);", Style::Tuple, {"#0", "#1"}},
           {"struct S { a: i32, r#type: u8 }", Style::Struct, {"a", "r#type"}},
       }) {
    auto m = build_model(c.item);
    // Building can leave the container empty, so this must stop the test before the container is
    // dereferenced below.
    ASSERT_TRUE(m->cont.has_value()) << c.item;
    EXPECT_TRUE(m->messages.empty()) << c.item;
    const Data::Struct* s = m->cont->data.as_struct();
    ASSERT_NE(s, nullptr) << c.item;
    EXPECT_EQ(s->style, c.style) << c.item;
    std::vector<std::string> members;
    for (const Field& f : s->fields) members.push_back(member_text(f));
    EXPECT_EQ(members, c.members) << c.item;
  }
}

TEST(ContainerModel, BorrowsTheItemAndCopiesNames) {
  auto m = build_model("struct S<T>(#[korvo(skip)] T, bool);");
  const Container& cont = *m->cont;
  EXPECT_EQ(cont.ident.text, "S");
  EXPECT_EQ(cont.ident.span, m->source.span_of("S"));
  // Comparing addresses, not contents, proves that the container refers to the item itself. Both
  // live in m, which has to outlive any use of cont.
  EXPECT_EQ(&cont.syntax, m->item.get());
  EXPECT_EQ(&cont.generics, &m->item->generics);
  const auto& fields = cont.data.as_struct()->fields;
  ASSERT_EQ(fields.size(), 2u);
  // Unnamed members are positions at the call site; types and syntax are the item's own.
  EXPECT_EQ(fields[1].member.span.index, 0u);
  EXPECT_EQ(&fields[1].ty, &m->item->body.fields.fields[1].ty);
  EXPECT_EQ(&fields[0].syntax, &m->item->body.fields.fields[0]);
  // A plain skip covers the serializing side as well.
  EXPECT_TRUE(fields[0].attrs.skip_serializing());
}

TEST(ContainerModel, VariantStylesAndAllFields) {
  auto m = build_model("enum E { A(i32), B, C { x: i32, y: i32 }, D(), E(u8, u8) }");
  const Data& data = m->cont->data;
  ASSERT_TRUE(data.is_enum());
  std::vector<Style> styles;
  for (const auto& v : data.as_enum()->variants) styles.push_back(v.style);
  EXPECT_EQ(styles, (std::vector<Style>{Style::Newtype, Style::Unit, Style::Struct, Style::Tuple,
                                        Style::Tuple}));
  std::vector<std::string> all;
  // Fields come flattened in variant order: A gives #0, B gives nothing, C gives x and y, D gives
  // nothing, and E gives #0 and #1.
  for (const Field* f : data.all_fields()) all.push_back(member_text(*f));
  EXPECT_EQ(all, (std::vector<std::string>{"#0", "x", "y", "#0", "#1"}));
  EXPECT_FALSE(data.has_getter());
  // The temporary model lives until the end of this full expression, so the container is still
  // valid when all_fields() is read.
  EXPECT_TRUE(build_model("struct S;")->cont->data.all_fields().empty());
}

TEST(ContainerModel, HasGetterLooksAtEveryField) {
  // The getter sits on the second field, so a search that stopped after the first would miss it.
  // The remote attribute is needed to keep the message list empty.
  auto m = build_model(
      "#[korvo(remote = \"Other\")] struct S { a: u8, #[korvo(getter = \"Other::b\")] b: u8 }");
  EXPECT_TRUE(m->messages.empty());
  EXPECT_TRUE(m->cont->data.has_getter());
}

TEST(ContainerModel, UntaggedVariantsMustComeLast) {
  const char* message =
      "all variants with the #[korvo(untagged)] attribute must be placed at the end of the enum";
  // A is reported because the plain variant B follows it, while C has no plain variant after it.
  // The message is located at the variant's name, without its attributes.
  EXPECT_EQ(model_messages("enum E { #[korvo(untagged)] A, B, #[korvo(untagged)] C(u8) }"),
            (std::vector<Located>{{message, "A"}}));
  // Both A and B stand before the last plain variant D, so both are reported, in source order.
  EXPECT_EQ(model_messages("enum E { #[korvo(untagged)] A, #[korvo(untagged)] B, C, D }"),
            (std::vector<Located>{{message, "A"}, {message, "B"}}));
  EXPECT_TRUE(model_messages("enum E { #[korvo(untagged)] A, #[korvo(untagged)] B }").empty());
  EXPECT_TRUE(model_messages("enum E {}").empty());
  EXPECT_TRUE(model_messages("enum E { A, #[korvo(untagged)] B }").empty());
}

TEST(ContainerModel, UnionEndsBuildingAfterTheContainerAttributes) {
  const char* item = "#[korvo(deny_unknown_fields, bogus)] union U { a: u8 }";
  auto m = build_model(item);
  // The unknown attribute is still reported, because container attributes are read before the
  // union is refused. After that there is no container to read, so code using m->cont must test it
  // first.
  EXPECT_FALSE(m->cont.has_value());
  EXPECT_EQ(m->messages, (std::vector<Located>{
                             {"unknown korvo container attribute `bogus`", "bogus"},
                             {"Korvo does not support derive for unions", item},
                         }));
}

TEST(ContainerModel, RecordingOrder) {
  // Container lists, the representation decision, then each variant's own
  // attributes before its fields', then the untagged order, then the checks.
  const char* item =
      "#[korvo(bogus)] #[korvo(untagged, tag = \"t\")]\n"
      "enum E {\n"
      "  #[korvo(untagged, frob)] A(#[korvo(flatten, zap)] u8),\n"
      "  B { #[korvo(nope)] x: u8 },\n"
      "}";
  // The flatten message comes last although its attribute is read before nope, because it belongs
  // to the checks that run on the finished model. A is out of place since the plain variant B
  // follows it.
  EXPECT_EQ(
      model_messages(item),
      (std::vector<Located>{
          {"unknown korvo container attribute `bogus`", "bogus"},
          {"enum cannot be both untagged and internally tagged", "untagged"},
          {"enum cannot be both untagged and internally tagged", "tag"},
          {"unknown korvo variant attribute `frob`", "frob"},
          {"unknown korvo field attribute `zap`", "zap"},
          {"unknown korvo field attribute `nope`", "nope"},
          {"all variants with the #[korvo(untagged)] attribute must be placed at the end of "
           "the enum",
           "A"},
          {"#[korvo(flatten)] cannot be used on newtype structs", "#[korvo(flatten, zap)] u8"},
      }));
}

// Flattens a name to the serialize name, the deserialize name, then the accepted names with a "+"
// in front, so that one comparison covers everything.
std::vector<std::string> names(const korvo::internals::name::MultiName& name) {
  std::vector<std::string> out{name.serialize_name().value, name.deserialize_name().value};
  for (const auto& alias : name.deserialize_aliases()) out.push_back("+" + alias.value);
  return out;
}

// The accepted names are collected for deserializing only.
TEST(ContainerModel, RenameRulesOfEnumsAndStructs) {
  auto m = build_model(
      "#[korvo(rename_all = \"UPPERCASE\", rename_all_fields = \"camelCase\")]\n"
      "enum E {\n"
      "  VarOne { field_one: u8, #[korvo(rename = \"kept\")] field_two: u8 },\n"
      "  #[korvo(rename_all(serialize = \"kebab-case\"))] VarTwo { field_three: u8 },\n"
      "  #[korvo(alias = \"v3\")] VarThree(u8),\n"
      "}",
      korvo::internals::Derive::Deserialize);
  EXPECT_TRUE(m->messages.empty());
  const auto& variants = m->cont->data.as_enum()->variants;
  // UPPERCASE joins the words without a separator, so VarOne becomes VARONE. The fields of this
  // variant follow rename_all_fields instead, which turns field_one into fieldOne.
  EXPECT_EQ(names(variants[0].attrs.name()),
            (std::vector<std::string>{"VARONE", "VARONE", "+VARONE"}));
  EXPECT_EQ(names(variants[0].fields[0].attrs.name()),
            (std::vector<std::string>{"fieldOne", "fieldOne", "+fieldOne"}));
  EXPECT_EQ(names(variants[0].fields[1].attrs.name()),
            (std::vector<std::string>{"kept", "kept", "+kept"}));
  // The variant's own rule wins on the side it sets.
  EXPECT_EQ(names(variants[1].fields[0].attrs.name()),
            (std::vector<std::string>{"field-three", "fieldThree", "+fieldThree"}));
  // An alias adds to the accepted names and is not renamed itself: v3 stays lower case beside
  // VARTHREE.
  EXPECT_EQ(names(variants[2].attrs.name()),
            (std::vector<std::string>{"VARTHREE", "VARTHREE", "+VARTHREE", "+v3"}));
  // Positions are never renamed.
  EXPECT_EQ(names(variants[2].fields[0].attrs.name()), (std::vector<std::string>{"0", "0", "+0"}));

  auto s = build_model("#[korvo(rename_all = \"SCREAMING-KEBAB-CASE\")] struct S { user_id: u8 }",
                       korvo::internals::Derive::Deserialize);
  EXPECT_EQ(names(s->cont->data.as_struct()->fields[0].attrs.name()),
            (std::vector<std::string>{"USER-ID", "USER-ID", "+USER-ID"}));
  // The container's own name is not renamed by its rules.
  EXPECT_EQ(names(s->cont->attrs.name()), (std::vector<std::string>{"S", "S"}));
}

TEST(ContainerModel, RenameAllFieldsDoesNothingOnAStruct) {
  auto m = build_model("#[korvo(rename_all_fields = \"camelCase\")] struct S { user_id: u8 }",
                       korvo::internals::Derive::Deserialize);
  // The misplaced attribute is reported, yet the container is still built, which the next check
  // relies on.
  EXPECT_EQ(m->messages,
            (std::vector<Located>{{"#[korvo(rename_all_fields)] can only be used on enums",
                                   "rename_all_fields = \"camelCase\""}}));
  EXPECT_EQ(names(m->cont->data.as_struct()->fields[0].attrs.name()),
            (std::vector<std::string>{"user_id", "user_id", "+user_id"}));
}

TEST(ContainerModel, SelfIsReplacedBeforeBuilding) {
  // Self stands for the type with its parameters, so the field's type must read List<T> and not a
  // bare List.
  auto m = build_model("struct List<T> { next: Option<Box<Self>> }");
  EXPECT_TRUE(korvo::testing::same_tokens(
      korvo::platform::to_tokens(m->cont->data.as_struct()->fields[0].ty),
      "Option<Box<List<T> >>"));
}

}  // namespace
