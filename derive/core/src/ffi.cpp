#include "src/ffi.hpp"

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "platform/syntax_error.hpp"

namespace korvo::ffi {
namespace {

using platform::WireBuffer;

// Hands `buffer`, made by `new`, to the caller, who frees it once.
void publish(WireBuffer* buffer, KorvoOutput* out) noexcept {
  out->records = buffer->records.data();
  out->record_count = buffer->records.size();
  out->text = buffer->text.data();
  out->text_len = buffer->text.size();
  out->owner = buffer;
}

uint32_t fail(const char* message, KorvoOutput* out) noexcept {
  *out = KorvoOutput{};
  try {
    WireBuffer buffer;
    buffer.text = message;
    publish(new WireBuffer(std::move(buffer)), out);
  } catch (...) {
    // No memory left for a copy: hand out an immutable literal, owned by no one.
    static constexpr char k_no_memory[] = "korvo: out of memory";
    out->text = k_no_memory;
    out->text_len = sizeof(k_no_memory) - 1;
  }
  return KORVO_INTERNAL_FAILURE;
}

}  // namespace

uint32_t call(const platform::WireTokens* in, KorvoOutput* out, Expansion expand,
              platform::WireRuns runs) noexcept {
  if (in == nullptr || out == nullptr) return KORVO_BAD_CALL;
  *out = KorvoOutput{};
  try {
    platform::TokenList output;
    try {
      output = expand(platform::decode_tokens(*in));
    } catch (const platform::NestingTooDeep& e) {
      output = platform::SyntaxError(e.span, "nesting too deep").to_compile_error();
    }
    publish(new WireBuffer(platform::encode_tokens(output, in->span_count, runs)), out);
    return KORVO_OK;
  } catch (const std::exception& e) {
    return fail(e.what(), out);
  } catch (...) {
    return fail("korvo: unknown internal failure", out);
  }
}

}  // namespace korvo::ffi
