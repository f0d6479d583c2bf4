// Small pieces the struct and enum generators share: positional identifiers,
// the `__DeserializeWith` wrapper, variant unwrap closures, the values of
// missing fields.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/syntax.hpp"
#include "platform/token.hpp"
#include "src/de/parameters.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"

namespace korvo::de {

// `__field«i»` at the call site.
platform::TokenNode field_i(uint64_t i);

struct WithWrapper {
  platform::TokenList decl;  // the wrapper declaration and its impl
  platform::TokenList type;  // `__DeserializeWith «de_ty_generics»`
};
WithWrapper wrap_deserialize_with(const Parameters& params, platform::TokenList value_ty,
                                  const platform::ExprPathSyntax& path);
WithWrapper wrap_deserialize_field_with(const Parameters& params, const platform::TypeSyntax& ty,
                                        const platform::ExprPathSyntax& path);

struct VariantWithWrapper {
  platform::TokenList decl;
  platform::TokenList type;
  platform::TokenList unwrap;  // closure turning the wrapper into the variant
};
VariantWithWrapper wrap_deserialize_variant_with(const Parameters& params,
                                                 const internals::ast::Variant& variant,
                                                 const platform::ExprPathSyntax& path);

platform::TokenList unwrap_to_variant_closure(const Parameters& params,
                                              const internals::ast::Variant& variant,
                                              bool with_wrapper);

// The value of a field a map lacks; always an expression fragment.
fragment::Fragment expr_is_missing(const internals::ast::Field& field,
                                   const internals::attr::Container& attrs);
// The value of the element at `index` a sequence lacks.
platform::TokenList expr_is_missing_seq(uint64_t index, const internals::ast::Field& field,
                                        const internals::attr::Container& attrs,
                                        std::string_view expecting);
// The same with the expecting text already a string literal, made once per body.
platform::TokenList expr_is_missing_seq(uint64_t index, const internals::ast::Field& field,
                                        const internals::attr::Container& attrs,
                                        const platform::TokenNode& expecting);

// `«path»()`, the parentheses spanned at the path: a default function's call.
platform::TokenList call_path(const platform::ExprPathSyntax& path);

// A newtype variant whose field is skipped both ways counts as a unit
// variant, as the Serialize side writes it so.
internals::ast::Style effective_style(const internals::ast::Variant& variant);

// Some field is flattened and not skipped when deserializing.
bool has_flatten(std::span<const internals::ast::Field> fields);

}  // namespace korvo::de
