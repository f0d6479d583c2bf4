// Compiled with the hot code, and named by the shim: a linker that meets the
// hot objects first for this symbol keeps their copies of the inline
// functions both classes emit, which the hot code calls.
#include "src/ffi.hpp"

KORVO_EXPORT void korvo_free_buffer(void* owner) noexcept {
  delete static_cast<korvo::platform::WireBuffer*>(owner);
}
