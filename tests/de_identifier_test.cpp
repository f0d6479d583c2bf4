#include "src/de/identifier.hpp"

#include <gtest/gtest.h>

#include "src/de/fields.hpp"
#include "support/built_model.hpp"
#include "support/de_expansion.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using korvo::testing::build_model;
using korvo::testing::deserialize_fn_body;
using korvo::testing::expand_deserialize_ok;
using korvo::testing::same_tokens;
using platform::TokenList;

// The entries a braced body identifies: every field neither skipped nor
// flattened, numbered by position among all fields.
struct Identified {
  // Owns what the entries in `fields` point to, so the two have to travel together. Moving the
  // struct moves just the pointer, and the model stays where it is.
  std::unique_ptr<korvo::testing::BuiltModel> model;
  std::vector<FieldWithAliases> fields;
  // Taken from the complete field list, since the flattened field itself is left out of `fields`.
  bool flatten = false;
};

Identified identified(std::string_view item) {
  Identified out{build_model(item, internals::Derive::Deserialize), {}, false};
  EXPECT_TRUE(out.model->messages.empty()) << item;
  const auto& fields = out.model->cont->data.as_struct()->fields;
  // The loop index counts skipped and flattened fields too. For `a`, a skipped `b` and `c`, the
  // entries are `__field0` and `__field2`.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].attrs.skip_deserializing() || fields[i].attrs.flatten()) continue;
    // Stores the address of the field's name set, not a copy, so the entry is usable only while
    // the model lives.
    out.fields.push_back(FieldWithAliases{field_i(i), &fields[i].attrs.aliases()});
  }
  out.flatten = has_flatten(fields);
  return out;
}

TokenList field_identifier_of(std::string_view item) {
  Identified id = identified(item);
  return deserialize_field_identifier(id.fields, id.model->cont->attrs, id.flatten, nullptr);
}

// The return type shared by the visitor's `visit_` methods. `expecting` and `deserialize` have
// return types of their own.
constexpr const char* k_result = "_korvo::__private::Result<Self::Value, __E>";

// Pins the whole expansion once, so the later tests can look at single pieces. Without
// `deny_unknown_fields` an unknown name or an index past the last field is no error: the string,
// byte and integer methods all yield `__ignore`.
TEST(DeIdentifierTest, GeneratedIdentifierOfTwoFields) {
  EXPECT_TRUE(same_tokens(
      field_identifier_of("struct S { a: u8, b: u8 }"),
      std::string("#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field { __field0, "
                  "__field1, __ignore, } "
                  "#[doc(hidden)] struct __FieldVisitor; "
                  "#[automatically_derived] impl<'de> _korvo::de::Visitor<'de> for __FieldVisitor "
                  "{ type Value = __Field; "
                  "fn expecting(&self, __formatter: &mut _korvo::__private::Formatter) -> "
                  "_korvo::__private::fmt::Result { "
                  "_korvo::__private::Formatter::write_str(__formatter, \"field identifier\") } "
                  "fn visit_u64<__E>(self, __value: u64) -> ") +
          k_result +
          " where __E: _korvo::de::Error, { match __value { "
          "0u64 => _korvo::__private::Ok(__Field::__field0), "
          "1u64 => _korvo::__private::Ok(__Field::__field1), "
          "_ => _korvo::__private::Ok(__Field::__ignore), } } "
          "fn visit_str<__E>(self, __value: &str) -> " +
          k_result +
          " where __E: _korvo::de::Error, { match __value { "
          "\"a\" => _korvo::__private::Ok(__Field::__field0), "
          "\"b\" => _korvo::__private::Ok(__Field::__field1), "
          "_ => { _korvo::__private::Ok(__Field::__ignore) } } } "
          "fn visit_bytes<__E>(self, __value: &[u8]) -> " +
          k_result +
          " where __E: _korvo::de::Error, { match __value { "
          "b\"a\" => _korvo::__private::Ok(__Field::__field0), "
          "b\"b\" => _korvo::__private::Ok(__Field::__field1), "
          "_ => { _korvo::__private::Ok(__Field::__ignore) } } } } "
          "#[automatically_derived] impl<'de> _korvo::Deserialize<'de> for __Field { #[inline] "
          "fn deserialize<__D>(__deserializer: __D) -> _korvo::__private::Result<Self, "
          "__D::Error> where __D: _korvo::Deserializer<'de>, { "
          "_korvo::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor) } }"));
}

