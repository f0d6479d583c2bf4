// Literal recognition, unescaping and escaping.
//
// The rules are the compiler's lexer rules for one literal token: which
// escapes each quoted kind takes, which characters must be escaped, raw
// string delimiters, digits per base, exponents and suffixes.
#include "platform/literal.hpp"

#include <cstring>
#include <limits>

#include "platform/internal_error.hpp"
#include "platform/token.hpp"
#include "platform/unicode.hpp"

namespace korvo::platform {

namespace {

// The raw-string delimiter limit of the compiler.
constexpr size_t kMaxRawHashes = 255;

bool is_byte_kind(LiteralKind k) {
  return k == LiteralKind::Byte || k == LiteralKind::ByteStr;
}

bool is_string_kind(LiteralKind k) {
  return k == LiteralKind::Str || k == LiteralKind::ByteStr || k == LiteralKind::CStr;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Returns -1 for anything that is not a hex digit, `_` included, so callers must test the sign
// before using the result.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The `r#` test comes first, so a raw identifier is refused as a suffix whatever is_valid_ident
// says about it.
bool is_valid_suffix(std::string_view suffix) {
  return suffix.empty() || (!suffix.starts_with("r#") && is_valid_ident(suffix));
}

// For byte kinds `c` must fit one byte. The callers ensure it: `\x` yields at most 0xFF, and
// allowed_unescaped refuses unescaped characters from 0x80 up.
void append_value(std::string& out, LiteralKind kind, char32_t c) {
  if (is_byte_kind(kind)) {
    out.push_back(static_cast<char>(c));
  } else {
    append_utf8(out, c);
  }
}

// `\u{...}` after the `u`: 1 to 6 hex digits, `_` allowed after the first.
bool read_unicode_escape(std::string_view body, size_t& pos, char32_t& value) {
  if (pos >= body.size() || body[pos] != '{') return false;
  ++pos;
  if (pos >= body.size() || hex_value(body[pos]) < 0) return false;
  value = 0;
  int digits = 0;
  while (pos < body.size() && body[pos] != '}') {
    char c = body[pos++];
    if (c == '_') continue;
    int d = hex_value(c);
    // Underscores are skipped before this count, so `1F_600` has five digits and gives 0x1F600.
    // The limit of six keeps `value` below 0x1000000, so the multiplication cannot overflow.
    if (d < 0 || ++digits > 6) return false;
    value = value * 16 + static_cast<char32_t>(d);
  }
  if (pos >= body.size()) return false;
  ++pos;  // `}`
  // Six digits can still spell a number that is no character, such as 110000, so the range is
  // checked once the value is complete.
  return is_scalar_value(value);
}

// One escape starting at the backslash at `pos`.
bool unescape_one(std::string_view body, size_t& pos, LiteralKind kind, std::string& out) {
  // `pos` is at the backslash; on success it ends just past the whole escape. On failure `pos` may
  // already have moved, and callers give up on the literal.
  if (pos + 1 >= body.size()) return false;
  char e = body[pos + 1];
  pos += 2;
  char32_t value;
  switch (e) {
    case 'n':
      value = '\n';
      break;
    case 'r':
      value = '\r';
      break;
    case 't':
      value = '\t';
      break;
    case '0':
      value = 0;
      break;
    case '\\':
    case '\'':
    case '"':
      value = static_cast<unsigned char>(e);
      break;
    case 'x': {
      if (pos + 2 > body.size()) return false;
      int hi = hex_value(body[pos]);
      int lo = hex_value(body[pos + 1]);
      if (hi < 0 || lo < 0) return false;
      pos += 2;
      value = static_cast<char32_t>(hi * 16 + lo);
      // In Str and Char `\x` stops at 7F, because there it names a character; byte kinds and C
      // strings take the full range up to FF.
      bool wide_ok = is_byte_kind(kind) || kind == LiteralKind::CStr;
      if (value > 0x7F && !wide_ok) return false;
      if (kind == LiteralKind::CStr) {
        // A C string holds bytes: `\x80`..`\xff` are single bytes, not characters.
        if (value == 0) return false;
        // append_value would encode the number as a character here: `\xff` would become the two
        // bytes C3 BF instead of the single byte FF.
        out.push_back(static_cast<char>(value));
        return true;
      }
      break;
    }
    case 'u':
      if (is_byte_kind(kind) || !read_unicode_escape(body, pos, value)) return false;
      break;
    // A backslash before a line break joins lines: the break and all following blanks and newlines
    // are dropped and nothing is appended. Char and Byte literals have no such form.
    case '\n':
      if (!is_string_kind(kind)) return false;
      while (pos < body.size() &&
             (body[pos] == ' ' || body[pos] == '\t' || body[pos] == '\n' || body[pos] == '\r')) {
        ++pos;
      }
      return true;
    default:
      return false;
  }
  if (kind == LiteralKind::CStr && value == 0) return false;
  append_value(out, kind, value);
  return true;
}

// A character written as itself in a quoted or raw body.
bool allowed_unescaped(char32_t c, LiteralKind kind) {
  if (c == '\r') return false;  // a bare carriage return is never allowed
  // Byte literals can hold values from 0x80 up only through `\x` escapes.
  if (is_byte_kind(kind) && c >= 0x80) return false;
  if (kind == LiteralKind::CStr && c == 0) return false;
  if ((kind == LiteralKind::Char || kind == LiteralKind::Byte) &&
      (c == '\n' || c == '\t' || c == '\'')) {
    return false;
  }
  return true;
}

// How many bytes from `pos` on are ASCII that stands for itself in a string
// or byte string: everything but a backslash (unless raw), CR and NUL.
size_t plain_ascii_run(std::string_view body, size_t pos, bool raw) {
  // Stopping at CR and NUL sends them through allowed_unescaped, which refuses CR in every kind
  // and NUL in C strings. Copying them as part of a run would skip that check.
  size_t end = pos;
  while (end < body.size()) {
    auto b = static_cast<unsigned char>(body[end]);
    if (b >= 0x80 || b == '\r' || b == 0 || (b == '\\' && !raw)) break;
    ++end;
  }
  return end - pos;
}

// Alternates between copying plain runs and handling one escape or one character. On false, `out`
// may hold a partial value and must be discarded.
bool unescape_body(std::string_view body, LiteralKind kind, bool raw, std::string& out) {
  // Char and Byte take the slow path for every character, since a plain run would let through an
  // unescaped tab, newline or `'`, which they forbid.
  bool runs = kind != LiteralKind::Char && kind != LiteralKind::Byte;
  if (runs) out.reserve(body.size());
  size_t pos = 0;
  while (pos < body.size()) {
    if (runs) {
      size_t n = plain_ascii_run(body, pos, raw);
      out.append(body.substr(pos, n));
      pos += n;
      // The run may have reached the end, and body[pos] is read next.
      if (pos == body.size()) break;
    }
    if (body[pos] == '\\' && !raw) {
      if (!unescape_one(body, pos, kind, out)) return false;
      continue;
    }
    auto c = decode_utf8(body, pos);
    if (!c || !allowed_unescaped(*c, kind)) return false;
    append_value(out, kind, *c);
  }
  return true;
}

struct QuotedLiteral {
  LiteralKind kind;
  bool raw;
  std::string value;  // UTF-8 for Str and Char, bytes for the others
  // A view into the parsed text, so it is valid only while that text lives; `value` is an owned
  // copy.
  std::string_view suffix;
};

// The first unescaped `quote` at or after `pos`, or npos.
size_t find_closing(std::string_view text, size_t pos, char quote) {
  while (pos < text.size()) {
    if (text[pos] == '\\') {
      // Skipping two bytes keeps an escaped quote from ending the literal: in `"a\"b"` the scan
      // goes from the backslash at 2 to `b` at 4 and returns 5. The jump may pass the end of the
      // text, which the loop condition handles.
      pos += 2;
    } else if (text[pos] == quote) {
      return pos;
    } else {
      ++pos;
    }
  }
  return std::string_view::npos;
}

// Reads prefix, delimiter, body and suffix in that order. The text must be exactly one literal:
// whatever follows the closing delimiter has to be a valid suffix, or the result is nullopt.
std::optional<QuotedLiteral> parse_quoted(std::string_view text) {
  QuotedLiteral lit{LiteralKind::Str, false, {}, {}};
  size_t pos = 0;
  if (text.starts_with("b")) {
    lit.kind = text.starts_with("b'") ? LiteralKind::Byte : LiteralKind::ByteStr;
    pos = 1;
  } else if (text.starts_with("c")) {
    lit.kind = LiteralKind::CStr;
    pos = 1;
  } else if (text.starts_with("'")) {
    lit.kind = LiteralKind::Char;
  }
  if (lit.kind != LiteralKind::Char && lit.kind != LiteralKind::Byte && pos < text.size() &&
      text[pos] == 'r') {
    lit.raw = true;
    ++pos;
  }

  std::string_view body;
  if (lit.raw) {
    size_t hashes = 0;
    while (pos < text.size() && text[pos] == '#') ++hashes, ++pos;
    // A `"` must follow the hashes, so a raw identifier such as `r#abc` is refused here.
    if (hashes > kMaxRawHashes || pos >= text.size() || text[pos] != '"') return std::nullopt;
    ++pos;
    // The body ends at the first quote followed by enough hashes. For `r#"a"b"#` the terminator is
    // `"#`, so the inner quote does not match and the body is `a"b`.
    std::string terminator = "\"" + std::string(hashes, '#');
    size_t end = text.find(terminator, pos);
    if (end == std::string_view::npos) return std::nullopt;
    body = text.substr(pos, end - pos);
    pos = end + terminator.size();
  } else {
    char quote = lit.kind == LiteralKind::Char || lit.kind == LiteralKind::Byte ? '\'' : '"';
    if (pos >= text.size() || text[pos] != quote) return std::nullopt;
    ++pos;
    size_t end = find_closing(text, pos, quote);
    if (end == std::string_view::npos) return std::nullopt;
    body = text.substr(pos, end - pos);
    pos = end + 1;
  }

  if (!unescape_body(body, lit.kind, lit.raw, lit.value)) return std::nullopt;
  if (lit.kind == LiteralKind::Char) {
    size_t p = 0;
    // Exactly one character must use up the whole value: for `'ab'` decoding stops at byte 1 of 2,
    // and the literal is refused.
    if (!decode_utf8(lit.value, p) || p != lit.value.size()) return std::nullopt;
  } else if (lit.kind == LiteralKind::Byte && lit.value.size() != 1) {
    // Counted after unescaping, so `b'\xff'` is one byte and passes, while `b''` and `b'ab'` fail.
    return std::nullopt;
  }
  lit.suffix = text.substr(pos);
  if (!is_valid_suffix(lit.suffix)) return std::nullopt;
  return lit;
}

// Both views point into the text given to parse_number and must not outlive it.
struct NumberLiteral {
  LiteralKind kind;
  unsigned base;
  std::string_view digits;  // without the base prefix, `_` included
  std::string_view suffix;
};

bool is_digit_of(char c, unsigned base) {
  int d = hex_value(c);
  return d >= 0 && static_cast<unsigned>(d) < base;
}

// [0-9_]* from `pos`; true if at least one digit was among them.
bool eat_decimal(std::string_view text, size_t& pos) {
  bool any = false;
  while (pos < text.size() && (is_digit(text[pos]) || text[pos] == '_')) {
    any = any || text[pos] != '_';
    ++pos;
  }
  return any;
}

// Takes unsigned numbers only; a leading `-` is not a digit and gives nullopt.
std::optional<NumberLiteral> parse_number(std::string_view text) {
  if (text.empty() || !is_digit(text[0])) return std::nullopt;
  NumberLiteral lit{LiteralKind::Integer, 10, {}, {}};
  size_t pos = 0;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'o' || text[1] == 'b')) {
    lit.base = text[1] == 'x' ? 16 : text[1] == 'o' ? 8 : 2;
    pos = 2;
    size_t start = pos;
    bool any = false;
    // Like the compiler, take every decimal digit (and hex letters in base 16),
    // then refuse digits too large for the base.
    while (pos < text.size() && (text[pos] == '_' || is_digit(text[pos]) ||
                                 (lit.base == 16 && hex_value(text[pos]) >= 0))) {
      if (text[pos] != '_') {
        // Refusing here keeps `0b12` from being read as `0b1` with something after it. In base 16
        // the letters of `f32` are digits, so `0x1f32` has digits `1f32` and no suffix.
        if (!is_digit_of(text[pos], lit.base)) return std::nullopt;
        any = true;
      }
      ++pos;
    }
    if (!any) return std::nullopt;
    lit.digits = text.substr(start, pos - start);
  } else {
    // The result can be ignored: the first character is known to be a digit.
    eat_decimal(text, pos);
    lit.digits = text.substr(0, pos);
    if (pos < text.size() && text[pos] == '.') {
      // `1.` alone is a float; `1.x` and `1..` are not one token.
      lit.kind = LiteralKind::Float;
      ++pos;
      if (pos < text.size()) {
        // After the point only a digit or the end is accepted, so `1._5` and `1.e5` are refused.
        if (!is_digit(text[pos])) return std::nullopt;
        eat_decimal(text, pos);
      }
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
      lit.kind = LiteralKind::Float;
      ++pos;
      if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
      // Once an `e` follows the digits, an exponent is required: `1em` is refused rather than read
      // as 1 with the suffix `em`.
      if (!eat_decimal(text, pos)) return std::nullopt;
    }
  }
  // The suffix does not change the kind: `1f32` stays Integer with the suffix `f32`, and callers
  // have to look at the suffix themselves.
  lit.suffix = text.substr(pos);
  if (!is_valid_suffix(lit.suffix)) return std::nullopt;
  return lit;
}

bool is_float_suffix(std::string_view s) {
  return s == "f32" || s == "f64";
}

// Digits are produced lowest first and then written in reverse, without leading zeros. The
// do-while makes 0 come out as `0`, and eight places hold any 32-bit value.
void append_hex(std::string& out, uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buffer[8];
  int n = 0;
  do {
    buffer[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out.push_back(buffer[--n]);
}

}  // namespace

bool is_int_suffix(std::string_view s) {
  static constexpr std::string_view kSuffixes[] = {"u8", "u16", "u32", "u64", "u128", "usize",
                                                   "i8", "i16", "i32", "i64", "i128", "isize"};
  for (auto suffix : kSuffixes) {
    if (s == suffix) return true;
  }
  return false;
}

// The first character decides between number and quoted forms. Quoted text is fully unescaped, so
// a bad escape gives nullopt too. The returned suffix is a view into `text`.
std::optional<LiteralInfo> classify_literal(std::string_view text) {
  if (!text.empty() && is_digit(text[0])) {
    auto number = parse_number(text);
    if (!number) return std::nullopt;
    return LiteralInfo{number->kind, false, number->suffix};
  }
  auto quoted = parse_quoted(text);
  if (!quoted) return std::nullopt;
  return LiteralInfo{quoted->kind, quoted->raw, quoted->suffix};
}

bool is_template_literal(std::string_view text) {
  if (!text.empty() && is_digit(text[0])) {
    auto number = parse_number(text);
    if (!number) return false;
    std::string_view s = number->suffix;
    // The base matters for `0b1f32` or `0o7f64`, where the scan leaves a float suffix behind;
    // these are refused. `1f32` passes although its kind is Integer.
    if (s.empty() || (is_float_suffix(s) && number->base == 10)) return true;
    return number->kind == LiteralKind::Integer && is_int_suffix(s);
  }
  auto quoted = parse_quoted(text);
  return quoted && quoted->suffix.empty();
}

bool parse_string_literal_into(std::string_view source, std::string& value, std::string& suffix) {
  // Nearly every string is `"text"` in printable ASCII without a quote or a
  // backslash: its value is the text between the quotes, with no suffix.
  if (source.size() >= 2 && source.front() == '"' && source.back() == '"') {
    std::string_view body = source.substr(1, source.size() - 2);
    // A body with a tab, a non-ASCII character, a quote or a backslash falls through to the full
    // parser, as do raw strings and strings with a suffix.
    if (is_plain_debug_text(body)) {
      value.assign(body);
      suffix.clear();
      return true;
    }
  }
  auto lit = parse_quoted(source);
  // On failure neither output has been touched.
  if (!lit || lit->kind != LiteralKind::Str) return false;
  value = std::move(lit->value);
  suffix.assign(lit->suffix);
  return true;
}

std::optional<StringLiteralValue> parse_string_literal(std::string_view source) {
  std::optional<StringLiteralValue> out(std::in_place);
  if (!parse_string_literal_into(source, out->value, out->suffix)) return std::nullopt;
  return out;
}

std::optional<ByteStringLiteralValue> parse_byte_string_literal(std::string_view source) {
  auto lit = parse_quoted(source);
  if (!lit || lit->kind != LiteralKind::ByteStr) return std::nullopt;
  return ByteStringLiteralValue{std::move(lit->value), std::string(lit->suffix)};
}

std::optional<CharLiteralValue> parse_char_literal(std::string_view source) {
  auto lit = parse_quoted(source);
  if (!lit || lit->kind != LiteralKind::Char) return std::nullopt;
  size_t pos = 0;
  // The dereference relies on parse_quoted having already decoded this same value as exactly one
  // character.
  char32_t value = *decode_utf8(lit->value, pos);
  return CharLiteralValue{value, std::string(lit->suffix)};
}

std::optional<IntLiteralValue> parse_int_literal(std::string_view source) {
  auto lit = parse_number(source);
  if (!lit || lit->kind != LiteralKind::Integer) return std::nullopt;
  IntLiteralValue result{0, false, std::string(lit->suffix)};
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (char c : lit->digits) {
    if (c == '_') continue;
    auto d = static_cast<uint64_t>(hex_value(c));
    // True exactly when value * base + d would exceed the maximum. In base 10 with
    // 1844674407370955161 so far, the digit 5 still fits (the limit is that same number), while 6
    // lowers the limit to 1844674407370955160 and sets the flag.
    if (result.value > (kMax - d) / lit->base) result.overflow = true;
    result.value = result.value * lit->base + d;
  }
  // After an overflow the value has wrapped and means nothing, so callers get 0 and must check the
  // flag. The literal itself still counts as parsed.
  if (result.overflow) result.value = 0;
  return result;
}

bool is_plain_debug_text(std::string_view utf8) {
  // Eight bytes at a time: each test says exactly whether any byte of the
  // word is outside the range or is a quote or a backslash.
  constexpr uint64_t k_ones = 0x0101010101010101ULL;
  constexpr uint64_t k_highs = 0x8080808080808080ULL;
  // Subtracting one sets the high bit of a zero byte, and `~v` drops bytes that had it set
  // already. A borrow can mark a wrong byte only above a real zero, so the yes-or-no answer stays
  // exact.
  auto has_zero_byte = [](uint64_t v) { return ((v - k_ones) & ~v & k_highs) != 0; };
  size_t i = 0;
  for (; utf8.size() - i >= 8; i += 8) {
    uint64_t x;
    std::memcpy(&x, utf8.data() + i, 8);
    if ((x & k_highs) != 0) return false;                    // 0x80 and above
    // Needs the test above first: with all bytes below 0x80, only one under 0x20 borrows and gets
    // its high bit set, as 0x1F - 0x20 gives 0xFF, while 0x7F gives 0x5F.
    if (((x - k_ones * 0x20) & k_highs) != 0) return false;  // below 0x20, no high bits set
    // XOR with a repeated byte turns each match into zero, which reduces the search for that byte
    // to a search for a zero byte.
    if (has_zero_byte(x ^ (k_ones * 0x7F)) || has_zero_byte(x ^ (k_ones * '"')) ||
        has_zero_byte(x ^ (k_ones * '\\'))) {
      return false;
    }
  }
  // The last zero to seven bytes are checked singly by the same rules; empty text is plain.
  for (char ch : utf8.substr(i)) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b >= 0x7F || b == '"' || b == '\\') return false;
  }
  return true;
}

