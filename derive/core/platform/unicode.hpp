// Unicode character properties and UTF-8 coding, from the generated tables.
//
// Every query takes any char32_t; values above U+10FFFF and surrogates have no
// property and map to themselves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::platform {

// The Unicode version the tables were generated from, e.g. "15.0.0".
std::string_view unicode_version();

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);
// The derived Uppercase / Lowercase properties (wider than the Lu / Ll categories).
bool is_uppercase(char32_t c);
bool is_lowercase(char32_t c);
bool is_grapheme_extend(char32_t c);
// False for control, format, surrogate, private-use and unassigned characters,
// for line and paragraph separators and for every space separator but U+0020:
// the characters a debug-form string writes as `\u{...}`.
bool is_printable(char32_t c);

// Simple (one code point to one code point) case mappings; `c` itself when the
// character has none.
char32_t to_upper_simple(char32_t c);
char32_t to_lower_simple(char32_t c);

// True for U+0000..U+10FFFF except the surrogates.
constexpr bool is_scalar_value(char32_t c) {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Decodes the character at `pos` and advances `pos` past it. Returns nullopt
// (leaving `pos` unchanged) at the end of the text and for any ill-formed
// sequence: a stray or missing continuation byte, an overlong form, a
// surrogate or a value above U+10FFFF.
std::optional<char32_t> decode_utf8_sequence(std::string_view text, size_t& pos);
// Inline for ASCII, which nearly all source text is: an out-of-line call
// returns the optional through memory and stalls on reading it back.
inline std::optional<char32_t> decode_utf8(std::string_view text, size_t& pos) {
  if (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
    return char32_t{static_cast<unsigned char>(text[pos++])};
  }
  return decode_utf8_sequence(text, pos);
}

// True if the whole of `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// Appends the UTF-8 form of `c`; throws InternalError unless `c` is a scalar value.
void append_utf8(std::string& out, char32_t c);

}  // namespace korvo::platform