// Pieces of a visitor's methods: the method whose name is `name`, from `fn`
// up to and including its body.
TokenList method(const TokenList& methods, std::string_view name) {
  // Looks at the top-level nodes only; tokens inside a method's body are children of its brace
  // group and cannot be taken for a method. Writing the bound as `i + 1 < size` also keeps an
  // empty list from wrapping round.
  for (size_t i = 0; i + 1 < methods.size(); ++i) {
    if (methods[i].text != "fn" || methods[i + 1].text != name) continue;
    size_t end = i + 1;
    // The signature and the `where` clause hold no brace group, so the first one after the name is
    // the method's body.
    while (end < methods.size() && !(methods[end].is_group() &&
                                     methods[end].delimiter == platform::GroupDelimiter::Brace)) {
      ++end;
    }
    // The end of a slice is exclusive, so one is added to keep the body itself.
    return korvo::testing::slice(methods, i, static_cast<long>(end + 1));
  }
  // `ADD_FAILURE` records the failure and lets the function go on to return a value. The fatal
  // assertions of GoogleTest can be used only in functions that return nothing.
  ADD_FAILURE() << "no method " << name;
  return {};
}

// The body of the one visitor impl in a generated identifier.
TokenList visitor_methods(const TokenList& identifier) {
  // The third brace group at top level: enum body, visitor impl, Deserialize impl.
  size_t braces = 0;
  // The impl is the second brace group at top level in both kinds of input. In a generated
  // identifier the enum's body comes first and `struct __FieldVisitor;` has no braces; in an
  // identifier enum's function body the fields of the visitor struct come first, and the names
  // constant uses brackets.
  for (const auto& node : identifier) {
    // The counter is raised last in the condition, so parentheses and brackets do not count.
    if (node.is_group() && node.delimiter == platform::GroupDelimiter::Brace && ++braces == 2) {
      return node.children;
    }
  }
  ADD_FAILURE() << "no visitor impl";
  return {};
}

// The arms of a method's `match`, and where its catch-all `_ => …` begins.
const TokenList& match_arms(const TokenList& method) {
  // Goes from the method's body to the last node in it, the brace group of the `match`. This holds
  // only for methods that end in a `match`; under flatten, `visit_u64` and `visit_unit` do not.
  // The reference points into the argument, which has to outlive it.
  return method.back().children.back().children;
}
// The arrow `=>` is split into `=` and `>`, so a catch-all shows as `_` followed by `=`. The last
// such place is kept. If there is none, the result is the size of the list, which makes
// `before_catch_all` return all the arms and `catch_all` nothing.
size_t catch_all_at(const TokenList& arms) {
  size_t at = arms.size();
  for (size_t i = 0; i + 1 < arms.size(); ++i) {
    if (arms[i].text == "_" && arms[i + 1].text == "=") at = i;
  }
  return at;
}
// The arms for known names or indices, including the comma after the last one. Together with
// `catch_all` it gives back the whole `match`, with no token lost or repeated.
TokenList before_catch_all(const TokenList& method) {
  const TokenList& arms = match_arms(method);
  return korvo::testing::slice(arms, 0, static_cast<long>(catch_all_at(arms)));
}
TokenList catch_all(const TokenList& method) {
  const TokenList& arms = match_arms(method);
  return korvo::testing::slice(arms, catch_all_at(arms), static_cast<long>(arms.size()));
}

// Tests use this to assert that a method is absent, which `method` cannot do because it records a
// failure when it finds nothing.
bool has_method(const TokenList& methods, std::string_view name) {
  for (size_t i = 0; i + 1 < methods.size(); ++i) {
    if (methods[i].text == "fn" && methods[i + 1].text == name) return true;
  }
  return false;
}