std::string escape_debug(std::string_view utf8) {
  // Names and messages are nearly always plain: filled in one allocation.
  if (is_plain_debug_text(utf8)) {
    // The string starts as all quotes and only the inside is overwritten, which leaves the first
    // and last in place.
    std::string out(utf8.size() + 2, '"');
    // An empty view may hold a null pointer, which memcpy must not be given even for a length of
    // zero.
    if (!utf8.empty()) std::memcpy(out.data() + 1, utf8.data(), utf8.size());
    return out;
  }
  std::string out;
  out.reserve(utf8.size() + 2);
  out.push_back('"');
  size_t pos = 0;
  while (pos < utf8.size()) {
    // Runs of printable ASCII are copied whole.
    size_t run = pos;
    while (run < utf8.size()) {
      auto b = static_cast<unsigned char>(utf8[run]);
      if (b < 0x20 || b >= 0x7F || b == '"' || b == '\\') break;
      ++run;
    }
    out.append(utf8.substr(pos, run - pos));
    pos = run;
    if (pos == utf8.size()) break;
    auto c = decode_utf8(utf8, pos);
    if (!c) throw InternalError("string value is not valid UTF-8");
    switch (*c) {
      case U'\0':
        out += "\\0";
        // `continue` goes on with the outer loop, past the printable checks below. A digit may
        // follow directly: unescape_one reads just the `0`, so `\01` is NUL and then `1`.
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'"':
        out += "\\\"";
        continue;
      default:
        break;
    }
    // Printable ASCII is never escaped; names are almost always just that.
    if (*c >= 0x20 && *c < 0x7F) {
      out.push_back(static_cast<char>(*c));
      continue;
    }
    if (is_grapheme_extend(*c) || !is_printable(*c)) {
      out += "\\u{";
      append_hex(out, *c);
      out.push_back('}');
    } else {
      append_utf8(out, *c);
    }
  }
  out.push_back('"');
  return out;
}

std::string escape_byte_string(std::string_view bytes) {
  if (is_plain_debug_text(bytes)) {
    std::string out(bytes.size() + 3, '"');
    out[0] = 'b';
    if (!bytes.empty()) std::memcpy(out.data() + 2, bytes.data(), bytes.size());
    return out;
  }
  std::string out = "b\"";
  out.reserve(bytes.size() + 3);
  // Works on single bytes without decoding, so input that is not UTF-8 is fine here, unlike in
  // escape_debug.
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (b >= 0x20 && b < 0x7F) {
          out.push_back(ch);
        } else {
          out += "\\x";
          // `\x` takes exactly two digits, but append_hex writes no leading zero: byte 0x0B needs
          // this `0` to become `\x0b`.
          if (b < 0x10) out.push_back('0');
          append_hex(out, b);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace korvo::platform
