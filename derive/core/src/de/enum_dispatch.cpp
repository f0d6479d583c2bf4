// Splitting an enum at its first untagged variant, choosing the generator of
// the container's representation, and the variant tag shared by the tagged
// representations.
#include <array>
#include <utility>
#include <vector>

#include "platform/template.hpp"
#include "src/de/enum_support.hpp"
#include "src/de/enums.hpp"
#include "src/de/fields.hpp"
#include "src/de/identifier.hpp"

namespace korvo::de {

using fragment::Fragment;
using internals::ast::Variant;
using platform::TokenList;
using platform::TokenTemplate;

namespace enum_support {

TokenList variant_path(const Parameters& params, const Variant& variant) {
  static const TokenTemplate k_path{"«this_value»::«variant»"};
  return k_path.expand({{"this_value", params.printed.this_value}, {"variant", variant.ident}});
}

TokenList field_pattern(uint64_t index) {
  static const TokenTemplate k_pattern{"__Field::«field»"};
  return k_pattern.expand({{"field", field_i(index)}});
}

void append_variant_arm(TokenList& arms, uint64_t index, Fragment body) {
  // The comma after an expression is the arm's, so that the body is not
  // regrown to take it.
  static const fragment::Shape k_arm_expr(TokenTemplate("__Field::«field» => «body»,"),
                                          {"field", "body"});
  static const fragment::Shape k_arm_block(TokenTemplate("__Field::«field» => «body»"),
                                           {"field", "body"});
  fragment::ExprValue value(std::move(body));
  platform::TokenNode field = field_i(index);
  const std::array<fragment::Shape::Value, 2> values{{{&field}, value.value()}};
  (value.is_block() ? k_arm_block : k_arm_expr).append_to(arms, values);
}

}  // namespace enum_support

Fragment deserialize_enum(const Parameters& params, Variants variants,
                          const internals::attr::Container& attrs) {
  size_t at = 0;
  while (at < variants.size() && !variants[at].attrs.untagged()) ++at;
  if (at == variants.size()) return deserialize_homogeneous_enum(params, variants, attrs);
  Fragment tagged = deserialize_homogeneous_enum(params, variants.first(at), attrs);
  return deserialize_untagged_enum_after(params, variants.subspan(at), attrs, std::move(tagged));
}

Fragment deserialize_homogeneous_enum(const Parameters& params, Variants variants,
                                      const internals::attr::Container& attrs) {
  const auto& tag = attrs.tag();
  if (tag.is_internal()) {
    return deserialize_internally_tagged_enum(params, variants, attrs, tag.tag());
  }
  if (tag.is_adjacent()) {
    return deserialize_adjacently_tagged_enum(params, variants, attrs, tag.tag(), tag.content());
  }
  if (tag.is_untagged()) return deserialize_untagged_enum(params, variants, attrs);
  // External tagging is what remains once the other three tests fail.
  return deserialize_externally_tagged_enum(params, variants, attrs);
}

VariantEnum prepare_enum_variant_enum(Variants variants) {
  static const TokenTemplate k_other{"_korvo::__private::Ok(__Field::«field»)"};

  std::optional<TokenList> fallthrough;
  std::vector<FieldWithAliases> identified;
  identified.reserve(variants.size());
  for (size_t i = 0; i < variants.size(); ++i) {
    const Variant& variant = variants[i];
    if (variant.attrs.skip_deserializing()) continue;
    if (variant.attrs.other() && !fallthrough) {
      fallthrough = k_other.expand({{"field", field_i(i)}});
    }
    identified.push_back(FieldWithAliases{field_i(i), &variant.attrs.aliases()});
  }
  VariantEnum out{names_const(identified, true), Fragment::Block({})};
  out.variant_identifier = deserialize_generated_identifier(identified, false, true, std::nullopt,
                                                            std::move(fallthrough));
  return out;
}

}  // namespace korvo::de
