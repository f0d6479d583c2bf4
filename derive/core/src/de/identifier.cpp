// Placeholder until this generator is written: every entry fails loudly.
#include "src/de/identifier.hpp"

#include "platform/internal_error.hpp"

namespace korvo::de {

fragment::Fragment deserialize_generated_identifier(const std::vector<FieldWithAliases>&, bool,
                                                    bool, std::optional<platform::TokenList>,
                                                    std::optional<platform::TokenList>) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList deserialize_field_identifier(const std::vector<FieldWithAliases>&,
                                                 const internals::attr::Container&, bool) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_custom_identifier(const Parameters&,
                                                 std::span<const internals::ast::Variant>,
                                                 const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_identifier(const platform::TokenList&,
                                          const std::vector<FieldWithAliases>&, bool,
                                          std::optional<platform::TokenList>,
                                          std::optional<platform::TokenList>, bool,
                                          const std::string*) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

}  // namespace korvo::de
