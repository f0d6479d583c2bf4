// Lookups in the generated tables and UTF-8 coding.
#include "platform/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/internal_error.hpp"
#include "platform/unicode_tables.hpp"

namespace korvo::platform {

namespace {

using unicode_tables::CaseMapping;
using unicode_tables::CodeRange;

// With ranges 10..20 and 30..40, a `c` of 25 stops at 30..40, whose start lies above it, so the
// answer is false.
bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
  // The first range that ends at or after `c`; `c` is in the table iff that range starts at or
  // before it.
  auto it = std::lower_bound(ranges.begin(), ranges.end(), c,
                             [](const CodeRange& r, char32_t v) { return r.last < v; });
  return it != ranges.end() && it->first <= c;
}

// The search stops at the first entry whose `from` is not below `c`, which may belong to a later
// character, so only an exact match is used.
char32_t map_case(std::span<const CaseMapping> mappings, char32_t c) {
  auto it = std::lower_bound(mappings.begin(), mappings.end(), c,
                             [](const CaseMapping& m, char32_t v) { return m.from < v; });
  return it != mappings.end() && it->from == c ? it->to : c;
}

}  // namespace

std::string_view unicode_version() {
  return unicode_tables::kUnicodeVersion;
}

bool is_xid_start(char32_t c) {
  // `_` is refused here although `is_xid_continue` accepts it, so a caller that allows a leading
  // underscore must test for it separately.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_ranges(unicode_tables::xid_start(), c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return in_ranges(unicode_tables::xid_continue(), c);
}

bool is_uppercase(char32_t c) {
  return in_ranges(unicode_tables::uppercase(), c);
}
bool is_lowercase(char32_t c) {
  return in_ranges(unicode_tables::lowercase(), c);
}
bool is_grapheme_extend(char32_t c) {
  return in_ranges(unicode_tables::grapheme_extend(), c);
}

bool is_printable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  return in_ranges(unicode_tables::printable(), c);
}

char32_t to_upper_simple(char32_t c) {
  return map_case(unicode_tables::to_upper(), c);
}
char32_t to_lower_simple(char32_t c) {
  return map_case(unicode_tables::to_lower(), c);
}

std::optional<char32_t> decode_utf8_sequence(std::string_view text, size_t& pos) {
  // Also keeps `text.size() - pos` below from wrapping around.
  if (pos >= text.size()) return std::nullopt;
  // Plain `char` may be signed, which would turn bytes from 0x80 up into negative values.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return char32_t{lead};
  }
  size_t length;
  char32_t value;
  char32_t minimum;
  // `minimum` is the smallest value that needs this length: 0xC0 0x80 yields 0, below 0x80, and is
  // refused as overlong.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;  // a continuation byte or 0xF8..0xFF
  }
  if (text.size() - pos < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six low bits: for E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  // The bit patterns alone admit ED A0 80 (0xD800) and F4 90 80 80 (0x110000); the scalar check
  // refuses both.
  if (value < minimum || !is_scalar_value(value)) return std::nullopt;
  pos += length;
  return value;
}

bool is_valid_utf8(std::string_view text) {
  size_t pos = 0;
  // Eight ASCII bytes at a time first: the high bit of none is set.
  while (text.size() - pos >= 8) {
    uint64_t word;
    // Copied because `text` may be unaligned; byte order is irrelevant, as the mask is the same
    // for every byte.
    std::memcpy(&word, text.data() + pos, 8);
    // `pos` stays at the start of this word, so the loop below goes over its bytes one character
    // at a time.
    if ((word & 0x8080808080808080ULL) != 0) break;
    pos += 8;
  }
  while (pos < text.size()) {
    // Token text is almost all ASCII: skip runs of it without decoding.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
    } else if (!decode_utf8(text, pos)) {
      return false;
    }
  }
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  // Checked before the first write, so a refused value leaves `out` unchanged.
  internal_assert(is_scalar_value(c), "append_utf8: not a Unicode scalar value");
  auto put = [&](uint32_t b) { out.push_back(static_cast<char>(b)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes 0xE2, 0x82, 0xAC: the top four bits, then six and six.
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

}  // namespace korvo::platform
