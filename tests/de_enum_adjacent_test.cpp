// Adjacently tagged enums: the seed that reads an identified variant's
// content, and the visitor that reads the tag and the content from a map in
// either order or from a sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "de_enum_expect.hpp"
#include "src/de/enums.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using enum_expect::contains_tokens;
using enum_expect::Enum;
using korvo::testing::same_tokens;
using platform::TokenList;
namespace x = expect;

// Generates the body from the parsed enum and turns the resulting fragment into statements. The
// item must carry both `tag` and `content`, because both names are taken from its attributes.
TokenList body_of(const Enum& e) {
  const auto& tag = e.attrs().tag();
  return fragment::Stmts(deserialize_adjacently_tagged_enum(e.params(), e.variants(), e.attrs(),
                                                            tag.tag(), tag.content()));
}

// Counts identifiers at every depth by descending into groups. The comparison is on whole
// identifiers, so `TagOrContentFieldVisitor` does not count as `TagOrContentField`, and names
// inside string literals are not seen.
size_t count_tokens(const TokenList& list, std::string_view text) {
  size_t n = 0;
  for (const auto& node : list) {
    if (node.is_ident(text)) ++n;
    if (node.is_group()) n += count_tokens(node.children, text);
  }
  return n;
}

// The arm for a unit variant. Its content is still read and has to pass the unit visitor before
// `E::A` is returned. The text is written for an enum `E` whose first variant is `A`, and it ends
// in a comma so that arms can be joined.
const char* const k_unit_a =
    "__Field::__field0 => match _korvo::Deserializer::deserialize_any(__deserializer, "
    "_korvo::__private::de::UntaggedUnitVisitor::new(\"E\", \"A\")) { _korvo::__private::Ok(()) "
    "=> _korvo::__private::Ok(E::A), _korvo::__private::Err(__err) => "
    "_korvo::__private::Err(__err), }, ";
const char* const k_newtype_b =
    "__Field::__field1 => _korvo::__private::Result::map(<u8 as "
    "_korvo::Deserialize>::deserialize(__deserializer), E::B), ";

// One read of a relevant key, ending in `?` so that it can stand directly after `match`. The names
// `t` and `c` have to agree with the attributes of the item under test.
const char* const k_key =
    "_korvo::de::MapAccess::next_key_seed(&mut __map, "
    "_korvo::__private::de::TagOrContentFieldVisitor { tag: \"t\", content: "
    "\"c\", })?";

// The last key read, once tag and content are both known. A second tag or content is reported as a
// duplicate, and only the end of the map gives the result. The surrounding text must already have
// bound `__ret`.
std::string remaining_keys() {
  return std::string("match ") + k_key +
         " { _korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { "
         "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(\"t\")) } "
         "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { "
         "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(\"c\")) } "
         "_korvo::__private::None => _korvo::__private::Ok(__ret), }";
}

// Reads the tag's value as a `__Field`. It is used on both paths through the map, whether the tag
// comes before or after the content.
const char* const k_variant_from_map =
    "_korvo::de::MapAccess::next_value_seed(&mut __map, "
    "_korvo::__private::de::AdjacentlyTaggedEnumVariantSeed::<__Field> { enum_name: \"E\", "
    "variants: VARIANTS, fields_enum: _korvo::__private::PhantomData })?";