// Unknown keys become errors here, so the enum has no `__ignore` variant. An unknown index reports
// the permitted range, and an unknown name is reported together with `FIELDS`, a constant that
// must be in scope where the expansion is placed.
TEST(DeIdentifierTest, UnknownNamesUnderDenyUnknownFields) {
  TokenList identifier =
      field_identifier_of("#[korvo(deny_unknown_fields)] struct S { a: u8, b: u8 }");
  EXPECT_TRUE(same_tokens(korvo::testing::slice(identifier, 0, 7),
                          "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field { __field0, "
                          "__field1, }"));
  TokenList methods = visitor_methods(identifier);
  EXPECT_TRUE(same_tokens(
      method(methods, "visit_u64"),
      std::string("fn visit_u64<__E>(self, __value: u64) -> ") + k_result +
          " where __E: _korvo::de::Error, { match __value { 0u64 => "
          "_korvo::__private::Ok(__Field::__field0), 1u64 => "
          "_korvo::__private::Ok(__Field::__field1), _ => "
          "_korvo::__private::Err(_korvo::de::Error::invalid_value("
          "_korvo::de::Unexpected::Unsigned(__value), &\"field index 0 <= i < 2\",)), } }"));
  // The error takes the name as text, so unknown bytes are first converted with `from_utf8_lossy`,
  // which accepts invalid UTF-8 as well. Known names are matched on the raw bytes before that.
  EXPECT_TRUE(same_tokens(
      method(methods, "visit_bytes"),
      std::string("fn visit_bytes<__E>(self, __value: &[u8]) -> ") + k_result +
          " where __E: _korvo::de::Error, { match __value { b\"a\" => "
          "_korvo::__private::Ok(__Field::__field0), b\"b\" => "
          "_korvo::__private::Ok(__Field::__field1), _ => { let __value = "
          "&_korvo::__private::from_utf8_lossy(__value); "
          "_korvo::__private::Err(_korvo::de::Error::unknown_field(__value, FIELDS)) } } }"));
  // Nothing of an unknown key is kept, so there is no use for methods that receive input borrowed
  // for `'de`.
  EXPECT_FALSE(has_method(methods, "visit_borrowed_str"));
}

TEST(DeIdentifierTest, FlattenCollectsOtherKeysAsContent) {
  for (const char* item : {"struct S { a: u8, #[korvo(flatten)] rest: M }",
                           "#[korvo(deny_unknown_fields)] struct S { a: u8, #[korvo(flatten)] "
                           "rest: M }"}) {
    TokenList identifier = field_identifier_of(item);
    EXPECT_TRUE(same_tokens(korvo::testing::slice(identifier, 0, 11),
                            "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field<'de> { "
                            "__field0, __other(_korvo::__private::de::Content<'de>), }"))
        << item;
    TokenList methods = visitor_methods(identifier);
    EXPECT_TRUE(same_tokens(korvo::testing::slice(methods, 0, 9), "type Value = __Field<'de>;"));
    // expecting, 12 collecting methods, visit_unit, the four string methods.
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < methods.size(); ++i) {
      if (methods[i].text == "fn") names.push_back(methods[i + 1].text.str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "expecting", "visit_bool", "visit_i8", "visit_i16", "visit_i32",
                         "visit_i64", "visit_u8", "visit_u16", "visit_u32", "visit_u64",
                         "visit_f32", "visit_f64", "visit_char", "visit_unit", "visit_str",
                         "visit_bytes", "visit_borrowed_str", "visit_borrowed_bytes"}));
    EXPECT_TRUE(same_tokens(method(methods, "visit_u64"),
                            std::string("fn visit_u64<__E>(self, __value: u64) -> ") + k_result +
                                " where __E: _korvo::de::Error, { "
                                "_korvo::__private::Ok(__Field::__other("
                                "_korvo::__private::de::Content::U64(__value))) }"));
    EXPECT_TRUE(same_tokens(method(methods, "visit_unit"),
                            std::string("fn visit_unit<__E>(self) -> ") + k_result +
                                " where __E: _korvo::de::Error, { "
                                "_korvo::__private::Ok(__Field::__other("
                                "_korvo::__private::de::Content::Unit)) }"));
    EXPECT_TRUE(same_tokens(
        method(methods, "visit_borrowed_bytes"),
        std::string("fn visit_borrowed_bytes<__E>(self, __value: &'de [u8]) -> ") + k_result +
            " where __E: _korvo::de::Error, { match __value { b\"a\" => "
            "_korvo::__private::Ok(__Field::__field0), _ => { let __value = "
            "_korvo::__private::de::Content::Bytes(__value); "
            "_korvo::__private::Ok(__Field::__other(__value)) } } }"))
        << item;
    EXPECT_TRUE(same_tokens(
        method(methods, "visit_str"),
        std::string("fn visit_str<__E>(self, __value: &str) -> ") + k_result +
            " where __E: _korvo::de::Error, { match __value { \"a\" => "
            "_korvo::__private::Ok(__Field::__field0), _ => { let __value = "
            "_korvo::__private::de::Content::String(_korvo::__private::ToString::to_string("
            "__value)); _korvo::__private::Ok(__Field::__other(__value)) } } }"));
  }
}

