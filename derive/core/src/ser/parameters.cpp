#include "src/ser/parameters.hpp"

#include <utility>

#include "platform/internal_error.hpp"
#include "platform/template.hpp"
#include "src/bound.hpp"
#include "src/this.hpp"

namespace korvo::ser {

using internals::ast::Style;
using platform::TokenList;
using platform::TokenTemplate;

Parameters Parameters::new_(const internals::ast::Container& cont) {
  Parameters params;
  params.is_remote = cont.attrs.remote() != nullptr;
  static const platform::TokenNode k_self = platform::make_ident("self");
  static const platform::TokenNode k_remote_self = platform::make_ident("__self");
  params.self_ident = params.is_remote ? k_remote_self : k_self;
  params.this_type = this_::this_type(cont);
  params.this_value = this_::this_value(cont);
  if (cont.data.as_enum() != nullptr) {
    params.this_value_tokens = platform::to_tokens(params.this_value);
    params.this_value_tokens.freeze();
  }
  params.type_name_literal = cont.attrs.name().serialize_name().to_token();
  params.is_packed = cont.attrs.is_packed();
  params.generics = build_generics(cont);
  return params;
}

std::string Parameters::type_name() const {
  platform::internal_assert(!this_type.segments.empty(), "type path without segments");
  return this_type.segments.last().ident.text.str();
}

platform::GenericsSyntax build_generics(const internals::ast::Container& cont) {
  platform::GenericsSyntax generics = bound::without_defaults(cont.generics);
  generics = bound::with_where_predicates_from_fields(
      cont, std::move(generics), [](const internals::attr::Field& f) { return f.ser_bound(); });
  generics = bound::with_where_predicates_from_variants(
      cont, std::move(generics), [](const internals::attr::Variant& v) { return v.ser_bound(); });
  if (const auto* predicates = cont.attrs.ser_bound()) {
    return bound::with_where_predicates(std::move(generics), *predicates);
  }
  // At the call site and only read: built once.
  static const platform::PathSyntax k_serialize = [] {
    platform::PathSyntax path = platform::PathSyntax::from_ident(platform::make_ident("_korvo"));
    path.segments.push(platform::PathSegmentSyntax{platform::make_ident("Serialize"), {}}, "::");
    return path;
  }();
  return bound::with_bound(cont, std::move(generics), needs_serialize_bound, k_serialize);
}

bool needs_serialize_bound(const internals::attr::Field& field,
                           const internals::attr::Variant* variant) {
  // A skipped field is not serialized, one with serialize_with goes through that function, and one
  // with its own bound already states what it needs, so none of them asks for the inferred bound.
  bool field_needs = !field.skip_serializing() && field.serialize_with() == nullptr &&
                     field.ser_bound() == nullptr;
  if (variant == nullptr) return field_needs;
  // The same three attributes on the variant also cancel the bound: a plain field inside a skipped
  // variant gives false.
  return field_needs && !variant->skip_serializing() && variant->serialize_with() == nullptr &&
         variant->ser_bound() == nullptr;
}

TokenList get_member(const Parameters& params, const internals::ast::Field& field,
                     const platform::MemberSyntax& member) {
  static const TokenTemplate k_borrow{"&«self».«member»"};
  // A packed field may be unaligned: copy it out before borrowing.
  static const TokenTemplate k_borrow_packed{"&{«self».«member»}"};
  static const TokenTemplate k_constrain{"_korvo::__private::ser::constrain::<«ty»>(«inner»)"};
  static const TokenTemplate k_getter{
      "_korvo::__private::ser::constrain::<«ty»>(&«getter»(«self»))"};

  const auto* getter = field.attrs.getter();
  if (getter != nullptr) {
    if (!params.is_remote) {
      throw platform::InternalError(
          "internal error: entered unreachable code: getter is only allowed for remote impls");
    }
    return k_getter.expand({{"ty", platform::to_tokens(field.ty)},
                            {"getter", platform::to_tokens(*getter)},
                            {"self", params.self_ident}});
  }
  const TokenTemplate& borrow = params.is_packed ? k_borrow_packed : k_borrow;
  TokenList inner =
      borrow.expand({{"self", params.self_ident}, {"member", platform::to_token(member)}});
  if (!params.is_remote) return inner;
  return k_constrain.expand({{"ty", platform::to_tokens(field.ty)}, {"inner", std::move(inner)}});
}

platform::TemplateArg mut_if(bool is_mut) {
  static const platform::TokenNode k_mut = platform::make_ident("mut");
  if (!is_mut) return TokenList();
  return k_mut;
}

Style effective_style(const internals::ast::Variant& variant) {
  // The style is tested first, so front() runs only for a newtype variant and a unit variant's
  // empty field list is not touched.
  if (variant.style == Style::Newtype && variant.fields.front().attrs.skip_serializing()) {
    return Style::Unit;
  }
  return variant.style;
}

}  // namespace korvo::ser