// The whole body under deny_unknown_fields, where every relevant key is read
// by the bare key seed.
TEST(DeEnumAdjacentTest, BodyUnderDenyUnknownFields) {
  Enum e(
      "#[korvo(tag = \"t\", content = \"c\", deny_unknown_fields, rename = \"R\")] enum E { A, "
      "B(u8) }");
  // The same arms are expected twice: in `__Seed`, which reads content directly from the input,
  // and in visit_map, which reads content buffered before the tag was known.
  const std::string arms = std::string(k_unit_a) + k_newtype_b;
  // With the tag first, the content goes straight through `__Seed`. With the content first, its
  // type is still unknown, so it is stored as `Content` and replayed through ContentDeserializer
  // once the tag arrives. If the map ends after the tag, `A` is complete, while `B` depends on
  // what `missing_field("c")` makes of `u8`. A map that ends without a tag is an error on either
  // path.
  const std::string visit_map =
      std::string(
          "fn visit_map<__A>(self, mut __map: __A) -> _korvo::__private::Result<Self::Value, "
          "__A::Error> where __A: _korvo::de::MapAccess<'de>, { match ") +
      k_key +
      " { _korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { let "
      "__field = " +
      k_variant_from_map + "; match " + k_key +
      " { _korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(\"t\")) } "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { let __ret "
      "= _korvo::de::MapAccess::next_value_seed(&mut __map, __Seed { field: __field, marker: "
      "_korvo::__private::PhantomData, lifetime: _korvo::__private::PhantomData, })?; " +
      remaining_keys() +
      " } _korvo::__private::None => match __field { __Field::__field0 => "
      "_korvo::__private::Ok(E::A), __Field::__field1 => "
      "_korvo::__private::de::missing_field(\"c\").map(E::B), } } } "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { let "
      "__content = _korvo::de::MapAccess::next_value::<_korvo::__private::de::Content>(&mut "
      "__map)?; match " +
      k_key +
      " { _korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { let "
      "__deserializer = _korvo::__private::de::ContentDeserializer::<__A::Error>::new(__content); "
      "let __ret = match " +
      k_variant_from_map + " { " + arms + " }?; " + remaining_keys() +
      " } _korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(\"c\")) } "
      "_korvo::__private::None => { _korvo::__private::Err(<__A::Error as "
      "_korvo::de::Error>::missing_field(\"t\")) } } } _korvo::__private::None => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(\"t\")) } } } ";
  // In a sequence the order is fixed, tag then content, and the index in invalid_length tells
  // which is absent: 0 for the tag, 1 for the content. Even the unit variant `A` needs a second
  // element here, although a map may leave its content out.
  const std::string visit_seq =
      "fn visit_seq<__A>(self, mut __seq: __A) -> _korvo::__private::Result<Self::Value, "
      "__A::Error> where __A: _korvo::de::SeqAccess<'de>, { match "
      "_korvo::de::SeqAccess::next_element(&mut __seq)? { _korvo::__private::Some(__field) => { "
      "match _korvo::de::SeqAccess::next_element_seed(&mut __seq, __Seed { field: __field, "
      "marker: _korvo::__private::PhantomData, lifetime: _korvo::__private::PhantomData, },)? { "
      "_korvo::__private::Some(__ret) => _korvo::__private::Ok(__ret), _korvo::__private::None => "
      "{ _korvo::__private::Err(_korvo::de::Error::invalid_length(1, &self)) } } } "
      "_korvo::__private::None => { _korvo::__private::Err(_korvo::de::Error::invalid_length(0, "
      "&self)) } } }";
  // FIELDS holds the names of the tag and the content, not those of any variant's fields, since
  // these two are the keys of the struct requested from the data format.
  const std::string expected =
      enum_expect::variants_const("\"A\", \"B\"") +
      "#[doc(hidden)] struct __Seed<'de> { field: __Field, marker: "
      "_korvo::__private::PhantomData<E>, lifetime: _korvo::__private::PhantomData<&'de ()>, } "
      "#[automatically_derived] impl<'de> _korvo::de::DeserializeSeed<'de> for __Seed<'de> { type "
      "Value = E; fn deserialize<__D>(self, __deserializer: __D) -> "
      "_korvo::__private::Result<Self::Value, __D::Error> where __D: _korvo::Deserializer<'de>, { "
      "match self.field { " +
      arms + "} } } " +
      x::skeleton("E", x::expecting("adjacently tagged enum E") + visit_map + visit_seq) +
      "#[doc(hidden)] const FIELDS: &'static [&'static str] = &[\"t\", \"c\"]; "
      "_korvo::Deserializer::deserialize_struct(__deserializer, \"R\", FIELDS, " +
      x::visitor("E") + ",)";
  EXPECT_TRUE(same_tokens(enum_expect::after_identifier(body_of(e)), expected));
}

// Without deny_unknown_fields other keys are skipped with their values at
// each of the five places a relevant key is read.
TEST(DeEnumAdjacentTest, UnknownKeysAreSkippedWithoutDeny) {
  Enum e("#[korvo(tag = \"t\", content = \"c\")] enum E { A, B(u8) }");
  TokenList body = body_of(e);
  // The loop leaves `__rk` at `None` when the map ends. An unknown key has its value read and
  // dropped before the next key is asked for, because a map hands out keys and values in turn. A
  // tag or content key is stored and breaks the loop, so its value is still unread for the code
  // that follows.
  const std::string skip =
      "{ let mut __rk: _korvo::__private::Option<_korvo::__private::de::TagOrContentField> = "
      "_korvo::__private::None; while let _korvo::__private::Some(__k) = "
      "_korvo::de::MapAccess::next_key_seed(&mut __map, "
      "_korvo::__private::de::TagContentOtherFieldVisitor { tag: \"t\", content: \"c\", })? { "
      "match __k { _korvo::__private::de::TagContentOtherField::Other => { let _ = "
      "_korvo::de::MapAccess::next_value::<_korvo::de::IgnoredAny>(&mut __map)?; continue; }, "
      "_korvo::__private::de::TagContentOtherField::Tag => { __rk = "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag); break; } "
      "_korvo::__private::de::TagContentOtherField::Content => { __rk = "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content); break; } } } "
      "__rk }";
  EXPECT_TRUE(contains_tokens(body, "match " + skip));
  // Each skipping block mentions `__rk` four times: the declaration, the two assignments and the
  // final value. The five places are the first key, the key after the tag, the key after the
  // content, and the closing check on each of the two paths.
  EXPECT_EQ(count_tokens(body, "__rk"), 5u * 4u);
  EXPECT_EQ(count_tokens(body, "TagOrContentFieldVisitor"), 0u);

  Enum deny("#[korvo(tag = \"t\", content = \"c\", deny_unknown_fields)] enum E { A, B(u8) }");
  TokenList denied = body_of(deny);
  EXPECT_EQ(count_tokens(denied, "TagContentOtherField"), 0u);
  EXPECT_EQ(count_tokens(denied, "IgnoredAny"), 0u);
  // Under deny_unknown_fields the same five places use the bare key seed, one mention each.
  EXPECT_EQ(count_tokens(denied, "TagOrContentFieldVisitor"), 5u);
}

