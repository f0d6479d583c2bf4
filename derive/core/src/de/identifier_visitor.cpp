// The methods of an identifier visitor: index, string and byte-string
// matching, and what input that names no entry becomes.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/de/identifier.hpp"
#include "src/de/visitor.hpp"
#include "src/fragment.hpp"

namespace korvo::de {

using platform::TokenList;
using platform::TokenTemplate;

namespace {

// `(«this_value»::«ident»)` per entry, made once with its tokens frozen: the
// index, string and byte-string arms of an entry all share it.
std::vector<platform::TokenNode> entry_values(const TokenList& this_value,
                                              const std::vector<FieldWithAliases>& fields) {
  static const TokenList k_path = fragment::frozen("a::b");
  std::vector<platform::TokenNode> out;
  out.reserve(fields.size());
  for (const FieldWithAliases& field : fields) {
    TokenList inner;
    inner.reserve(this_value.size() + 3);
    inner.append(this_value);
    inner.append(k_path.data() + 1, k_path.data() + 3);
    inner.push_back(field.ident);
    inner.freeze();
    out.push_back(platform::make_group(platform::GroupDelimiter::Parenthesis, std::move(inner)));
  }
  return out;
}

// `«key» => _korvo::__private::Ok(«this_value»::«ident»),`, appended to the
// arms of a method's match; `value` is the parenthesised part.
void append_arm(TokenList& arms, platform::TokenNode key, const platform::TokenNode& value) {
  static const fragment::Shape k_arm(TokenTemplate("«key» => _korvo::__private::Ok«value»,"),
                                     {"key", "value"});
  platform::TokenNode shared = value;
  const std::array<fragment::Shape::Value, 2> values{{{&key}, {&shared}}};
  k_arm.append_to(arms, values);
}

struct Arms {
  TokenList names;
  TokenList bytes;
};

// One arm per accepted name, entry by entry and within an entry bytewise.
Arms name_arms(const std::vector<platform::TokenNode>& entries,
               const std::vector<FieldWithAliases>& fields) {
  // An arm is 12 tokens at its top level.
  constexpr size_t k_arm_size = 12;
  Arms arms;
  size_t count = 0;
  for (const FieldWithAliases& field : fields) count += field.aliases->size();
  arms.names.reserve(count * k_arm_size);
  arms.bytes.reserve(count * k_arm_size);
  for (size_t i = 0; i < fields.size(); ++i) {
    for (const internals::name::Name& name : *fields[i].aliases) {
      append_arm(arms.names, name.to_token(), entries[i]);
      append_arm(arms.bytes, platform::make_byte_string_literal(name.value), entries[i]);
    }
  }
  return arms;
}

// The arms of a method's match, built in one list.
constexpr std::string_view k_arms_text = "«arms»";

std::string with_arms(std::string_view head, std::string_view tail) {
  std::string text(head);
  text += k_arms_text;
  text += tail;
  return text;
}

TokenList index_method(const std::vector<platform::TokenNode>& entries,
                       const std::vector<FieldWithAliases>& fields, bool is_variant,
                       const std::optional<TokenList>& fallthrough) {
  static const TokenTemplate k_method{with_arms(
      "fn visit_u64<__E>(self, __value: u64) -> _korvo::__private::Result<Self::Value, __E> "
      "where __E: _korvo::de::Error, { match __value { ",
      " _ => «fallthrough», } }")};
  static const TokenTemplate k_invalid{
      "_korvo::__private::Err(_korvo::de::Error::invalid_value("
      "_korvo::de::Unexpected::Unsigned(__value), &«message»,))"};
  TokenList arms;
  arms.reserve(12 * entries.size());
  uint64_t count = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (fields[i].by_name_only) continue;
    append_arm(arms, platform::make_int_literal(count++, "u64"), entries[i]);
  }
  TokenList index_fallthrough;
  if (fallthrough) {
    index_fallthrough = *fallthrough;
  } else {
    std::string message =
        std::string(is_variant ? "variant" : "field") + " index 0 <= i < " + std::to_string(count);
    index_fallthrough = k_invalid.expand({{"message", platform::make_string_literal(message)}});
  }
  return k_method.expand(
      {{"arms", std::move(arms)}, {"fallthrough", std::move(index_fallthrough)}});
}

TokenList collecting_methods() {
  static const TokenTemplate k_methods{
      "«( fn «method»<__E>(self, __value: «ty») -> _korvo::__private::Result<Self::Value, __E> "
      "where __E: _korvo::de::Error, { _korvo::__private::Ok(__Field::__other("
      "_korvo::__private::de::Content::«content»(__value))) } )*» "
      "fn visit_unit<__E>(self) -> _korvo::__private::Result<Self::Value, __E> where __E: "
      "_korvo::de::Error, { _korvo::__private::Ok(__Field::__other("
      "_korvo::__private::de::Content::Unit)) }"};
  struct Kind {
    const char* method;
    const char* ty;
    const char* content;
  };
  static const Kind k_kinds[] = {
      {"visit_bool", "bool", "Bool"}, {"visit_i8", "i8", "I8"},    {"visit_i16", "i16", "I16"},
      {"visit_i32", "i32", "I32"},    {"visit_i64", "i64", "I64"}, {"visit_u8", "u8", "U8"},
      {"visit_u16", "u16", "U16"},    {"visit_u32", "u32", "U32"}, {"visit_u64", "u64", "U64"},
      {"visit_f32", "f32", "F32"},    {"visit_f64", "f64", "F64"}, {"visit_char", "char", "Char"},
  };
  std::vector<TokenList> methods;
  std::vector<TokenList> types;
  std::vector<TokenList> contents;
  for (const Kind& kind : k_kinds) {
    methods.push_back(platform::to_tokens(platform::make_ident(kind.method)));
    types.push_back(platform::to_tokens(platform::make_ident(kind.ty)));
    contents.push_back(platform::to_tokens(platform::make_ident(kind.content)));
  }
  return k_methods.expand(
      {{"method", std::move(methods)}, {"ty", std::move(types)}, {"content", std::move(contents)}});
}

}  // namespace

