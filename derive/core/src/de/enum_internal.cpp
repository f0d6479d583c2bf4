// Internally tagged enums: the tag is an entry of the variant's own map. The
// input is buffered while the tag is found, then the chosen variant reads the
// buffer.
#include <string>
#include <utility>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/template.hpp"
#include "src/de/enum_support.hpp"
#include "src/de/enums.hpp"
#include "src/de/fields.hpp"
#include "src/de/structs.hpp"

namespace korvo::de {

using enum_support::string_literal;
using fragment::Fragment;
using internals::ast::Style;
using internals::ast::Variant;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// Generates code that buffers the input while looking for the tag, then matches the tag and lets
// the chosen variant read the rest from the buffer. deserialize_internally_tagged_enum rebinds
// __deserializer to one over the buffered content, so the arm bodies can use the usual name
// without touching the original input. Each body comes from deserialize_internally_tagged_variant,
// which shares the untagged readers where the tag makes no difference. Unit variants still run a
// visitor over the buffered content before their value is built.
Fragment internally_tagged_unit_variant(const Parameters& params, const Variant& variant,
                                        const internals::attr::Container& attrs,
                                        TokenList deserializer) {
  static const TokenTemplate k_unit{
      "_korvo::Deserializer::deserialize_any(«deserializer», "
      "_korvo::__private::de::InternallyTaggedUnitVisitor::new(«type_name», «variant_name»))?; "
      "_korvo::__private::Ok(«path» «default»)"};
  TokenList default_value;
  // A variant with a field reaches the unit form when its field is skipped, so the path needs an
  // argument: E::V becomes E::V(default).
  if (!variant.fields.empty()) {
    default_value.push_back(
        platform::make_group(platform::GroupDelimiter::Parenthesis,
                             fragment::Expr(expr_is_missing(variant.fields.front(), attrs))));
  }
  return Fragment::Block(k_unit.expand({{"deserializer", std::move(deserializer)},
                                        {"type_name", string_literal(params.type_name())},
                                        {"variant_name", string_literal(variant.ident.text)},
                                        {"path", enum_support::variant_path(params, variant)},
                                        {"default", std::move(default_value)}}));
}

}  // namespace

Fragment deserialize_internally_tagged_enum(const Parameters& params, Variants variants,
                                            const internals::attr::Container& attrs,
                                            std::string_view tag) {
  static const TokenTemplate k_body{
      "«identifier» «variants_const» let (__tag, __content) = "
      "_korvo::Deserializer::deserialize_any(__deserializer, "
      "_korvo::__private::de::TaggedContentVisitor::<__Field>::new(«tag», «expecting»))?; let "
      "__deserializer = _korvo::__private::de::ContentDeserializer::<__D::Error>::new(__content); "
      "match __tag { «arms» }"};
  const std::string expecting = attrs.expecting() != nullptr
                                    ? *attrs.expecting()
                                    : "internally tagged enum " + params.type_name();
  VariantEnum prepared = prepare_enum_variant_enum(variants);
  TokenList arms = enum_support::variant_arms(variants, [&](const Variant& variant) {
    return deserialize_internally_tagged_variant(params, variant, attrs,
                                                 enum_support::deserializer_ident());
  });
  return Fragment::Block(
      k_body.expand({{"identifier", fragment::Stmts(std::move(prepared.variant_identifier))},
                     {"variants_const", std::move(prepared.variants_const)},
                     {"tag", string_literal(tag)},
                     {"expecting", string_literal(expecting)},
                     {"arms", std::move(arms)}}));
}

Fragment deserialize_internally_tagged_variant(const Parameters& params, const Variant& variant,
                                               const internals::attr::Container& attrs,
                                               TokenList deserializer) {
  if (variant.attrs.deserialize_with() != nullptr) {
    return deserialize_untagged_variant(params, variant, attrs, std::move(deserializer));
  }
  switch (effective_style(variant)) {
    case Style::Unit:
      return internally_tagged_unit_variant(params, variant, attrs, std::move(deserializer));
    case Style::Newtype:
      return deserialize_untagged_newtype_variant(variant.ident, params, variant.fields.front(),
                                                  attrs, deserializer);
    case Style::Struct:
      return deserialize_struct(
          params, variant.fields, attrs,
          StructBodyKind::internally_tagged_variant(variant.ident, std::move(deserializer)));
    case Style::Tuple:
      break;
  }
  throw platform::InternalError(
      "internal error: entered unreachable code: checked in korvo_derive_internals");
}

}  // namespace korvo::de
