// Small helpers the enum generators share.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/token.hpp"
#include "src/de/enums.hpp"

namespace korvo::de::enum_support {

using platform::span_of;

inline platform::TokenList string_literal(std::string_view text) {
  return platform::to_tokens(platform::make_string_literal(text));
}

inline platform::TokenList join(std::vector<platform::TokenList> parts) {
  platform::TokenList out;
  for (auto& part : parts) out.append(std::move(part));
  return out;
}

// `«this_value»::«variant»`
platform::TokenList variant_path(const Parameters& params, const internals::ast::Variant& variant);

// `__Field::__field«i»`, «i» the declaration index.
platform::TokenList field_pattern(uint64_t index);

// Appends `__Field::__field«i» => «body»`, the body printed as a match arm's.
void append_variant_arm(platform::TokenList& arms, uint64_t index, fragment::Fragment body);

// One `__Field::__field«i» => «body»` arm per variant read, in one list, each
// body read from `deserializer`; `body` is called as body(variant).
template <class Body>
platform::TokenList variant_arms(Variants variants, Body&& body) {
  platform::TokenList arms;
  // An arm is 7 tokens at its top level and its body's after an expression.
  arms.reserve(8 * variants.size());
  for (size_t i = 0; i < variants.size(); ++i) {
    const auto& variant = variants[i];
    if (variant.attrs.skip_deserializing()) continue;
    append_variant_arm(arms, i, body(variant));
  }
  return arms;
}

// The deserializer expression `__deserializer`.
inline platform::TokenList deserializer_ident() {
  return platform::to_tokens(platform::make_ident("__deserializer"));
}

}  // namespace korvo::de::enum_support