std::vector<TokenList> deserialize_identifier(const TokenList& this_value,
                                              const std::vector<FieldWithAliases>& fields,
                                              bool is_variant, std::optional<TokenList> fallthrough,
                                              std::optional<TokenList> fallthrough_borrowed,
                                              bool collect_other_fields,
                                              const std::string* expecting) {
  return deserialize_identifier_for(
      this_value, fields, is_variant, std::move(fallthrough), std::move(fallthrough_borrowed),
      collect_other_fields, expecting, platform::to_tokens(platform::LifetimeSyntax::make("de")));
}

std::vector<TokenList> deserialize_identifier_for(
    const TokenList& this_value, const std::vector<FieldWithAliases>& fields, bool is_variant,
    std::optional<TokenList> fallthrough, std::optional<TokenList> fallthrough_borrowed,
    bool collect_other_fields, const std::string* expecting, const TokenList& delife) {
  static const TokenTemplate k_visit_str{with_arms(
      "fn visit_str<__E>(self, __value: &str) -> _korvo::__private::Result<Self::Value, __E> "
      "where __E: _korvo::de::Error, { match __value { ",
      " _ => { «content» «fallthrough» } } }")};
  static const TokenTemplate k_visit_bytes{with_arms(
      "fn visit_bytes<__E>(self, __value: &[u8]) -> _korvo::__private::Result<Self::Value, __E> "
      "where __E: _korvo::de::Error, { match __value { ",
      " _ => { «to_str» «content» «fallthrough» } } }")};
  static const TokenTemplate k_visit_borrowed_str{with_arms(
      "fn visit_borrowed_str<__E>(self, __value: &«delife» str) -> "
      "_korvo::__private::Result<Self::Value, __E> where __E: _korvo::de::Error, { match __value "
      "{ ",
      " _ => { «content» «fallthrough» } } }")};
  static const TokenTemplate k_visit_borrowed_bytes{with_arms(
      "fn visit_borrowed_bytes<__E>(self, __value: &«delife» [u8]) -> "
      "_korvo::__private::Result<Self::Value, __E> where __E: _korvo::de::Error, { match __value "
      "{ ",
      " _ => { «to_str» «content» «fallthrough» } } }")};
  static const TokenTemplate k_to_str{
      "let __value = &_korvo::__private::from_utf8_lossy(__value);"};
  static const TokenTemplate k_str_content{
      "let __value = _korvo::__private::de::Content::String("
      "_korvo::__private::ToString::to_string(__value));"};
  static const TokenTemplate k_borrowed_str_content{
      "let __value = _korvo::__private::de::Content::Str(__value);"};
  static const TokenTemplate k_bytes_content{
      "let __value = _korvo::__private::de::Content::ByteBuf(__value.to_vec());"};
  static const TokenTemplate k_borrowed_bytes_content{
      "let __value = _korvo::__private::de::Content::Bytes(__value);"};
  static const TokenTemplate k_unknown_variant{
      "_korvo::__private::Err(_korvo::de::Error::unknown_variant(__value, VARIANTS))"};
  static const TokenTemplate k_unknown_field{
      "_korvo::__private::Err(_korvo::de::Error::unknown_field(__value, FIELDS))"};

  const std::vector<platform::TokenNode> entries = entry_values(this_value, fields);
  Arms arms = name_arms(entries, fields);
  const std::string default_expecting = is_variant ? "variant identifier" : "field identifier";
  TokenList to_str = fallthrough || collect_other_fields ? TokenList{} : k_to_str.expand({});
  auto content = [&](const TokenTemplate& tmpl) {
    return collect_other_fields ? tmpl.expand({}) : TokenList{};
  };
  const bool has_borrowed_methods = fallthrough_borrowed.has_value() || collect_other_fields;

  std::vector<TokenList> out;
  out.reserve(6);
  out.push_back(expecting_method(expecting != nullptr ? *expecting : default_expecting));
  out.push_back(collect_other_fields ? collecting_methods()
                                     : index_method(entries, fields, is_variant, fallthrough));
  TokenList fallthrough_arm;
  if (fallthrough) {
    fallthrough_arm = std::move(*fallthrough);
  } else {
    fallthrough_arm = (is_variant ? k_unknown_variant : k_unknown_field).expand({});
  }
  if (!has_borrowed_methods) {
    out.push_back(k_visit_str.expand({{"arms", std::move(arms.names)},
                                      {"content", content(k_str_content)},
                                      {"fallthrough", fallthrough_arm}}));
    out.push_back(k_visit_bytes.expand({{"arms", std::move(arms.bytes)},
                                        {"to_str", std::move(to_str)},
                                        {"content", content(k_bytes_content)},
                                        {"fallthrough", std::move(fallthrough_arm)}}));
    return out;
  }
  TokenList borrowed_fallthrough_arm =
      fallthrough_borrowed ? std::move(*fallthrough_borrowed) : fallthrough_arm;
  out.push_back(k_visit_str.expand({{"arms", arms.names},
                                    {"content", content(k_str_content)},
                                    {"fallthrough", fallthrough_arm}}));
  out.push_back(k_visit_bytes.expand({{"arms", arms.bytes},
                                      {"to_str", to_str},
                                      {"content", content(k_bytes_content)},
                                      {"fallthrough", std::move(fallthrough_arm)}}));
  out.push_back(k_visit_borrowed_str.expand({{"delife", delife},
                                             {"arms", std::move(arms.names)},
                                             {"content", content(k_borrowed_str_content)},
                                             {"fallthrough", borrowed_fallthrough_arm}}));
  out.push_back(
      k_visit_borrowed_bytes.expand({{"delife", delife},
                                     {"arms", std::move(arms.bytes)},
                                     {"to_str", std::move(to_str)},
                                     {"content", content(k_borrowed_bytes_content)},
                                     {"fallthrough", std::move(borrowed_fallthrough_arm)}}));
  return out;
}

}  // namespace korvo::de
