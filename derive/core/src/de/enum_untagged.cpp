// Untagged enums: the input is buffered once and every variant is tried on
// it in turn. Also the body of one variant read from a given deserializer,
// which the internally and adjacently tagged forms reuse.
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
using platform::span_of;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// `(«missing»)` for a newtype variant whose field is skipped, else nothing.
TokenList unit_default(const Variant& variant, const internals::attr::Container& attrs) {
  if (variant.fields.empty()) return {};
  TokenList inner = fragment::Expr(expr_is_missing(variant.fields.front(), attrs));
  return platform::to_tokens(
      platform::make_group(platform::GroupDelimiter::Parenthesis, std::move(inner)));
}

// The generated match hands an error back as a value instead of using ?, so a failed unit attempt
// lets the enclosing if let move on to the next variant. A ? here would leave the whole generated
// function at the first mismatch.
Fragment untagged_unit_variant(const Parameters& params, const Variant& variant,
                               const internals::attr::Container& attrs, TokenList deserializer) {
  static const TokenTemplate k_unit{
      "match _korvo::Deserializer::deserialize_any(«deserializer», "
      "_korvo::__private::de::UntaggedUnitVisitor::new(«type_name», «variant_name»)) { "
      "_korvo::__private::Ok(()) => _korvo::__private::Ok(«path» «default»), "
      "_korvo::__private::Err(__err) => _korvo::__private::Err(__err), }"};
  return Fragment::Expr(k_unit.expand({{"deserializer", std::move(deserializer)},
                                       {"type_name", string_literal(params.type_name())},
                                       {"variant_name", string_literal(variant.ident.text)},
                                       {"path", enum_support::variant_path(params, variant)},
                                       {"default", unit_default(variant, attrs)}}));
}

}  // namespace

// The wholly untagged enum is the mixed case with no tagged attempt in front.
Fragment deserialize_untagged_enum(const Parameters& params, Variants variants,
                                   const internals::attr::Container& attrs) {
  return deserialize_untagged_enum_after(params, variants, attrs, std::nullopt);
}

Fragment deserialize_untagged_enum_after(const Parameters& params, Variants variants,
                                         const internals::attr::Container& attrs,
                                         std::optional<Fragment> first_attempt) {
  static const TokenTemplate k_body{
      "let __content = <_korvo::__private::de::Content as "
      "_korvo::Deserialize>::deserialize(__deserializer)?; let __deserializer = "
      "_korvo::__private::de::ContentRefDeserializer::<__D::Error>::new(&__content); «first» "
      "«( if let _korvo::__private::Ok(__ok) = «attempts» { return _korvo::__private::Ok(__ok); "
      "} )*» _korvo::__private::Err(_korvo::de::Error::custom(«message»))"};
  static const TokenTemplate k_first{
      "if let _korvo::__private::Result::<_, __D::Error>::Ok(__ok) = (|| «tagged»)() { return "
      "_korvo::__private::Ok(__ok); }"};

  TokenList first;
  if (first_attempt) {
    first = k_first.expand({{"tagged", fragment::ExprArg(std::move(*first_attempt))}});
  }
  std::vector<TokenList> attempts;
  for (const Variant& variant : variants) {
    if (variant.attrs.skip_deserializing()) continue;
    // A newtype whose field is not read would accept any data, and so hide
    // every variant after it: among untagged attempts it matches a unit.
    if (variant.style == Style::Newtype && variant.attrs.deserialize_with() == nullptr &&
        variant.fields.front().attrs.skip_deserializing()) {
      attempts.push_back(fragment::Expr(
          untagged_unit_variant(params, variant, attrs, enum_support::deserializer_ident())));
      continue;
    }
    attempts.push_back(fragment::Expr(
        deserialize_untagged_variant(params, variant, attrs, enum_support::deserializer_ident())));
  }
  const std::string message =
      attrs.expecting() != nullptr
          ? *attrs.expecting()
          : "data did not match any variant of untagged enum " + params.type_name();
  return Fragment::Block(k_body.expand({{"first", std::move(first)},
                                        {"attempts", std::move(attempts)},
                                        {"message", string_literal(message)}}));
}

Fragment deserialize_untagged_variant(const Parameters& params, const Variant& variant,
                                      const internals::attr::Container& attrs,
                                      TokenList deserializer) {
  static const TokenTemplate k_with{
      "_korvo::__private::Result::map(«path»(«deserializer»), «unwrap»)"};
  if (const auto* with = variant.attrs.deserialize_with()) {
    return Fragment::Block(
        k_with.expand({{"path", platform::to_tokens(*with)},
                       {"deserializer", std::move(deserializer)},
                       {"unwrap", unwrap_to_variant_closure(params, variant, false)}}));
  }
  switch (effective_style(variant)) {
    case Style::Unit:
      return untagged_unit_variant(params, variant, attrs, std::move(deserializer));
    case Style::Newtype:
      return deserialize_untagged_newtype_variant(variant.ident, params, variant.fields.front(),
                                                  attrs, deserializer);
    case Style::Tuple:
      return deserialize_tuple(
          params, variant.fields, attrs,
          TupleBodyKind::untagged_variant(variant.ident, std::move(deserializer)));
    case Style::Struct:
      break;
  }
  return deserialize_struct(
      params, variant.fields, attrs,
      StructBodyKind::untagged_variant(variant.ident, std::move(deserializer)));
}

Fragment deserialize_untagged_newtype_variant(const platform::TokenNode& variant_ident,
                                              const Parameters& params,
                                              const internals::ast::Field& field,
                                              const internals::attr::Container& attrs,
                                              const TokenList& deserializer) {
  static const TokenTemplate k_with{
      "let __value: _korvo::__private::Result<«field_type», _> = «path»(«deserializer»); "
      "_korvo::__private::Result::map(__value, «this_value»::«variant»)"};
  static const TokenTemplate k_func{"<«field_type» as _korvo::Deserialize>::deserialize"};
  static const TokenTemplate k_plain{
      "_korvo::__private::Result::map(«func»(«deserializer»), «this_value»::«variant»)"};
  // A skipped field is not read, so its type need not be deserializable: the
  // content is passed over and the field takes its missing value.
  static const TokenTemplate k_skipped{
      "_korvo::__private::Result::map(<_korvo::de::IgnoredAny as "
      "_korvo::Deserialize>::deserialize(«deserializer»), |_| "
      "«this_value»::«variant»(«missing»))"};

  TokenList this_value = params.printed.this_value;
  if (field.attrs.skip_deserializing()) {
    return Fragment::Expr(
        k_skipped.expand({{"deserializer", deserializer},
                          {"this_value", std::move(this_value)},
                          {"variant", variant_ident},
                          {"missing", fragment::ExprArg(expr_is_missing(field, attrs))}}));
  }
  if (const auto* with = field.attrs.deserialize_with()) {
    return Fragment::Block(k_with.expand({{"field_type", platform::to_tokens(field.ty)},
                                          {"path", platform::to_tokens(*with)},
                                          {"deserializer", deserializer},
                                          {"this_value", std::move(this_value)},
                                          {"variant", variant_ident}}));
  }
  TokenList func =
      k_func.expand({{"field_type", platform::to_tokens(field.ty)}}, span_of(field.syntax));
  return Fragment::Expr(k_plain.expand({{"func", std::move(func)},
                                        {"deserializer", deserializer},
                                        {"this_value", std::move(this_value)},
                                        {"variant", variant_ident}}));
}

}  // namespace korvo::de
