/*
 * Each export passes both pointers and its derive to ffi::call; being noexcept, it would terminate
 * if an exception got out of that call.
 */
#include "src/lib.hpp"

#include "src/ffi.hpp"

KORVO_EXPORT uint32_t korvo_derive_serialize(const korvo::platform::WireTokens* in,
                                             KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::derive_serialize);
}

KORVO_EXPORT uint32_t korvo_derive_deserialize(const korvo::platform::WireTokens* in,
                                               KorvoOutput* out) noexcept {
  return korvo::ffi::call(in, out, korvo::derive_deserialize);
}
