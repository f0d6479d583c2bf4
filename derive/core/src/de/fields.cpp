// Placeholder until this generator is written: every entry fails loudly.
#include "src/de/fields.hpp"

#include "platform/internal_error.hpp"

namespace korvo::de {

platform::TokenNode field_i(uint64_t) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

WithWrapper wrap_deserialize_with(const Parameters&, platform::TokenList,
                                  const platform::ExprPathSyntax&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

WithWrapper wrap_deserialize_field_with(const Parameters&, const platform::TypeSyntax&,
                                        const platform::ExprPathSyntax&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

VariantWithWrapper wrap_deserialize_variant_with(const Parameters&, const internals::ast::Variant&,
                                                 const platform::ExprPathSyntax&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList unwrap_to_variant_closure(const Parameters&, const internals::ast::Variant&,
                                              bool) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment expr_is_missing(const internals::ast::Field&,
                                   const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList expr_is_missing_seq(uint64_t, const internals::ast::Field&,
                                        const internals::attr::Container&, std::string_view) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

internals::ast::Style effective_style(const internals::ast::Variant&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

bool has_flatten(std::span<const internals::ast::Field>) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

}  // namespace korvo::de
