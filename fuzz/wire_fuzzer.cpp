// Decodes arbitrary token buffers as the shim would send them: every input
// must give tokens or an InternalError, and whatever decodes must encode and
// decode again to the same records.
//
// Input layout: byte 0 is the span count, bytes 1-2 the text length (clamped
// to what is left), then the text, then 24-byte records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/wire.hpp"

using namespace korvo::platform;

namespace {

bool same(const WireBuffer& a, const WireBuffer& b) {
  if (a.text != b.text || a.records.size() != b.records.size()) return false;
  size_t bytes = a.records.size() * sizeof(WireRecord);
  return bytes == 0 || std::memcmp(a.records.data(), b.records.data(), bytes) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint32_t span_count = data[0];
  size_t text_len = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
  const char* text = reinterpret_cast<const char*>(data + 3);
  size_t rest = size - 3 - text_len;
  std::vector<WireRecord> records(rest / sizeof(WireRecord));
  if (!records.empty()) {
    std::memcpy(records.data(), data + 3 + text_len, records.size() * sizeof(WireRecord));
  }
  TokenList decoded;
  try {
    decoded = decode_tokens(WireTokens{records.data(), records.size(), text, text_len, span_count});
  } catch (const InternalError&) {
    return 0;
  }
  // What decoded is well formed, so encoding it must not fail, with text runs
  // (a reply) or without (what the decoder reads back).
  (void)encode_tokens(decoded, span_count, WireRuns::Text);
  WireBuffer once = encode_tokens(decoded, span_count, WireRuns::RecordsOnly);
  WireBuffer twice =
      encode_tokens(decode_tokens(WireTokens{once.records.data(), once.records.size(),
                                             once.text.data(), once.text.size(), span_count}),
                    span_count, WireRuns::RecordsOnly);
  if (!same(once, twice)) std::abort();
  return 0;
}