// Compares just the arms for known keys. A field has one arm for each of its names but a single
// index, so the first item has three string arms and one integer arm.
TEST(DeIdentifierTest, NamesAliasesAndIndices) {
  struct Case {
    const char* item;
    const char* str_arms;
    const char* bytes_arms;
    // The patterns number the entries that can be read, from 0 upwards, while the variant names
    // keep the position among all fields. With `b` skipped, `1u64` leads to `__field2`.
    const char* index_arms;
  };
  // The name with letters outside ASCII is written as it is in the string pattern and as its UTF-8
  // bytes in the byte pattern. In the last item no field is left, so there are no arms before the
  // catch-all.
  const Case cases[] = {
      // The deserialize name `m` between its aliases, bytewise.
      {"struct S { #[korvo(rename = \"m\", alias = \"z\", alias = \"b\")] x: u8 }",
       "\"b\" => _korvo::__private::Ok(__Field::__field0), "
       "\"m\" => _korvo::__private::Ok(__Field::__field0), "
       "\"z\" => _korvo::__private::Ok(__Field::__field0),",
       "b\"b\" => _korvo::__private::Ok(__Field::__field0), "
       "b\"m\" => _korvo::__private::Ok(__Field::__field0), "
       "b\"z\" => _korvo::__private::Ok(__Field::__field0),",
       "0u64 => _korvo::__private::Ok(__Field::__field0),"},
      // Skipped fields leave gaps in the numbering but not in the indices.
      {"struct S { a: u8, #[korvo(skip_deserializing)] b: u8, c: u8 }",
       "\"a\" => _korvo::__private::Ok(__Field::__field0), "
       "\"c\" => _korvo::__private::Ok(__Field::__field2),",
       "b\"a\" => _korvo::__private::Ok(__Field::__field0), "
       "b\"c\" => _korvo::__private::Ok(__Field::__field2),",
       "0u64 => _korvo::__private::Ok(__Field::__field0), "
       "1u64 => _korvo::__private::Ok(__Field::__field2),"},
      {"struct S { #[korvo(rename = \"größe\")] g: u8 }",
       "\"größe\" => _korvo::__private::Ok(__Field::__field0),",
       "b\"gr\\xc3\\xb6\\xc3\\x9fe\" => _korvo::__private::Ok(__Field::__field0),",
       "0u64 => _korvo::__private::Ok(__Field::__field0),"},
      {"#[korvo(deny_unknown_fields)] struct S { #[korvo(skip)] a: u8 }", "", "", ""},
  };
  for (const Case& c : cases) {
    TokenList methods = visitor_methods(field_identifier_of(c.item));
    EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_str")), c.str_arms)) << c.item;
    EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_bytes")), c.bytes_arms))
        << c.item;
    EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_u64")), c.index_arms))
        << c.item;
  }
  // With no fields the `match` consists of the catch-all alone. The range in its message, `0 <= i
  // < 0`, is empty, so each index is refused.
  TokenList empty =
      method(visitor_methods(field_identifier_of("#[korvo(deny_unknown_fields)] struct S {}")),
             "visit_u64");
  EXPECT_TRUE(same_tokens(match_arms(empty),
                          "_ => _korvo::__private::Err(_korvo::de::Error::invalid_value("
                          "_korvo::de::Unexpected::Unsigned(__value), &\"field index 0 <= i < "
                          "0\",)),"));
}

