// Identifier validation and the keyword lists.
#include <algorithm>
#include <array>
#include <cstdint>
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
// which almost every identifier stays within: bit 0 start, bit 1 continue.
constexpr auto kAsciiIdentClass = [] {
  std::array<uint8_t, 256> table{};  // zero for every byte of a non-ASCII character
  for (int c = 0; c < 128; ++c) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    table[c] = static_cast<uint8_t>((letter ? 1 : 0) | (letter || digit || c == '_' ? 2 : 0));
  }
  return table;
}();

// True if every byte from `pos` on is an ASCII XID_Continue character: the
// classes of four bytes are combined at once, without a branch per byte.
bool is_ascii_continue(std::string_view text, size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  unsigned all = 2;
  size_t i = pos;
  for (; i + 4 <= text.size(); i += 4) {
    all &= kAsciiIdentClass[p[i]] & kAsciiIdentClass[p[i + 1]] & kAsciiIdentClass[p[i + 2]] &
           kAsciiIdentClass[p[i + 3]];
  }
  for (; i < text.size(); ++i) all &= kAsciiIdentClass[p[i]];
  return (all & 2) != 0;
}

// XID_Start or `_`, then XID_Continue; `_` alone counts.
bool is_plain_ident(std::string_view text) {
  if (text.empty()) return false;
  size_t pos = 0;
  auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x80) {
    if (!(kAsciiIdentClass[first] & 1) && first != '_') return false;
    if (is_ascii_continue(text, 1)) return true;
    for (pos = 1; pos < text.size(); ++pos) {
      auto c = static_cast<unsigned char>(text[pos]);
      if (c >= 0x80) break;
      if (!(kAsciiIdentClass[c] & 2)) return false;
    }
    if (pos == text.size()) return true;
  } else {
    auto start = decode_utf8(text, pos);
    if (!start || (*start != U'_' && !is_xid_start(*start))) return false;
  }
  while (pos < text.size()) {
    auto c = decode_utf8(text, pos);
    if (!c || !is_xid_continue(*c)) return false;
  }
  return true;
}

// Every keyword has at most 8 bytes: packed into an integer, the parser's
// question about every identifier it meets is a search among integers.
constexpr size_t kMaxKeywordSize = 8;

constexpr uint64_t pack_keyword(std::string_view text) {
  uint64_t packed = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    packed |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return packed;
}

// Sorted once at compile time; the length tells "as" from "as\0".
struct PackedKeyword {
  uint64_t packed;
  size_t size;
};
constexpr auto kSortedKeywords = [] {
  std::array<PackedKeyword, std::size(kKeywords)> sorted{};
  for (size_t i = 0; i < std::size(kKeywords); ++i) {
    sorted[i] = PackedKeyword{pack_keyword(kKeywords[i]), kKeywords[i].size()};
  }
  std::sort(sorted.begin(), sorted.end(), [](const PackedKeyword& a, const PackedKeyword& b) {
    return a.packed < b.packed || (a.packed == b.packed && a.size < b.size);
  });
  return sorted;
}();
static_assert(std::all_of(std::begin(kKeywords), std::end(kKeywords),
                          [](std::string_view k) { return k.size() <= kMaxKeywordSize; }));

// For each first byte, bit n set if some keyword of n bytes starts with it:
// most identifiers a parse meets (`T`, `String`, field names) fail this test
// and skip the search.
constexpr auto kKeywordLengthsByFirst = [] {
  std::array<uint16_t, 256> table{};
  for (std::string_view k : kKeywords) {
    table[static_cast<unsigned char>(k[0])] |= static_cast<uint16_t>(1u << k.size());
  }
  return table;
}();

}  // namespace

bool is_keyword(std::string_view text) {
  if (text.size() < 2 || text.size() > kMaxKeywordSize) return false;
  if ((kKeywordLengthsByFirst[static_cast<unsigned char>(text[0])] & (1u << text.size())) == 0) {
    return false;
  }
  uint64_t packed = pack_keyword(text);
  auto it =
      std::lower_bound(kSortedKeywords.begin(), kSortedKeywords.end(), packed,
                       [](const PackedKeyword& k, uint64_t value) { return k.packed < value; });
  for (; it != kSortedKeywords.end() && it->packed == packed; ++it) {
    if (it->size == text.size()) return true;
  }
  return false;
}

bool is_non_raw_keyword(std::string_view text) {
  for (auto keyword : kNonRawKeywords) {
    if (text == keyword) return true;
  }
  return false;
}

bool is_valid_ident(std::string_view text) {
  // Compared by byte: starts_with leaves a call to memcmp at -O1, on a path
  // the encoder takes for every identifier it writes.
  if (text.size() >= 2 && text[0] == 'r' && text[1] == '#') {
    std::string_view name = text.substr(2);
    return is_plain_ident(name) && !is_non_raw_keyword(name);
  }
  return is_plain_ident(text);
}

}  // namespace korvo::platform