// What the map yields when the tag comes without content.
TEST(DeEnumAdjacentTest, MissingContent) {
  struct Case {
    const char* variants;
    const char* expected;  // the `None =>` value after the tag
  };
  // Expected without a surrounding `match` when no readable variant can do without its content, as
  // every value of `__Field` would then lead to the same error.
  const char* const missing =
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(\"c\"))";
  // A wildcard arm appears only if some readable variant still needs its content; in the last row
  // both variants are covered, so there is none. Numbering counts skipped variants too, which is
  // why `B` after the skipped `S` is `__field1`.
  const std::vector<Case> cases = {
      {"A, B { x: u8 }",
       "match __field { __Field::__field0 => _korvo::__private::Ok(E::A), _ => "
       "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(\"c\")) }"},
      {"T(u8, u8), B { x: u8 }", missing},
      {"#[korvo(skip_deserializing)] A", missing},
      // A unit variant read by a function is complete without content; a
      // newtype read by one needs its content.
      {"#[korvo(deserialize_with = \"f\")] A, #[korvo(deserialize_with = \"g\")] B(u8)",
       "match __field { __Field::__field0 => _korvo::__private::Ok(E::A), _ => "
       "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(\"c\")) }"},
      {"#[korvo(skip_deserializing)] S, B(Option<u8>)",
       "match __field { __Field::__field1 => "
       "_korvo::__private::de::missing_field(\"c\").map(E::B), }"},
      // A field the user's function reads is never made up from a missing
      // value: the content must be there.
      {"A, B(#[korvo(deserialize_with = \"f\")] u8)",
       "match __field { __Field::__field0 => _korvo::__private::Ok(E::A), _ => "
       "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(\"c\")) }"},
      // A skipped field takes its missing value, as when the content is there.
      {"B(#[korvo(skip_deserializing)] u8), C(#[korvo(skip_deserializing, default = \"d\")] u8)",
       "match __field { __Field::__field0 => "
       "_korvo::__private::Ok(E::B(_korvo::__private::Default::default())), __Field::__field1 => "
       "_korvo::__private::Ok(E::C(d())), }"},
  };
  for (const Case& c : cases) {
    const std::string item =
        "#[korvo(tag = \"t\", content = \"c\", deny_unknown_fields)] enum E { " +
        std::string(c.variants) + " }";
    Enum e(item);
    // The `None =>` prefix ties the text to the arm after the tag. The other arms for the end of
    // the map either return `__ret` or report the missing tag `t`, so they cannot match by
    // accident.
    EXPECT_TRUE(
        contains_tokens(body_of(e), std::string("_korvo::__private::None => ") + c.expected))
        << item;
  }
}

TEST(DeEnumAdjacentTest, NamesAndTexts) {
  Enum e(
      "#[korvo(tag = \"t\", content = \"c\", rename = \"R\", expecting = \"a tagged e\")] enum E "
      "{ #[korvo(skip_deserializing)] S }");
  TokenList body = body_of(e);
  EXPECT_TRUE(contains_tokens(body, x::expecting("a tagged e")));
  // The variant seed names the Rust type, the data format the container name.
  EXPECT_TRUE(contains_tokens(body, "enum_name: \"E\""));
  EXPECT_TRUE(
      same_tokens(x::final_expr(body),
                  "_korvo::Deserializer::deserialize_struct(__deserializer, \"R\", FIELDS, " +
                      x::visitor("E") + ",)"));
  // No variant to read: empty matches.
  EXPECT_TRUE(contains_tokens(body, "match self.field {}"));
  // Content that came first is still wrapped in a deserializer, but the `match` on the variant
  // follows bare. A match without arms never produces a value, so there is no `__ret` to bind and
  // no further keys to check.
  EXPECT_TRUE(contains_tokens(body,
                              "let __deserializer = "
                              "_korvo::__private::de::ContentDeserializer::<__A::Error>::new("
                              "__content); match"));
  EXPECT_FALSE(contains_tokens(body, "let __ret = match"));
}

TEST(DeEnumAdjacentTest, MissingFieldOfANewtypePointsAtTheVariant) {
  const char* item = "#[korvo(tag = \"t\", content = \"c\")] enum E { A, B(u8) }";
  auto source = korvo::testing::spanned(item);
  Enum e(item);
  TokenList body = body_of(e);
  // Relies on the lookup finding the call for `B`, which stands before the ones that report a
  // missing tag. Its span is the variant's, so a type that cannot be made from a missing value is
  // reported at `B` in the user's enum. The `map` token does not take that position and keeps
  // index 0.
  const auto& func = korvo::testing::find_token(body, "missing_field");
  EXPECT_EQ(func.span, source.span_of("B"));
  EXPECT_EQ(korvo::testing::find_token(body, "map").span.index, 0u);
}

}  // namespace
}  // namespace korvo::de