// A struct with `tag` writes its tag key beside its fields. Under
// `deny_unknown_fields` that key alone names `__ignore`, by name only: the
// indices and every other unknown name are refused as before.
TEST(DeIdentifierTest, OwnTagKeyPassesDenyUnknownFields) {
  struct Case {
    const char* item;
    const char* variants;
    const char* str_arms;
    const char* bytes_arms;
    const char* index_arms;
    const char* index_text;
  };
  const Case cases[] = {
      {"#[korvo(tag = \"type\", deny_unknown_fields)] struct S { seq: u8 }", "__field0, __ignore,",
       "\"seq\" => _korvo::__private::Ok(__Field::__field0), "
       "\"type\" => _korvo::__private::Ok(__Field::__ignore),",
       "b\"seq\" => _korvo::__private::Ok(__Field::__field0), "
       "b\"type\" => _korvo::__private::Ok(__Field::__ignore),",
       "0u64 => _korvo::__private::Ok(__Field::__field0),", "field index 0 <= i < 1"},
      {"#[korvo(tag = \"type\", deny_unknown_fields)] struct S {}", "__ignore,",
       "\"type\" => _korvo::__private::Ok(__Field::__ignore),",
       "b\"type\" => _korvo::__private::Ok(__Field::__ignore),", "", "field index 0 <= i < 0"},
      // A field that reads the tag key keeps it.
      {"#[korvo(tag = \"type\", deny_unknown_fields)] struct S { #[korvo(alias = \"type\")] t: "
       "u8 }",
       "__field0,",
       "\"t\" => _korvo::__private::Ok(__Field::__field0), "
       "\"type\" => _korvo::__private::Ok(__Field::__field0),",
       "b\"t\" => _korvo::__private::Ok(__Field::__field0), "
       "b\"type\" => _korvo::__private::Ok(__Field::__field0),",
       "0u64 => _korvo::__private::Ok(__Field::__field0),", "field index 0 <= i < 1"},
  };
  for (const Case& c : cases) {
    TokenList body = deserialize_fn_body(expand_deserialize_ok(c.item));
    EXPECT_TRUE(same_tokens(korvo::testing::slice(body, 0, 7),
                            std::string("#[allow(non_camel_case_types)] #[doc(hidden)] enum "
                                        "__Field { ") +
                                c.variants + " }"))
        << c.item;
    TokenList methods = visitor_methods(body);
    EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_str")), c.str_arms)) << c.item;
    EXPECT_TRUE(same_tokens(catch_all(method(methods, "visit_str")),
                            "_ => { _korvo::__private::Err(_korvo::de::Error::unknown_field("
                            "__value, FIELDS)) }"))
        << c.item;
    EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_bytes")), c.bytes_arms))
        << c.item;
    EXPECT_TRUE(same_tokens(match_arms(method(methods, "visit_u64")),
                            std::string(c.index_arms) +
                                " _ => _korvo::__private::Err(_korvo::de::Error::invalid_value("
                                "_korvo::de::Unexpected::Unsigned(__value), &\"" +
                                c.index_text + "\",)),"))
        << c.item;
  }
}

// An entry's `(__Field::__fieldN)` is one list that its index, string and
// byte-string arms share: changing it in one arm leaves the others as they were.
TEST(DeIdentifierTest, ArmsOfAnEntryShareItsValueCopyOnWrite) {
  TokenList identifier = field_identifier_of("struct S { a: u8 }");
  TokenList str_arms = before_catch_all(method(visitor_methods(identifier), "visit_str"));
  size_t group = 0;
  while (group < str_arms.size() && !str_arms[group].is_group()) ++group;
  ASSERT_LT(group, str_arms.size());
  str_arms[group].children[3] = platform::make_ident("Other");
  str_arms[group].children.push_back(platform::make_punct('!'));
  EXPECT_TRUE(same_tokens(str_arms, "\"a\" => _korvo::__private::Ok(__Field::Other!),"));

  const TokenList methods = visitor_methods(identifier);
  EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_str")),
                          "\"a\" => _korvo::__private::Ok(__Field::__field0),"));
  EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_bytes")),
                          "b\"a\" => _korvo::__private::Ok(__Field::__field0),"));
  EXPECT_TRUE(same_tokens(before_catch_all(method(methods, "visit_u64")),
                          "0u64 => _korvo::__private::Ok(__Field::__field0),"));
}

TEST(DeIdentifierTest, NameLiteralsKeepTheirSpans) {
  const char* item = "struct S { #[korvo(alias = \"x\")] a: u8 }";
  Identified id = identified(item);
  TokenList methods = visitor_methods(
      deserialize_field_identifier(id.fields, id.model->cont->attrs, id.flatten, nullptr));
  const auto& source = id.model->source;
  TokenList str_method = method(methods, "visit_str");
  EXPECT_EQ(korvo::testing::find_token(str_method, "\"a\"").span, source.span_of("a"));
  EXPECT_EQ(korvo::testing::find_token(str_method, "\"x\"").span, source.span_of("\"x\""));
  TokenList bytes_method = method(methods, "visit_bytes");
  EXPECT_EQ(korvo::testing::find_token(bytes_method, "b\"x\"").span,
            platform::SourceSpan::call_site());
}

