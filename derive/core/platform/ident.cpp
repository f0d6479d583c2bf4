// Identifier validation and the keyword lists.
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "platform/token.hpp"
#include "platform/unicode.hpp"

namespace korvo::platform {

namespace {

// Every word that is a keyword in at least one edition, strict or reserved:
// 2015 strict, then `async` `await` `dyn` (2018), then the reserved words,
// `try` (2018) and `gen` (2024). Weak keywords (`union`, `macro_rules`, `raw`,
// `safe`, `'static`) are ordinary identifiers and are not listed; `_` is a
// placeholder rather than a word and is not listed either.
constexpr std::string_view kKeywords[] = {
    "as",    "break",  "const",    "continue", "crate",  "else", "enum",  "extern", "false",
    "fn",    "for",    "if",       "impl",     "in",     "let",  "loop",  "match",  "mod",
    "move",  "mut",    "pub",      "ref",      "return", "self", "Self",  "static", "struct",
    "super", "trait",  "true",     "type",     "unsafe", "use",  "where", "while",  "async",
    "await", "dyn",    "abstract", "become",   "box",    "do",   "final", "macro",  "override",
    "priv",  "typeof", "unsized",  "virtual",  "yield",  "try",  "gen",
};

constexpr std::string_view kNonRawKeywords[] = {"crate", "self", "super", "Self", "_"};

// The ASCII part of XID_Start (letters) and XID_Continue (letters, digits, `_`),
// which almost every identifier stays within.
bool is_ascii_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_continue(unsigned char c) {
  return is_ascii_start(c) || (c >= '0' && c <= '9') || c == '_';
}

// XID_Start or `_`, then XID_Continue; `_` alone counts.
bool is_plain_ident(std::string_view text) {
  if (text.empty()) return false;
  size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) break;
    if (pos == 0 ? !(is_ascii_start(c) || c == '_') : !is_ascii_continue(c)) return false;
  }
  if (pos == 0) {
    auto first = decode_utf8(text, pos);
    if (!first || (*first != U'_' && !is_xid_start(*first))) return false;
  }
  while (pos < text.size()) {
    auto c = decode_utf8(text, pos);
    if (!c || !is_xid_continue(*c)) return false;
  }
  return true;
}

// Sorted once at compile time: the parser asks about every identifier it meets.
constexpr auto kSortedKeywords = [] {
  std::array<std::string_view, std::size(kKeywords)> sorted{};
  std::copy(std::begin(kKeywords), std::end(kKeywords), sorted.begin());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}();

}  // namespace

bool is_keyword(std::string_view text) {
  return std::binary_search(kSortedKeywords.begin(), kSortedKeywords.end(), text);
}

bool is_non_raw_keyword(std::string_view text) {
  for (auto keyword : kNonRawKeywords) {
    if (text == keyword) return true;
  }
  return false;
}

bool is_valid_ident(std::string_view text) {
  if (text.starts_with("r#")) {
    std::string_view name = text.substr(2);
    return is_plain_ident(name) && !is_non_raw_keyword(name);
  }
  return is_plain_ident(text);
}

}  // namespace korvo::platform
