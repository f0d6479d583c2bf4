#include "src/de/struct_parts.hpp"

#include <utility>
#include <vector>

#include "platform/template.hpp"

namespace korvo::de::struct_parts {

using platform::TokenList;
using platform::TokenTemplate;

TokenList type_name_literal(const internals::attr::Container& attrs) {
  return platform::to_tokens(attrs.name().deserialize_name());
}

TokenList construct_path(const Parameters& params) {
  if (params.has_getter) return platform::to_tokens(params.local);
  return params.printed.this_value;
}

TokenList type_path(const Parameters& params, const platform::TokenNode* variant) {
  static const TokenTemplate k_variant{"«construct»::«variant»"};
  if (variant == nullptr) return construct_path(params);
  return k_variant.expand({{"construct", construct_path(params)}, {"variant", *variant}});
}

std::string expecting_or(const internals::attr::Container& attrs, std::string fallback) {
  if (const std::string* text = attrs.expecting()) return *text;
  return fallback;
}

TokenList let_default(const Parameters& params, std::span<const internals::ast::Field> fields,
                      const internals::attr::Container& attrs) {
  static const TokenTemplate k_plain{
      "let __default: Self::Value = _korvo::__private::Default::default();"};
  static const TokenTemplate k_path{"let __default: Self::Value = «path»();"};
  const internals::attr::Default& def = attrs.default_();
  if (const auto* path = def.path()) {
    return default_through_getters(
        params, fields, k_path.expand({{"path", platform::to_tokens(*path)}}, span_of(*path)));
  }
  if (def.is_default()) return default_through_getters(params, fields, k_plain.expand({}));
  return {};
}

TokenList default_through_getters(const Parameters& params,
                                  std::span<const internals::ast::Field> fields,
                                  TokenList let_remote) {
  static const TokenTemplate k_mirror{
      "let __default = { «let_remote» «local» { «( «member»: «value» ),*» } };"};
  // A getter returns the field's type or a reference to it (cloned), as
  // the Serialize side accepts either.
  static const TokenTemplate k_getter{
      "<_ as _korvo::__private::de::Owned<«ty»>>::owned(«getter»(&__default))"};
  static const TokenTemplate k_member{"__default.«member»"};

  if (!params.has_getter) return let_remote;
  // Only a field without a default of its own reads the container's; the
  // transparent field reads the input.
  bool reads_private = false;
  for (const auto& field : fields) {
    if (field.attrs.getter() != nullptr && field.attrs.default_().is_none() &&
        !field.attrs.transparent()) {
      reads_private = true;
      break;
    }
  }
  if (!reads_private) return let_remote;

  // A getter borrows the whole value, so every getter runs before any field
  // is moved out of it.
  std::vector<TokenList> members;
  std::vector<TokenList> values;
  members.reserve(fields.size());
  values.reserve(fields.size());
  for (const bool getters : {true, false}) {
    for (const auto& field : fields) {
      const auto* getter = field.attrs.getter();
      if ((getter != nullptr) != getters) continue;
      TokenList member = platform::to_tokens(platform::to_token(field.member));
      values.push_back(getter != nullptr
                           ? k_getter.expand({{"ty", platform::to_tokens(field.ty)},
                                              {"getter", platform::to_tokens(*getter)}})
                           : k_member.expand({{"member", member}}));
      members.push_back(std::move(member));
    }
  }
  return k_mirror.expand({{"let_remote", std::move(let_remote)},
                          {"local", platform::to_tokens(params.local)},
                          {"member", std::move(members)},
                          {"value", std::move(values)}});
}

TokenList struct_value(const TokenList& path, std::span<const internals::ast::Field> fields,
                       std::vector<MemberValue> values, bool braced) {
  // Built by hand rather than by a repetition: each member would be a list
  // of its own.
  static const platform::TokenNode k_comma = platform::make_punct(',');
  static const platform::TokenNode k_colon = platform::make_punct(':');
  size_t inside_size = values.empty() ? 0 : values.size() - 1;
  for (const MemberValue& value : values) {
    const auto* tokens = platform::get_if<TokenList>(&value);
    inside_size += (tokens != nullptr ? tokens->size() : 1) + (braced ? 2 : 0);
  }
  TokenList inside;
  inside.reserve(inside_size);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) inside.push_back(k_comma);
    if (braced) {
      inside.push_back(platform::to_token(fields[i].member));
      inside.push_back(k_colon);
    }
    if (auto* node = platform::get_if<platform::TokenNode>(&values[i])) {
      inside.push_back(std::move(*node));
    } else {
      for (platform::TokenNode& node : platform::get<TokenList>(values[i])) {
        inside.push_back(std::move(node));
      }
    }
  }
  TokenList out;
  out.reserve(path.size() + 1);
  out.append(path);
  out.push_back(platform::make_group(
      braced ? platform::GroupDelimiter::Brace : platform::GroupDelimiter::Parenthesis,
      std::move(inside)));
  return out;
}

TokenList into_this_type(const Parameters& params, TokenList value) {
  static const TokenTemplate k_into{
      "_korvo::__private::Into::<«this_type» «ty_generics»>::into(«value»)"};
  if (!params.has_getter) return value;
  return k_into.expand({{"this_type", params.printed.this_type},
                        {"ty_generics", split_with_de_lifetime(params).ty_generics},
                        {"value", std::move(value)}});
}

// Flattened fields count too; only skipped ones are left out.
uint64_t count_read(std::span<const internals::ast::Field> fields) {
  uint64_t count = 0;
  for (const auto& field : fields) {
    if (!field.attrs.skip_deserializing()) ++count;
  }
  return count;
}

}  // namespace korvo::de::struct_parts
