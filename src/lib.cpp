#include "src/lib.hpp"

#include "src/ffi.hpp"

namespace korvo {

// The generators are not wired in yet: both derives expand to nothing.
platform::TokenList derive_serialize(const platform::TokenList&) {
  return {};
}
platform::TokenList derive_deserialize(const platform::TokenList&) {
  return {};
}

}  // namespace korvo

KORVO_EXPORT uint32_t korvo_derive_serialize(const korvo::platform::WireTokens* in,
                                             KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::derive_serialize);
}

KORVO_EXPORT uint32_t korvo_derive_deserialize(const korvo::platform::WireTokens* in,
                                               KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::derive_deserialize);
}
