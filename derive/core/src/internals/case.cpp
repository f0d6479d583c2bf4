/*
 * Looks up rename rules by name and rewrites variant and field names to the chosen case
 * convention. Each conversion assumes its input convention, PascalCase for variants and snake_case
 * for fields, and does not check it. The longer conversions are chains of small helpers: a variant
 * is first split into snake_case, then upper-cased or given dashes as the rule asks. Letters are
 * changed in the ASCII range only, and other characters are copied byte for byte.
 */
#include "src/internals/case.hpp"

#include <optional>

#include "platform/literal.hpp"
#include "platform/unicode.hpp"

namespace korvo::internals::case_ {

namespace {

// Independent of the locale, unlike std::tolower, and defined for negative char values too.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only `A`..`Z` (resp. `a`..`z`) change; every byte of a multi-byte
// character is at least 0x80 and stays as it is.
std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}
std::string ascii_uppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string replace_underscores(std::string text) {
  for (char& c : text) {
    if (c == '_') c = '-';
  }
  return text;
}

// Byte length of the character at `pos`; an ill-formed byte counts as one.
size_t char_length(std::string_view text, size_t pos) {
  // Decoding works on a copy of the position, so the distance it moved is the length.
  size_t next = pos;
  if (platform::decode_utf8(text, next)) return next - pos;
  return 1;
}

// The first character ASCII-lower-cased: a non-ASCII first character is a
// whole multi-byte sequence and is kept unchanged, never split.
std::string lower_first(std::string text) {
  if (!text.empty()) text[0] = ascii_lower(text[0]);
  return text;
}

// Puts an underscore before each upper-case letter except at the start: `HttpStatus` becomes
// `http_status`. Runs of capitals are split letter by letter, so `HTTPServer` becomes
// `h_t_t_p_server`.
std::string variant_snake_case(std::string_view variant) {
  std::string out;
  out.reserve(variant.size() + variant.size() / 2);
  size_t pos = 0;
  while (pos < variant.size()) {
    size_t start = pos;
    const char byte = variant[pos];
    // char may be signed, so a byte of 0x80 or more could compare as negative without the cast.
    if (static_cast<unsigned char>(byte) < 0x80) {
      // ASCII: the upper-case letters are exactly `A`..`Z`.
      if (start > 0 && byte >= 'A' && byte <= 'Z') out.push_back('_');
      out.push_back(ascii_lower(byte));
      ++pos;
      continue;
    }
    std::optional<char32_t> c = platform::decode_utf8(variant, pos);
    // A failed decode steps over exactly one byte, so the loop always advances and the byte is
    // copied as it stands.
    if (!c) pos = start + 1;
    // A non-ASCII capital is separated but not lower-cased: `AÉ` becomes `a_É`.
    if (c && start > 0 && platform::is_uppercase(*c)) out.push_back('_');
    out.append(variant.substr(start, pos - start));
  }
  return out;
}

// Never longer than `field`: underscores go, every other byte stays one byte.
std::string field_pascal_case(std::string_view field) {
  std::string out(field.size(), '\0');
  size_t n = 0;
  bool capitalize = true;
  size_t pos = 0;
  while (pos < field.size()) {
    const char c = field[pos];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A multi-byte character is kept whole, capitalized or not.
      const size_t len = char_length(field, pos);
      for (size_t i = 0; i < len; ++i) out[n++] = field[pos + i];
      // The character takes up the pending capitalization, so in `_éa` the `a` stays small.
      capitalize = false;
      pos += len;
      continue;
    }
    if (c == '_') {
      capitalize = true;
    } else {
      out[n++] = capitalize ? ascii_upper(c) : c;
      capitalize = false;
    }
    ++pos;
  }
  out.resize(n);
  return out;
}

}  // namespace

std::string ParseError::text() const {
  std::string out = "unknown rename rule `rename_all = ";
  out += platform::escape_debug(unknown);
  out += "`, expected one of ";
  bool first = true;
  for (const auto& [name, rule] : RENAME_RULES) {
    if (!first) out += ", ";
    first = false;
    out += platform::escape_debug(name);
  }
  return out;
}

// The comparison is exact and case-sensitive, so `camelcase` is an error while `camelCase` is
// found. The error keeps its own copy of the text.
platform::OneOf<RenameRule, ParseError> RenameRule::from_str(std::string_view text) {
  for (const auto& [name, rule] : RENAME_RULES) {
    if (name == text) return rule;
  }
  return ParseError{std::string(text)};
}

std::string RenameRule::apply_to_variant(std::string_view variant) const {
  switch (kind_) {
    case None:
    case PascalCase:
      return std::string(variant);
    case LowerCase:
      return ascii_lowercase(variant);
    case UpperCase:
      return ascii_uppercase(variant);
    case CamelCase:
      return lower_first(std::string(variant));
    case SnakeCase:
      return variant_snake_case(variant);
    case ScreamingSnakeCase:
      return ascii_uppercase(variant_snake_case(variant));
    case KebabCase:
      // The snake_case step must come first, because it creates the underscores that turn into
      // dashes here: `FooBar` to `foo_bar` to `foo-bar`.
      return replace_underscores(variant_snake_case(variant));
    case ScreamingKebabCase:
      return replace_underscores(ascii_uppercase(variant_snake_case(variant)));
  }
  return std::string(variant);
}

std::string RenameRule::apply_to_field(std::string_view field) const {
  switch (kind_) {
    case None:
    // A field is taken to be in snake_case already, so these rules leave it untouched.
    // keeps_fields must list the same kinds, since callers may skip the call on its word.
    case LowerCase:
    case SnakeCase:
      return std::string(field);
    case UpperCase:
    case ScreamingSnakeCase:
      return ascii_uppercase(field);
    case PascalCase:
      return field_pascal_case(field);
    case CamelCase:
      // `user_id` becomes `UserId` and then `userId`.
      return lower_first(field_pascal_case(field));
    case KebabCase:
      return replace_underscores(std::string(field));
    case ScreamingKebabCase:
      return replace_underscores(ascii_uppercase(field));
  }
  return std::string(field);
}

}  // namespace korvo::internals::case_
