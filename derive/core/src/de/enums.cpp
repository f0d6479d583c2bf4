// Placeholder until this generator is written: every entry fails loudly.
#include "src/de/enums.hpp"

#include "platform/internal_error.hpp"

namespace korvo::de {

// Defines the enum generator entry points so that each one throws InternalError with the same
// message. The arguments are left unnamed because none is read, so the outcome does not depend on
// the enum's variants or attributes. No function here calls another, and none returns a Fragment,
// so a caller gets an exception and never a partial result.
fragment::Fragment deserialize_enum(const Parameters&, Variants,
                                    const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_homogeneous_enum(const Parameters&, Variants,
                                                const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

// The throw also stands in for a return value, so no VariantEnum has to be built here.
VariantEnum prepare_enum_variant_enum(Variants) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_externally_tagged_enum(const Parameters&, Variants,
                                                      const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

// Takes the whole variant, while the newtype entry below takes only its identifier and single
// field.
fragment::Fragment deserialize_externally_tagged_variant(const Parameters&,
                                                         const internals::ast::Variant&,
                                                         const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_externally_tagged_newtype_variant(
    const platform::TokenNode&, const Parameters&, const internals::ast::Field&,
    const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

// The string_view is the tag's name; it does not own its text, so the caller keeps that alive for
// the call.
fragment::Fragment deserialize_internally_tagged_enum(const Parameters&, Variants,
                                                      const internals::attr::Container&,
                                                      std::string_view) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_internally_tagged_variant(const Parameters&,
                                                         const internals::ast::Variant&,
                                                         const internals::attr::Container&,
                                                         platform::TokenList) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

// The last two arguments are the tag name and then the content name, the order used by
// deserialize_homogeneous_enum. Both are string_view, so swapping them would still compile.
fragment::Fragment deserialize_adjacently_tagged_enum(const Parameters&, Variants,
                                                      const internals::attr::Container&,
                                                      std::string_view, std::string_view) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

fragment::Fragment deserialize_untagged_enum(const Parameters&, Variants,
                                             const internals::attr::Container&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

// The optional is taken by value: a caller that moved its tagged Fragment in does not get it back
// when this throws.
fragment::Fragment deserialize_untagged_enum_after(const Parameters&, Variants,
                                                   const internals::attr::Container&,
                                                   std::optional<fragment::Fragment>) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

// The deserializer tokens are taken by value here, so a caller can move them in.
fragment::Fragment deserialize_untagged_variant(const Parameters&, const internals::ast::Variant&,
                                                const internals::attr::Container&,
                                                platform::TokenList) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

// The deserializer is a const reference here, unlike in the entry above, so the caller's tokens
// stay intact after the call.
fragment::Fragment deserialize_untagged_newtype_variant(const platform::TokenNode&,
                                                        const Parameters&,
                                                        const internals::ast::Field&,
                                                        const platform::TokenList&) {
  throw platform::InternalError("korvo: this Deserialize generator is not built yet");
}

}  // namespace korvo::de