// Calls the generator underneath directly, with one entry for each variant. The result uses the
// same `__field0` names as for struct fields, but its messages speak of variants and an unknown
// tag is an error that lists `VARIANTS`.
TEST(DeIdentifierTest, VariantTagIdentifier) {
  auto model = build_model("enum E { A, B, C }", internals::Derive::Deserialize);
  const auto& variants = model->cont->data.as_enum()->variants;
  std::vector<FieldWithAliases> entries;
  for (size_t i = 0; i < variants.size(); ++i) {
    // The entries point into `model`, which stays alive to the end of the test.
    entries.push_back(FieldWithAliases{field_i(i), &variants[i].attrs.aliases()});
  }
  TokenList identifier = fragment::Stmts(
      deserialize_generated_identifier(entries, true, true, std::nullopt, std::nullopt));
  EXPECT_TRUE(same_tokens(korvo::testing::slice(identifier, 0, 7),
                          "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field { __field0, "
                          "__field1, __field2, }"));
  TokenList methods = visitor_methods(identifier);
  EXPECT_TRUE(same_tokens(korvo::testing::slice(methods, 0, 5), "type Value = __Field;"));
  korvo::testing::find_token(method(methods, "expecting"), "\"variant identifier\"");
  // Three variants give the range `0 <= i < 3`, so the highest index accepted is 2.
  EXPECT_TRUE(same_tokens(catch_all(method(methods, "visit_u64")),
                          "_ => _korvo::__private::Err(_korvo::de::Error::invalid_value("
                          "_korvo::de::Unexpected::Unsigned(__value), &\"variant index 0 <= i < "
                          "3\",)),"));
  EXPECT_TRUE(same_tokens(catch_all(method(methods, "visit_str")),
                          "_ => { _korvo::__private::Err(_korvo::de::Error::unknown_variant("
                          "__value, VARIANTS)) }"));
}

// The user's enum is the identifier here, so the arms build `F::A` and `F::B` directly and no
// `__Field` enum is made. `FIELDS` lists the alias `bee` as well, giving three names, while the
// index range is still `0 <= i < 2` because an alias adds no index.
TEST(DeIdentifierTest, FieldIdentifierEnumBody) {
  EXPECT_TRUE(same_tokens(
      deserialize_fn_body(expand_deserialize_ok(
          "#[korvo(field_identifier)] enum F { A, #[korvo(alias = \"bee\")] B }")),
      std::string(
          "#[doc(hidden)] const FIELDS: &'static [&'static str] = &[\"A\", \"B\", \"bee\"]; "
          "#[doc(hidden)] struct __FieldVisitor<'de> { marker: _korvo::__private::PhantomData<F>, "
          "lifetime: _korvo::__private::PhantomData<&'de ()>, } "
          "#[automatically_derived] impl<'de> _korvo::de::Visitor<'de> for __FieldVisitor<'de> { "
          "type Value = F; "
          "fn expecting(&self, __formatter: &mut _korvo::__private::Formatter) -> "
          "_korvo::__private::fmt::Result { _korvo::__private::Formatter::write_str(__formatter, "
          "\"field identifier\") } "
          "fn visit_u64<__E>(self, __value: u64) -> ") +
          k_result +
          " where __E: _korvo::de::Error, { match __value { "
          "0u64 => _korvo::__private::Ok(F::A), 1u64 => _korvo::__private::Ok(F::B), "
          "_ => _korvo::__private::Err(_korvo::de::Error::invalid_value("
          "_korvo::de::Unexpected::Unsigned(__value), &\"field index 0 <= i < 2\",)), } } "
          "fn visit_str<__E>(self, __value: &str) -> " +
          k_result +
          " where __E: _korvo::de::Error, { match __value { "
          "\"A\" => _korvo::__private::Ok(F::A), \"B\" => _korvo::__private::Ok(F::B), "
          "\"bee\" => _korvo::__private::Ok(F::B), "
          "_ => { _korvo::__private::Err(_korvo::de::Error::unknown_field(__value, FIELDS)) } } } "
          "fn visit_bytes<__E>(self, __value: &[u8]) -> " +
          k_result +
          " where __E: _korvo::de::Error, { match __value { "
          "b\"A\" => _korvo::__private::Ok(F::A), b\"B\" => _korvo::__private::Ok(F::B), "
          "b\"bee\" => _korvo::__private::Ok(F::B), "
          "_ => { let __value = &_korvo::__private::from_utf8_lossy(__value); "
          "_korvo::__private::Err(_korvo::de::Error::unknown_field(__value, FIELDS)) } } } } "
          "let __visitor = __FieldVisitor { marker: _korvo::__private::PhantomData::<F>, "
          "lifetime: _korvo::__private::PhantomData, }; "
          "_korvo::Deserializer::deserialize_identifier(__deserializer, __visitor)"));
}

