// The generated Unicode data (platform/unicode_tables.cpp, written by
// tools/gen_unicode_tables.py). Only platform/unicode.cpp reads these.
#pragma once

#include <span>

namespace korvo::platform::unicode_tables {

// An inclusive code point range; a table is sorted and its ranges are disjoint
// and not adjacent.
struct CodeRange {
  char32_t first;
  char32_t last;
};

// A simple (single code point) case mapping; a table is sorted by `from`.
struct CaseMapping {
  char32_t from;
  char32_t to;
};

// The Unicode version of the data, e.g. "15.0.0".
extern const char kUnicodeVersion[];

std::span<const CodeRange> xid_start();
std::span<const CodeRange> xid_continue();
std::span<const CodeRange> uppercase();
std::span<const CodeRange> lowercase();
std::span<const CodeRange> grapheme_extend();
// Assigned characters outside Cc, Cf, Cs, Co, Zl, Zp and Zs, plus U+0020.
std::span<const CodeRange> printable();
std::span<const CaseMapping> to_upper();
std::span<const CaseMapping> to_lower();

}  // namespace korvo::platform::unicode_tables
