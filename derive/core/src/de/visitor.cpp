// Placeholder until this generator is written: every entry fails loudly.
#include "src/de/visitor.hpp"

#include "platform/internal_error.hpp"

namespace korvo::de {

platform::TokenList visitor_decl(const Parameters&, std::string_view) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList visitor_impl(const Parameters&, std::string_view, platform::TokenList) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList visitor_skeleton(const Parameters&, std::string_view, platform::TokenList) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList visitor_value(const Parameters&, std::string_view) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList expecting_method(std::string_view) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

}  // namespace korvo::de