// The `const` before the visitor, or nothing.
TokenList names_const_of(const TokenList& body) {
  for (size_t i = 0; i < body.size(); ++i) {
    // Stops at the first `struct`, which is the visitor's. Without a constant it stands at index
    // 2, after `#` and its bracket group, so the slice ends at 0 and is empty. With one it stands
    // at 15 and the slice takes the 13 tokens up to the semicolon.
    if (body[i].text != "struct") continue;
    // `#[doc(hidden)]` stands before `struct`.
    return korvo::testing::slice(body, 0, static_cast<long>(i) - 2);
  }
  return {};
}

// Covers what an identifier enum does with a key that matches no variant. An `other` variant is
// returned as it is, a final newtype variant gets the key itself, and without either the key is an
// error. The names constant is expected only in the error case, where the message uses it.
TEST(DeIdentifierTest, IdentifierEnumFallthroughs) {
  struct Case {
    const char* item;
    const char* names_const;
    // The arm for an integer is followed by a comma, while the string and byte arms are blocks, so
    // the two texts are written separately.
    const char* index_catch_all;
    const char* str_catch_all;
    const char* borrowed_str_catch_all;  // null: no borrowed methods
  };
  // The same tokens serve `visit_str` and `visit_bytes`: both pass their `__value` on, and just
  // its Rust type differs.
  const char* newtype_catch_all =
      "_ => { _korvo::__private::Result::map(_korvo::Deserialize::deserialize("
      "_korvo::__private::de::IdentifierDeserializer::from(__value)), F::Rest) }";
  // In the newtype case the key is wrapped in a deserializer and read as the payload's type, so
  // `Rest(String)` receives the unmatched name. The borrowed methods mark the value with
  // `Borrowed`, which tells it apart from input that lasts only for the call.
  const Case cases[] = {
      {"#[korvo(field_identifier)] enum F { A, B, #[korvo(other)] Other }", "",
       "_ => _korvo::__private::Ok(F::Other),", "_ => { _korvo::__private::Ok(F::Other) }",
       nullptr},
      {"#[korvo(field_identifier)] enum F { A, Rest(String) }", "",
       "_ => _korvo::__private::Result::map(_korvo::Deserialize::deserialize("
       "_korvo::__private::de::IdentifierDeserializer::from(__value)), F::Rest),",
       newtype_catch_all,
       "_ => { _korvo::__private::Result::map(_korvo::Deserialize::deserialize("
       "_korvo::__private::de::IdentifierDeserializer::from(_korvo::__private::de::Borrowed("
       "__value))), F::Rest) }"},
      {"#[korvo(variant_identifier)] enum F { A, #[korvo(rename = \"b\")] B }",
       "#[doc(hidden)] const VARIANTS: &'static [&'static str] = &[\"A\", \"b\"];",
       "_ => _korvo::__private::Err(_korvo::de::Error::invalid_value("
       "_korvo::de::Unexpected::Unsigned(__value), &\"variant index 0 <= i < 2\",)),",
       "_ => { _korvo::__private::Err(_korvo::de::Error::unknown_variant(__value, VARIANTS)) }",
       nullptr},
      {"#[korvo(field_identifier)] enum F {}",
       "#[doc(hidden)] const FIELDS: &'static [&'static str] = &[];",
       "_ => _korvo::__private::Err(_korvo::de::Error::invalid_value("
       "_korvo::de::Unexpected::Unsigned(__value), &\"field index 0 <= i < 0\",)),",
       "_ => { _korvo::__private::Err(_korvo::de::Error::unknown_field(__value, FIELDS)) }",
       nullptr},
      // A skipped variant keeps its entry.
      {"#[korvo(field_identifier)] enum F { A, #[korvo(skip_deserializing)] B }",
       "#[doc(hidden)] const FIELDS: &'static [&'static str] = &[\"A\", \"B\"];",
       "_ => _korvo::__private::Err(_korvo::de::Error::invalid_value("
       "_korvo::de::Unexpected::Unsigned(__value), &\"field index 0 <= i < 2\",)),",
       "_ => { _korvo::__private::Err(_korvo::de::Error::unknown_field(__value, FIELDS)) }",
       nullptr},
  };
  for (const Case& c : cases) {
    TokenList body = deserialize_fn_body(expand_deserialize_ok(c.item));
    EXPECT_TRUE(same_tokens(names_const_of(body), c.names_const)) << c.item;
    TokenList methods = visitor_methods(body);
    // The integer and string methods are checked for each item, so that an unknown index and an
    // unknown name follow the same rule.
    EXPECT_TRUE(same_tokens(catch_all(method(methods, "visit_u64")), c.index_catch_all)) << c.item;
    EXPECT_TRUE(same_tokens(catch_all(method(methods, "visit_str")), c.str_catch_all)) << c.item;
    // Items without a newtype variant end here. Their fallthrough does not pass the key on, so
    // borrowed input needs no method of its own.
    if (c.borrowed_str_catch_all == nullptr) {
      EXPECT_FALSE(has_method(methods, "visit_borrowed_str")) << c.item;
      continue;
    }
    EXPECT_TRUE(
        same_tokens(catch_all(method(methods, "visit_borrowed_str")), c.borrowed_str_catch_all))
        << c.item;
    // No lossy conversion: the newtype variant gets the bytes themselves.
    EXPECT_TRUE(same_tokens(catch_all(method(methods, "visit_bytes")), newtype_catch_all))
        << c.item;
  }
}

