// The enum representation and the identifier kind: every combination of keys,
// the messages in recording order and where they point.
#include <gtest/gtest.h>

#include "support/attr_reading.hpp"

namespace korvo::testing {
namespace {

namespace attr = internals::attr;
using Kind = attr::TagType::Kind;

// Each row is parsed by itself and checked for the decided kind, the two kept strings and the
// exact messages. A conflict between keys falls back to `External` with both strings empty,
// whereas a misuse found in the variants leaves the decision standing: the row with two `tag` keys
// and `A(u8, u8)` still ends as `Internal` with tag "t". `A(String)`, `B {}` and `C` are accepted
// under an internal tag, and `A(u8, u8)` is accepted once `content` is given too.
TEST(DecideTag, Combinations) {
  struct Case {
    const char* item;
    Kind kind;
    const char* tag;
    const char* content;
    // Compared as an ordered list, so the sequence is part of the expectation. A conflict is
    // reported once at each key involved, in the order untagged, tag, content, whatever order the
    // item uses: `content, tag, untagged` still yields `untagged` first.
    std::vector<Located> messages;
  };
  // Which of these three texts applies depends on what meets `untagged`: `tag` alone, `content`
  // alone, or both.
  const char* both = "enum cannot be both untagged and internally tagged";
  const char* no_content = "untagged enum cannot have #[korvo(content = \"...\")]";
  const char* no_tag = "untagged enum cannot have #[korvo(tag = \"...\", content = \"...\")]";
  for (const Case& c : std::vector<Case>{
           {"enum E {}", Kind::External, "", "", {}},
           {"#[korvo(untagged)] enum E {}", Kind::Untagged, "", "", {}},
           {"#[korvo(tag = \"t\")] enum E { A(String), B {}, C }", Kind::Internal, "t", "", {}},
           {"#[korvo(tag = \"t\", content = \"c\")] enum E { A(u8, u8) }",
            Kind::Adjacent,
            "t",
            "c",
            {}},
           {"#[korvo(untagged, tag = \"t\")] enum E {}",
            Kind::External,
            "",
            "",
            {{both, "untagged"}, {both, "tag"}}},
           {"#[korvo(content = \"c\")] enum E {}",
            Kind::External,
            "",
            "",
            {{"#[korvo(tag = \"...\", content = \"...\")] must be used together", "content"}}},
           {"#[korvo(content = \"c\")] #[korvo(untagged)] enum E {}",
            Kind::External,
            "",
            "",
            {{no_content, "untagged"}, {no_content, "content"}}},
           {"#[korvo(content = \"c\", tag = \"t\", untagged)] enum E {}",
            Kind::External,
            "",
            "",
            {{no_tag, "untagged"}, {no_tag, "tag"}, {no_tag, "content"}}},
           // The kept (first) occurrence is the one the conflict names.
           {"#[korvo(tag = \"t\")] #[korvo(tag = \"u\")] enum E { A(u8, u8) }",
            Kind::Internal,
            "t",
            "",
            {{"duplicate korvo attribute `tag`", "tag"},
             {"#[korvo(tag = \"...\")] cannot be used with tuple variants", "A(u8, u8)"}}},
           {"#[korvo(tag = \"t\")] struct S { a: u8 }", Kind::Internal, "t", "", {}},
       }) {
    auto read = read_attrs(c.item);
    const auto& tag = read.cont().tag();
    EXPECT_EQ(tag.kind(), c.kind) << c.item;
    EXPECT_EQ(tag.tag(), c.tag) << c.item;
    EXPECT_EQ(tag.content(), c.content) << c.item;
    EXPECT_EQ(read.messages, c.messages) << c.item;
  }
}

// Both `tag` keys have the same text, so comparing covered text could not tell them apart. Start
// positions are compared instead: index 1 is the second `tag`, where the duplicate is reported,
// and index 0 the first, where the conflict points. The letters `tag` inside `untagged` do not
// count as an occurrence.
TEST(DecideTag, ConflictPointsAtTheKeptOccurrence) {
  const char* text = "#[korvo(untagged, tag = \"a\", tag = \"b\")] enum E {}";
  auto src = spanned(text);
  auto read = read_attrs(text);
  // A wrong count stops the test here, since entries 0 and 2 are read below. The duplicate
  // precedes the conflict, which has one entry per key involved.
  ASSERT_EQ(read.raw.size(), 3u);
  EXPECT_EQ(read.raw[0].message, "duplicate korvo attribute `tag`");
  EXPECT_EQ(read.raw[0].start, src.span_of("tag", 1));
  EXPECT_EQ(read.raw[2].message, "enum cannot be both untagged and internally tagged");
  EXPECT_EQ(read.raw[2].start, src.span_of("tag", 0));
}

// Two tuple variants give one message, for `A`. Empty parentheses count as a tuple variant as
// well, although a single field does not, as `A(String)` in the combinations shows. `skip` on a
// variant does not exempt it.
TEST(DecideTag, TupleVariantCheckStopsAtTheFirstAndIgnoresVariantAttributes) {
  expect_messages({
      {"#[korvo(tag = \"type\")] enum E { A(i32, i32), B(i32, i32) }",
       {{"#[korvo(tag = \"...\")] cannot be used with tuple variants", "A(i32, i32)"}}},
      {"#[korvo(tag = \"t\")] enum E { A() }",
       {{"#[korvo(tag = \"...\")] cannot be used with tuple variants", "A()"}}},
      // The whole variant: its attributes and its discriminant included.
      {"#[korvo(tag = \"t\")] enum E { #[korvo(skip)] A(u8, u8) = 1 }",
       {{"#[korvo(tag = \"...\")] cannot be used with tuple variants",
         "#[korvo(skip)] A(u8, u8) = 1"}}},
  });
}

// Setting both keys, or using one outside an enum, gives `No`. With both set, `field_identifier`
// is reported first even when it is written second. For a wrong item the location is its keyword
// rather than the attribute, and a leading `pub` is not part of it.
TEST(DecideIdentifier, Combinations) {
  struct Case {
    const char* item;
    attr::Identifier kind;
    std::vector<Located> messages;
  };
  const char* both =
      "#[korvo(field_identifier)] and #[korvo(variant_identifier)] cannot both be set";
  for (const Case& c : std::vector<Case>{
           {"enum E {}", attr::Identifier::No, {}},
           {"#[korvo(field_identifier)] enum E {}", attr::Identifier::Field, {}},
           {"#[korvo(variant_identifier)] enum E {}", attr::Identifier::Variant, {}},
           {"#[korvo(variant_identifier, field_identifier)] enum E {}",
            attr::Identifier::No,
            {{both, "field_identifier"}, {both, "variant_identifier"}}},
           {"#[korvo(field_identifier)] struct S;",
            attr::Identifier::No,
            {{"#[korvo(field_identifier)] can only be used on an enum", "struct"}}},
           {"#[korvo(variant_identifier)] pub struct S {}",
            attr::Identifier::No,
            {{"#[korvo(variant_identifier)] can only be used on an enum", "struct"}}},
           {"#[korvo(field_identifier)] union U { a: u8 }",
            attr::Identifier::No,
            {{"#[korvo(field_identifier)] can only be used on an enum", "union"}}},
       }) {
    auto read = read_attrs(c.item);
    EXPECT_EQ(read.cont().identifier(), c.kind) << c.item;
    EXPECT_EQ(read.messages, c.messages) << c.item;
  }
}

// `bogus` stands in the second list but is reported first, so both lists are read before anything
// is decided. The tag decision then reports the lone `content`, and the identifier decision comes
// last.
TEST(DecideTagAndIdentifier, FollowTheAttributeListsInThatOrder) {
  expect_messages({
      {"#[korvo(field_identifier, variant_identifier, content = \"c\")]\n"
       "#[korvo(bogus)] enum E {}",
       {{"unknown korvo container attribute `bogus`", "bogus"},
        {"#[korvo(tag = \"...\", content = \"...\")] must be used together", "content"},
        {"#[korvo(field_identifier)] and #[korvo(variant_identifier)] cannot both be set",
         "field_identifier"},
        {"#[korvo(field_identifier)] and #[korvo(variant_identifier)] cannot both be set",
         "variant_identifier"}}},
  });
}

}  // namespace
}  // namespace korvo::testing
