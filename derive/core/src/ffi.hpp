// The C ABI shared by every entry point the Rust shims call.
//
// Ownership: C++ allocates every output buffer; the caller reads it and hands
// `owner` back to `korvo_free_buffer` exactly once (a null owner is allowed).
// Nothing unwinds across the boundary: every failure becomes a status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/token.hpp"
#include "platform/wire.hpp"

#define KORVO_EXPORT extern "C" __attribute__((visibility("default")))

// Tokens on success; on failure `text` holds the message and there are no records.
struct KorvoOutput {
  const korvo::platform::WireRecord* records;
  size_t record_count;
  const char* text;
  size_t text_len;
  void* owner;
};

enum KorvoStatus : uint32_t {
  KORVO_OK = 0,
  // `text` is a message for the compiler to show as the derive's failure.
  KORVO_INTERNAL_FAILURE = 1,
  // The caller passed a null pointer; nothing was written.
  KORVO_BAD_CALL = 2,
};

KORVO_EXPORT void korvo_free_buffer(void* owner) noexcept;

namespace korvo::ffi {

using Expansion = platform::TokenList (*)(const platform::TokenList&);

// Decodes `in`, runs `expand`, encodes its result into `out`. Catches everything.
uint32_t call(const platform::WireTokens* in, KorvoOutput* out, Expansion expand,
              platform::WireRuns runs = platform::WireRuns::Text) noexcept;

}  // namespace korvo::ffi