// The attribute on the container takes the place of the usual text `field identifier` in
// `expecting`.
TEST(DeIdentifierTest, ContainerExpectingReplacesTheDefaultText) {
  TokenList methods = visitor_methods(deserialize_fn_body(
      expand_deserialize_ok("#[korvo(field_identifier, expecting = \"a key\")] enum F { A }")));
  korvo::testing::find_token(method(methods, "expecting"), "\"a key\"");
}

// In the static case the visitor implements `Visitor<'static>` and has no
// `'de` to name: its borrowed methods take `&'static` input.
TEST(DeIdentifierTest, StaticNewtypeFallthroughBorrowsStatic) {
  // The payload `&'static str` is what selects this case. Compare `Rest(String)` in the test
  // above, which needs no static input.
  TokenList body = deserialize_fn_body(
      expand_deserialize_ok("#[korvo(field_identifier)] enum F { A, Rest(&'static str) }"));
  // The struct has no lifetime parameter, so its marker field names `&'static ()` where the other
  // identifier enums have `&'de ()`.
  EXPECT_TRUE(same_tokens(korvo::testing::slice(body, 0, 5),
                          "#[doc(hidden)] struct __FieldVisitor { marker: "
                          "_korvo::__private::PhantomData<F>, lifetime: "
                          "_korvo::__private::PhantomData<&'static ()>, }"));
  TokenList methods = visitor_methods(body);
  TokenList borrowed = method(methods, "visit_borrowed_str");
  // The first six nodes run from `fn` to the parameter list. That is enough here, since the
  // lifetime of `__value` is what differs.
  EXPECT_TRUE(same_tokens(korvo::testing::slice(borrowed, 0, 6),
                          "fn visit_borrowed_str<__E>(self, __value: &'static str)"));
  EXPECT_TRUE(same_tokens(korvo::testing::slice(method(methods, "visit_borrowed_bytes"), 0, 6),
                          "fn visit_borrowed_bytes<__E>(self, __value: &'static [u8])"));
}

// The spans decide where the compiler points when an arm does not type-check, so the names and
// variants must lead back to the user's enum.
TEST(DeIdentifierTest, IdentifierEnumArmsKeepTheVariantsSpans) {
  const char* item = "#[korvo(field_identifier)] enum F { Alpha, #[korvo(alias = \"b\")] Beta }";
  // The text is parsed here separately from the expansion below. The spans can be compared because
  // both start from the same string.
  auto source = korvo::testing::spanned(item);
  TokenList methods = visitor_methods(deserialize_fn_body(expand_deserialize_ok(item)));
  TokenList str_method = method(methods, "visit_str");
  // `"Alpha" => Ok(F::Alpha)`: the name and the variant at the variant.
  EXPECT_EQ(korvo::testing::find_token(str_method, "\"Alpha\"").span, source.span_of("Alpha"));
  // The identifier and the quoted name are different tokens, as the quotes belong to the literal's
  // text, so each is looked up by itself.
  EXPECT_EQ(korvo::testing::find_token(str_method, "Alpha").span, source.span_of("Alpha"));
  // An alias is written in the attribute and not at the variant, so its pattern points at that
  // literal, while `Beta` still points at the variant.
  EXPECT_EQ(korvo::testing::find_token(str_method, "\"b\"").span, source.span_of("\"b\""));
  EXPECT_EQ(korvo::testing::find_token(str_method, "Beta").span, source.span_of("Beta"));
  TokenList u64_method = method(methods, "visit_u64");
  // The index is a number made by the generator and appears nowhere in the item, so it has no
  // source token to point at.
  EXPECT_EQ(korvo::testing::find_token(u64_method, "1u64").span, platform::SourceSpan::call_site());
}

}  // namespace
}  // namespace korvo::de
