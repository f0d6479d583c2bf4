// Placeholder until this generator is written: every entry fails loudly.
#include "src/de/parameters.hpp"

#include "platform/internal_error.hpp"

namespace korvo::de {

platform::LifetimeSyntax BorrowedLifetimes::de_lifetime() const {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

std::optional<platform::LifetimeParamSyntax> BorrowedLifetimes::de_lifetime_param() const {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

BorrowedLifetimes borrowed_lifetimes(const internals::ast::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::GenericsSyntax build_generics(const internals::ast::Container&,
                                        const BorrowedLifetimes&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

bool needs_deserialize_bound(const internals::attr::Field&, const internals::attr::Variant*) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

bool requires_default(const internals::attr::Field&, const internals::attr::Variant*) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

Parameters Parameters::new_(const internals::ast::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

std::string Parameters::type_name() const {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

SplitGenerics split_with_de_lifetime(const Parameters&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

void de_type_generics_to_tokens(platform::GenericsSyntax, const BorrowedLifetimes&,
                                platform::TokenList&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList delife(const Parameters&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

}  // namespace korvo::de
