// Externally tagged enums: the input names the variant, then carries its
// content, read through the data format's enum access.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/template.hpp"
#include "src/de/enum_support.hpp"
#include "src/de/enums.hpp"
#include "src/de/fields.hpp"
#include "src/de/structs.hpp"
#include "src/de/visitor.hpp"

namespace korvo::de {

using enum_support::variant_path;
using fragment::Fragment;
using internals::ast::Style;
using internals::ast::Variant;
using platform::span_of;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

TokenList visit_enum(const Parameters& params, Variants variants,
                     const internals::attr::Container& attrs) {
  static const TokenTemplate k_method{
      "fn visit_enum<__A>(self, __data: __A) -> _korvo::__private::Result<Self::Value, "
      "__A::Error> where __A: _korvo::de::EnumAccess<«delife»>, { «match_variant» }"};
  static const TokenTemplate k_impossible{
      "_korvo::__private::Result::map(_korvo::de::EnumAccess::variant::<__Field>(__data), "
      "|(__impossible, _)| match __impossible {})"};
  static const TokenTemplate k_match{"match _korvo::de::EnumAccess::variant(__data)? { «arms» }"};
  // The comma after an expression is the arm's, so that the body is not
  // regrown to take it; the arms are appended to one list.
  static const fragment::Shape k_arm_expr(TokenTemplate("(__Field::«field», __variant) => «body»,"),
                                          {"field", "body"});
  static const fragment::Shape k_arm_block(TokenTemplate("(__Field::«field», __variant) => «body»"),
                                           {"field", "body"});

  TokenList arms;
  // An arm is 4 tokens at its top level and its body's after an expression.
  arms.reserve(8 * variants.size());
  for (size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].attrs.skip_deserializing()) continue;
    fragment::ExprValue body(deserialize_externally_tagged_variant(params, variants[i], attrs));
    platform::TokenNode field = field_i(i);
    const std::array<fragment::Shape::Value, 2> values{{{&field}, body.value()}};
    (body.is_block() ? k_arm_block : k_arm_expr).append_to(arms, values);
  }
  TokenList match_variant =
      arms.empty() ? k_impossible.expand({}) : k_match.expand({{"arms", std::move(arms)}});
  return k_method.expand({{"delife", delife(params)}, {"match_variant", std::move(match_variant)}});
}

}  // namespace

Fragment deserialize_externally_tagged_enum(const Parameters& params, Variants variants,
                                            const internals::attr::Container& attrs) {
  static const TokenTemplate k_body{
      "«variant_identifier» «visitor» «variants_const» "
      "_korvo::Deserializer::deserialize_enum(__deserializer, «type_name», VARIANTS, "
      "«visitor_value»,)"};
  const std::string expecting =
      attrs.expecting() != nullptr ? *attrs.expecting() : "enum " + params.type_name();
  VariantEnum prepared = prepare_enum_variant_enum(variants);
  std::vector<TokenList> methods;
  methods.reserve(2);
  methods.push_back(expecting_method(expecting));
  methods.push_back(visit_enum(params, variants, attrs));
  return Fragment::Block(k_body.expand(
      {{"variant_identifier", fragment::Stmts(std::move(prepared.variant_identifier))},
       {"visitor", visitor_skeleton(params, "__Visitor", std::move(methods))},
       {"variants_const", std::move(prepared.variants_const)},
       {"type_name", attrs.name().deserialize_name().to_token()},
       {"visitor_value", visitor_value(params, "__Visitor")}}));
}

