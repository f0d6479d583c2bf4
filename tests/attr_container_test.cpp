// Container attributes: every key, its conditions on the kind of item, and the
// node each message underlines.
#include <gtest/gtest.h>

#include "platform/printer.hpp"
#include "support/attr_reading.hpp"

namespace korvo::testing {
namespace {

namespace attr = internals::attr;
using V = std::vector<Located>;

// A row pairs the source of one item with the complete, ordered list of messages that reading it
// must give. A message is written as its text and then the source text it underlines, so an empty
// list asserts that the item is accepted. The kind-of-item rows come in accepted and rejected
// pairs: `default` passes on `struct S {}` and `struct S();`, which have an empty field list, but
// fails on `struct S;`, which has none.
TEST(ContainerMessages, EachKeyRecordsItsMessageAtItsNode) {
  // Some rows fix an order of checks. `rename_all_fields = "bogus"` on a struct gives just the
  // kind message, so the kind is tested before the rule name is looked up. `transparent = true` is
  // read as a complete bare key, and the list then stops at `=` because a comma was due. A
  // repeated `rename = "b"` gives two equal messages because the single form sets the serialize
  // and the deserialize name, and both were already set by "a".
  expect_messages({
      {"#[korvo()] struct S;", {}},
      {"#[korvo] struct S;",
       {{"expected attribute arguments in parentheses: #[korvo(...)]", "korvo"}}},
      {"#[korvo(non_exhaustive)] struct S;",
       {{"unknown korvo container attribute `non_exhaustive`", "non_exhaustive"}}},
      // The unknown key ends its list; a later list is still read.
      {"#[korvo(renmae = \"x\", tag = 1)] #[korvo(tag = 2)] enum E {}",
       {{"unknown korvo container attribute `renmae`", "renmae"},
        {"expected korvo tag attribute to be a string: `tag = \"...\"`", "2"}}},
      {"#[korvo(a::b)] struct S;", {{"unknown korvo container attribute `a::b`", "a::b"}}},
      {"#[korvo(rename_all = \"bogus\")] struct S;",
       {{"unknown rename rule `rename_all = \"bogus\"`, expected one of "
         "\"lowercase\", \"UPPERCASE\", \"PascalCase\", \"camelCase\", "
         "\"snake_case\", \"SCREAMING_SNAKE_CASE\", \"kebab-case\", "
         "\"SCREAMING-KEBAB-CASE\"",
         "\"bogus\""}}},
      {"#[korvo(rename_all_fields = \"camelCase\")] struct S;",
       {{"#[korvo(rename_all_fields)] can only be used on enums",
         "rename_all_fields = \"camelCase\""}}},
      {"#[korvo(rename_all_fields = \"bogus\")] struct S { a: u8 }",
       {{"#[korvo(rename_all_fields)] can only be used on enums",
         "rename_all_fields = \"bogus\""}}},
      {"#[korvo(default)] struct S;",
       {{"#[korvo(default)] can only be used on structs that have fields", "<call-site>"}}},
      {"#[korvo(default)] struct S {}", {}},
      {"#[korvo(default)] struct S();", {}},
      {"#[korvo(default)] enum E {}",
       {{"#[korvo(default)] can only be used on structs", "default"}}},
      {"#[korvo(default = \"f\")] struct S;",
       {{"#[korvo(default = \"...\")] can only be used on structs that have fields",
         "default = \"f\""}}},
      {"#[korvo(default = \"f\")] union U { a: u8 }",
       {{"#[korvo(default = \"...\")] can only be used on structs", "default = \"f\""}}},
      // No path, no kind check.
      {"#[korvo(default = 1)] enum E {}",
       {{"expected korvo default attribute to be a string: `default = \"...\"`", "1"}}},
      {"#[korvo(untagged)] struct S {}",
       {{"#[korvo(untagged)] can only be used on enums", "untagged"}}},
      {"#[korvo(tag = \"t\")] struct S { a: String }", {}},
      {"#[korvo(tag = \"t\")] struct S(String);",
       {{"#[korvo(tag = \"...\")] can only be used on enums and structs with named "
         "fields",
         "tag = \"t\""}}},
      {"#[korvo(content = \"c\")] struct S { a: u8 }",
       {{"#[korvo(content = \"...\")] can only be used on enums", "content = \"c\""}}},
      {"#[korvo(transparent = true)] struct S { a: u8 }", {{"expected `,`", "="}}},
      {"#[korvo(from = \"Vec<\")] struct S;",
       {{"failed to parse type: from = \"Vec<\"", "\"Vec<\""}}},
      {"#[korvo(remote = \"not a path\")] struct S;",
       {{"failed to parse path: \"not a path\"", "\"not a path\""}}},
      // Repeats: first value wins, reported at the repeated key, per side.
      {"#[korvo(rename = \"a\", rename = \"b\")] struct S;",
       {{"duplicate korvo attribute `rename`", "rename"},
        {"duplicate korvo attribute `rename`", "rename"}}},
      {"#[korvo(rename(serialize = \"a\"), rename(deserialize = \"b\"))] struct S;", {}},
      {"#[korvo(transparent)] #[korvo(transparent)] struct S { a: u8 }",
       {{"duplicate korvo attribute `transparent`", "transparent"}}},
      {"#[korvo(bound = \"T: A\", bound(deserialize = \"T: B\"))] struct S;",
       {{"duplicate korvo attribute `bound`", "bound"}}},
      {"#[korvo(rename_all = \"lowercase\", rename_all = \"UPPERCASE\")] struct S;",
       {{"duplicate korvo attribute `rename_all`", "rename_all"},
        {"duplicate korvo attribute `rename_all`", "rename_all"}}},
  });
}

// The table above compares the underlined text, which is `expecting` for either key, so it could
// not tell the two apart. This test compares raw spans instead.
TEST(ContainerMessages, RepeatedKeyIsUnderlinedAtTheRepeat) {
  // The two `expecting` keys are distinct tokens: the message must name the second.
  const char* text = "#[korvo(expecting = \"a\")]\n#[korvo(expecting = \"b\")] struct S;";
  auto read = read_attrs(text);
  ASSERT_EQ(read.raw.size(), 1u);
  // Occurrences count from zero, so index 1 is the `expecting` in the second attribute.
  EXPECT_EQ(read.raw[0].start, spanned(text).span_of("expecting", 1));
  // The key is a single token, so the message starts and ends at the same span.
  EXPECT_EQ(read.raw[0].end, read.raw[0].start);
  // The repeat is reported but not stored: the value from the first attribute stays.
  EXPECT_EQ(*read.cont().expecting(), "a");
}

// The two sides of a pair are looked up independently. A bad serialize rule does not hide a bad
// deserialize rule, and the messages come in the order serialize, deserialize.
TEST(ContainerMessages, RenameAllPairReportsEachBadLiteral) {
  auto m = attr_messages(
      "#[korvo(rename_all(serialize = \"bogus\", deserialize = \"worse\"))] struct S;");
  // The size must be asserted first, since the lines below index both elements.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].covers, "\"bogus\"");
  EXPECT_EQ(m[1].covers, "\"worse\"");
}

// Fixes what later code sees for an item without attributes. The optional values are null
// pointers, the names come from the identifier with its raw prefix removed (`r#type` gives
// "type"), and the tag representation is external.
TEST(ContainerValues, DefaultsWhenNothingIsGiven) {
  auto read = read_attrs("pub struct r#type<T> { a: T }");
  const auto& c = read.cont();
  EXPECT_TRUE(read.messages.empty());
  EXPECT_EQ(c.name().serialize_name().value, "type");
  EXPECT_EQ(c.name().deserialize_name().value, "type");
  // The name alone cannot show whether it was chosen by the user, because the source name fills it
  // in. This flag carries that difference.
  EXPECT_FALSE(c.name().serialize_renamed());
  EXPECT_TRUE(c.default_().is_none());
  EXPECT_TRUE(c.tag().is_external());
  EXPECT_EQ(c.identifier(), attr::Identifier::No);
  EXPECT_EQ(c.ser_bound(), nullptr);
  EXPECT_EQ(c.type_from(), nullptr);
  EXPECT_EQ(c.remote(), nullptr);
  EXPECT_EQ(c.custom_korvo_path(), nullptr);
  EXPECT_EQ(c.expecting(), nullptr);
  EXPECT_FALSE(c.transparent() || c.deny_unknown_fields() || c.is_packed() || c.non_exhaustive());
  // Without a `crate` key the custom path above is null, while this accessor still gives a usable
  // path, `_korvo`. Callers that print paths can rely on it without a null check.
  EXPECT_TRUE(same_tokens(platform::to_tokens(c.korvo_path()), "_korvo"));
}

// The keys are spread over several `korvo` attributes, so the test also shows that separate lists
// add up in one container. The item is an enum because `content` and `rename_all_fields` are
// rejected on other kinds. Mixing `transparent` with `tag` gives no message here: this stage
// checks keys one by one and does not compare them with each other.
TEST(ContainerValues, EveryKeyReachesItsAccessor) {
  const char* text =
      "#[korvo(rename(serialize = \"Ser\", deserialize = \"De\"), rename_all = \"camelCase\")]\n"
      "#[korvo(rename_all_fields(deserialize = \"kebab-case\"), transparent, "
      "deny_unknown_fields)]\n"
      "#[korvo(bound(serialize = \"T: A,\"), from = \"Vec<T>\", try_from = \"u8\", into = "
      "\"Box<str>\")]\n"
      "#[korvo(remote = \"Self\", crate = \"::my::korvo\", expecting = \"a \\\"thing\\\"\")]\n"
      "#[korvo(tag = \"t\", content = \"c\", variant_identifier)]\n"
      "#[non_exhaustive] #[repr(C, packed(2))] enum r#E { A }";
  auto read = read_attrs(text);
  // Comparing with an empty list, rather than calling `empty()`, lets a failure print the
  // unexpected messages.
  EXPECT_EQ(read.messages, V{});
  const auto& c = read.cont();
  EXPECT_EQ(c.name().serialize_name().value, "Ser");
  EXPECT_EQ(c.name().deserialize_name().value, "De");
  // The single form `rename_all = "camelCase"` sets both sides.
  EXPECT_EQ(c.rename_all_rules().serialize, internals::case_::RenameRule::CamelCase);
  EXPECT_EQ(c.rename_all_rules().deserialize, internals::case_::RenameRule::CamelCase);
  // The pair form names just `deserialize`, so the serialize side keeps the value None and the
  // other side becomes kebab-case.
  EXPECT_EQ(c.rename_all_fields_rules().serialize, internals::case_::RenameRule::None);
  EXPECT_EQ(c.rename_all_fields_rules().deserialize, internals::case_::RenameRule::KebabCase);
  EXPECT_TRUE(c.transparent() && c.deny_unknown_fields() && c.is_packed() && c.non_exhaustive());
  ASSERT_NE(c.ser_bound(), nullptr);
  // The trailing comma in "T: A," closes the first predicate and does not add an empty second one.
  EXPECT_EQ(c.ser_bound()->size(), 1u);
  // A side that is not named stays null, which is different from a side that was given an empty
  // list of predicates.
  EXPECT_EQ(c.de_bound(), nullptr);
  EXPECT_TRUE(same_tokens(platform::to_tokens(*c.type_from()), "Vec<T>"));
  EXPECT_TRUE(same_tokens(platform::to_tokens(*c.type_try_from()), "u8"));
  EXPECT_TRUE(same_tokens(platform::to_tokens(*c.type_into()), "Box<str>"));
  // `Self` becomes the item's identifier as written.
  EXPECT_TRUE(same_tokens(platform::to_tokens(*c.remote()), "r#E"));
  EXPECT_TRUE(same_tokens(platform::to_tokens(c.korvo_path()), "::my::korvo"));
  EXPECT_EQ(*c.expecting(), "a \"thing\"");
  // `tag` together with `content` selects the adjacent form. The assertion stops the test before
  // the two strings are read from a tag of another form.
  ASSERT_TRUE(c.tag().is_adjacent());
  EXPECT_EQ(c.tag().tag(), "t");
  EXPECT_EQ(c.tag().content(), "c");
  // `variant_identifier` is a bare key, yet it ends up as an enum value, not as a flag of its own.
  EXPECT_EQ(c.identifier(), attr::Identifier::Variant);
}

// A path parsed out of a string has no source positions of its own. Its tokens take the span of
// the whole literal, so that later errors about the path point at the string the user wrote.
TEST(ContainerValues, ValuesParsedFromStringsCarryTheLiteralSpan) {
  const char* text = "#[korvo(crate = \"my::korvo\")] struct S;";
  auto src = spanned(text);
  auto read = read_attrs(text);
  // The quotes belong to the searched text because the span is that of the literal token, not of
  // its contents.
  auto lit = src.span_of("\"my::korvo\"");
  // The `::` between the segments must carry the literal's span as well as the identifiers.
  for (const auto& tok : platform::to_tokens(*read.cont().custom_korvo_path())) {
    EXPECT_EQ(tok.span, lit);
  }
}

// A bare `default` and `default = "make"` are different kinds: the first answers `is_default()`,
// the second gives a non-null `path()`. The second item is a tuple struct, which shows that named
// fields are not required.
TEST(ContainerValues, DefaultKinds) {
  EXPECT_TRUE(read_attrs("#[korvo(default)] struct S { a: u8 }").cont().default_().is_default());
  auto with_path = read_attrs("#[korvo(default = \"make\")] struct S(u8);");
  ASSERT_NE(with_path.cont().default_().path(), nullptr);
  EXPECT_TRUE(same_tokens(platform::to_tokens(*with_path.cont().default_().path()), "make"));
}

// Plain Rust attributes are read too, next to the `korvo` ones. `non_exhaustive` counts without
// arguments, and `packed` counts at any position in a `repr` list and in a later `repr` attribute.
// Forms that do not match, such as `non_exhaustive(x)` or a bare `repr`, are passed over without a
// message.
TEST(ContainerValues, OnlyBareNonExhaustiveAndTopLevelPackedCount) {
  struct Case {
    const char* item;
    bool non_exhaustive;
    bool packed;
  };
  for (const Case& c : {
           Case{"#[non_exhaustive] struct S;", true, false},
           Case{"#[non_exhaustive(x)] #[repr(align(8))] struct S;", false, false},
           Case{"#[repr(packed)] struct S;", false, true},
           Case{"#[repr(C)] #[repr(transparent, packed)] struct S;", false, true},
           Case{"#[repr] struct S;", false, false},
       }) {
    // The item text is streamed into the checks below, so a failure names its row.
    auto read = read_attrs(c.item);
    EXPECT_EQ(read.cont().non_exhaustive(), c.non_exhaustive) << c.item;
    EXPECT_EQ(read.cont().is_packed(), c.packed) << c.item;
    EXPECT_TRUE(read.messages.empty()) << c.item;
  }
}

// A rejected value must leave the container in a defined state. A repeat leaves the first value in
// place, and an unknown rule leaves both sides at None.
TEST(ContainerValues, RejectedRepeatsKeepTheFirstValue) {
  auto read = read_attrs("#[korvo(rename = \"a\")] #[korvo(rename = \"b\")] struct S;");
  EXPECT_EQ(read.cont().name().serialize_name().value, "a");
  EXPECT_EQ(read.cont().name().deserialize_name().value, "a");
  // `auto` makes a copy of the rules, which is needed because the temporary reading they come from
  // ends with this statement.
  auto rules = read_attrs("#[korvo(rename_all = \"bogus\")] struct S;").cont().rename_all_rules();
  EXPECT_EQ(rules.serialize, internals::case_::RenameRule::None);
  EXPECT_EQ(rules.deserialize, internals::case_::RenameRule::None);
}

}  // namespace
}  // namespace korvo::testing
