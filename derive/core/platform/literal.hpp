// Literal texts: recognising one literal token, reading the value of string,
// char and integer literals, and writing values back in the escaped forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::platform {

enum class LiteralKind : uint8_t { Integer, Float, Char, Byte, Str, ByteStr, CStr };

// What classify_literal found. `suffix` points into the classified text.
struct LiteralInfo {
  LiteralKind kind;
  bool raw = false;  // r"..", br"..", cr".."
  std::string_view suffix;
};

// The kind of `text` if the whole of it is exactly one well-formed literal
// token: escapes valid for its kind, digits valid for its base, and any
// identifier as suffix (as the compiler's lexer accepts them; whether a
// suffix is allowed is a later question). A leading `-` is not part of a
// literal.
std::optional<LiteralInfo> classify_literal(std::string_view text);

// True for the integer type suffixes `u8` .. `u128`, `usize`, `i8` .. `i128`, `isize`.
bool is_int_suffix(std::string_view suffix);

// True if `text` is a literal a template may write: classify_literal accepts
// it, strings, chars and bytes have no suffix, integers have none or an
// integer type suffix (a decimal one may also take `f32`/`f64`), floats none or
// `f32`/`f64`.
bool is_template_literal(std::string_view text);

struct StringLiteralValue {
  std::string value;   // unescaped, UTF-8
  std::string suffix;  // empty if none
};

// The value of a string literal `"..."` or raw string `r#"..."#` with an
// optional suffix. Handles every escape, including `\u{...}` and a line
// continuation (backslash, line feed, then whitespace skipped). Nullopt for
// anything else: malformed text, trailing tokens, byte and C strings.
std::optional<StringLiteralValue> parse_string_literal(std::string_view source);
// The same into `value` and `suffix`; false (both then unspecified) where
// parse_string_literal gives nullopt.
bool parse_string_literal_into(std::string_view source, std::string& value, std::string& suffix);

struct ByteStringLiteralValue {
  std::string bytes;
  std::string suffix;
};

// The bytes of `b"..."` or `br#"..."#`; nullopt for anything else.
std::optional<ByteStringLiteralValue> parse_byte_string_literal(std::string_view source);

struct CharLiteralValue {
  char32_t value;
  std::string suffix;
};

// The value of a char literal `'x'`; nullopt for anything else (byte literals included).
std::optional<CharLiteralValue> parse_char_literal(std::string_view source);

struct IntLiteralValue {
  uint64_t value;      // meaningful only when !overflow
  bool overflow;       // the digits do not fit 64 bits
  std::string suffix;  // as written; may be a float suffix on a decimal literal (`1f32`)
};

// The value of an integer literal: decimal, `0x`, `0o` or `0b`, `_` separators,
// optional suffix. Nullopt for anything else, floats included.
std::optional<IntLiteralValue> parse_int_literal(std::string_view source);

// The debug form of a string: the text in double quotes, with `\0`, `\t`, `\r`,
// `\n`, `\\` and `\"` escaped, and every character that extends a grapheme or
// is not printable written `\u{h}` (lower-case hex, no leading zeros). A single
// quote stays as is. This is also a valid string literal with that value.
// Throws InternalError if `utf8` is not well-formed UTF-8.
std::string escape_debug(std::string_view utf8);
// True if `utf8` is printable ASCII without `"` or `\`: then escape_debug only
// adds the quotes, and a string literal of exactly that text has this value.
bool is_plain_debug_text(std::string_view utf8);

// A byte string literal `b"..."` holding `bytes`: printable ASCII as is except
// `"` and `\`, the `\0 \t \r \n \\ \"` escapes, every other byte `\xhh`.
std::string escape_byte_string(std::string_view bytes);

}  // namespace korvo::platform