Fragment deserialize_externally_tagged_variant(const Parameters& params, const Variant& variant,
                                               const internals::attr::Container& attrs) {
  static const TokenTemplate k_with{
      "«wrapper» _korvo::__private::Result::map("
      "_korvo::de::VariantAccess::newtype_variant::<«wrapper_ty»>(__variant), «unwrap»)"};
  static const TokenTemplate k_unit{
      "_korvo::de::VariantAccess::unit_variant(__variant)?; _korvo::__private::Ok(«path»)"};

  // A function set on the variant takes over the whole content, so it is tested before the style
  // and applies to unit variants as well. The wrapper gives the access a type to read, and unwrap
  // turns that wrapper into the enum value.
  if (const auto* with = variant.attrs.deserialize_with()) {
    VariantWithWrapper wrapper = wrap_deserialize_variant_with(params, variant, *with);
    return Fragment::Block(k_with.expand({{"wrapper", std::move(wrapper.decl)},
                                          {"wrapper_ty", std::move(wrapper.type)},
                                          {"unwrap", std::move(wrapper.unwrap)}}));
  }
  // This switches on the declared style, not effective_style as the internal and untagged forms
  // do, because the newtype generator handles a skipped field itself.
  switch (variant.style) {
    case Style::Unit:
      // The unit access is consumed before the path is returned, so an error from the format
      // leaves through the ? first.
      return Fragment::Block(k_unit.expand({{"path", variant_path(params, variant)}}));
    case Style::Newtype:
      // front() relies on a newtype variant having a field; on an empty list it would be
      // undefined.
      return deserialize_externally_tagged_newtype_variant(variant.ident, params,
                                                           variant.fields.front(), attrs);
    case Style::Tuple:
      return deserialize_tuple(params, variant.fields, attrs,
                               TupleBodyKind::externally_tagged_variant(variant.ident));
    case Style::Struct:
      break;
  }
  return deserialize_struct(params, variant.fields, attrs,
                            StructBodyKind::externally_tagged_variant(variant.ident));
}

Fragment deserialize_externally_tagged_newtype_variant(const platform::TokenNode& variant_ident,
                                                       const Parameters& params,
                                                       const internals::ast::Field& field,
                                                       const internals::attr::Container& attrs) {
  // A skipped field is not read: the Serialize side writes a unit variant
  // when it skips the field too, else a newtype whose content is passed over.
  static const TokenTemplate k_skipped{
      "_korvo::de::VariantAccess::unit_variant(__variant)?; "
      "_korvo::__private::Ok(«this_value»::«variant»(«default»))"};
  static const TokenTemplate k_skipped_newtype{
      "_korvo::de::VariantAccess::newtype_variant::<_korvo::de::IgnoredAny>(__variant)?; "
      "_korvo::__private::Ok(«this_value»::«variant»(«default»))"};
  static const TokenTemplate k_with{
      "«wrapper» _korvo::__private::Result::map("
      "_korvo::de::VariantAccess::newtype_variant::<«wrapper_ty»>(__variant), "
      "|__wrapper| «this_value»::«variant»(__wrapper.value))"};
  static const TokenTemplate k_read{"_korvo::de::VariantAccess::newtype_variant::<«ty»>"};
  static const TokenTemplate k_plain{
      "_korvo::__private::Result::map(«read»(__variant), «this_value»::«variant»)"};

  TokenList this_value = params.printed.this_value;
  if (field.attrs.skip_deserializing()) {
    const TokenTemplate& skipped = field.attrs.skip_serializing() ? k_skipped : k_skipped_newtype;
    return Fragment::Block(
        skipped.expand({{"this_value", std::move(this_value)},
                        {"variant", variant_ident},
                        {"default", fragment::ExprArg(expr_is_missing(field, attrs))}}));
  }
  if (const auto* with = field.attrs.deserialize_with()) {
    WithWrapper wrapper = wrap_deserialize_field_with(params, field.ty, *with);
    return Fragment::Block(k_with.expand({{"wrapper", std::move(wrapper.decl)},
                                          {"wrapper_ty", std::move(wrapper.type)},
                                          {"this_value", std::move(this_value)},
                                          {"variant", variant_ident}}));
  }
  TokenList read = k_read.expand({{"ty", platform::to_tokens(field.ty)}}, span_of(field.syntax));
  return Fragment::Expr(k_plain.expand({{"read", std::move(read)},
                                        {"this_value", std::move(this_value)},
                                        {"variant", variant_ident}}));
}

}  // namespace korvo::de
