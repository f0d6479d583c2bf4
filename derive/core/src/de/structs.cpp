// Placeholder until this generator is written: every entry fails loudly.
#include "src/de/structs.hpp"

#include "platform/internal_error.hpp"

namespace korvo::de {

// The parameters are unnamed because the body reads none of them, so the result is the same
// whatever the attributes say.
fragment::Fragment deserialize_unit_struct(const Parameters&, const internals::attr::Container&) {
  // The throw is the only way out, so a caller can't mistake the outcome for an empty body. Under
  // ffi::call it is caught and reported as KORVO_INTERNAL_FAILURE instead of reaching the Rust
  // side.
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_tuple(const Parameters&, std::span<const internals::ast::Field>,
                                     const internals::attr::Container&, TupleBodyKind) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

platform::TokenList deserialize_newtype_struct(const platform::TokenList&, const Parameters&,
                                               const internals::ast::Field&) {
  // Throwing matters here because the plain TokenList has no error state: an empty list would be
  // spliced into the visitor as if there were simply no method to add.
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_seq(const platform::TokenList&, const Parameters&,
                                   std::span<const internals::ast::Field>, bool,
                                   const internals::attr::Container&, std::string_view) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_struct(const Parameters&, std::span<const internals::ast::Field>,
                                      const internals::attr::Container&, StructBodyKind) {
  // The `kind` argument is not looked at either, so plain structs and the variant kinds end the
  // same way.
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_map(const platform::TokenList&, const Parameters&,
                                   std::span<const internals::ast::Field>,
                                   const internals::attr::Container&, bool) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

}  // namespace korvo::de
