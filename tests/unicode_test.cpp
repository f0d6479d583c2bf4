/*
 * Checks the Unicode property tables, the simple case mappings and the UTF-8 codec. The tables are
 * first tested for their shape, then the lookup functions are compared with known characters and,
 * for ASCII, with the tables themselves. The codec tests cover boundary values, ill-formed input
 * and a round trip through every scalar value. Decoding takes a position that moves past the
 * sequence on success and stays where it was on failure.
 */
#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/internal_error.hpp"
#include "platform/unicode_tables.hpp"

namespace korvo::platform {
namespace {

// The value is widened to an integer so that it prints as a number instead of a character. The
// output is decimal: U'a' gives 97.
std::string hex(char32_t c) {
  return testing::PrintToString(static_cast<uint32_t>(c));
}

TEST(UnicodeTables, SortedDisjointAndNotAdjacent) {
  namespace t = unicode_tables;
  for (auto table : {t::xid_start(), t::xid_continue(), t::uppercase(), t::lowercase(),
                     t::grapheme_extend(), t::printable()}) {
    ASSERT_FALSE(table.empty());
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_LE(table[i].first, table[i].last);
      EXPECT_LE(table[i].last, 0x10FFFFu);
      if (i > 0) {
        // Requiring a gap of at least one code point rejects touching ranges as well as
        // overlapping ones. A range ending at 0x5A followed by one starting at 0x5B would have to
        // be merged.
        EXPECT_GT(table[i].first, table[i - 1].last + 1) << "range " << i;
      }
    }
  }
  for (auto table : {t::to_upper(), t::to_lower()}) {
    ASSERT_FALSE(table.empty());
    // Strictly rising keys also rule out two mappings for the same character.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].from, table[i].from);
  }
  // Properties depend on the Unicode version, for example which code points are still unassigned,
  // so new tables require this value and the rows below to be looked at together.
  EXPECT_EQ(unicode_version(), "15.0.0");
}

struct PropertyCase {
  char32_t c;
  bool xid_start, xid_continue, uppercase, lowercase, grapheme_extend, printable;
};

TEST(Unicode, Properties) {
  // The underscore may continue an identifier but is not XID_Start, so the identifier check has to
  // admit a leading `_` separately. Surrogates and values above 0x10FFFF are legal arguments and
  // have none of the properties. Printable is independent of grapheme extension: the combining
  // acute has both, while ZWNJ only extends.
  const PropertyCase cases[] = {
      // c        start  cont   upper  lower  extend print
      {U'a', true, true, false, true, false, true},
      {U'Z', true, true, true, false, false, true},
      {U'_', false, true, false, false, false, true},
      {U'7', false, true, false, false, false, true},
      {U' ', false, false, false, false, false, true},
      {U'\t', false, false, false, false, false, false},
      {0x7F, false, false, false, false, false, false},
      {0xA0, false, false, false, false, false, false},  // no-break space (Zs)
      {0xAA, true, true, false, true, false, true},      // ª: Other_Lowercase
      {0xAD, false, false, false, false, false, false},  // soft hyphen (Cf)
      {U'é', true, true, false, true, false, true},
      {U'ß', true, true, false, true, false, true},
      {0x0394, true, true, true, false, false, true},      // Δ
      {0x0301, false, true, false, false, true, true},     // combining acute
      {0x0378, false, false, false, false, false, false},  // unassigned
      {0x200B, false, false, false, false, false, false},  // zero width space (Cf)
      {0x200C, false, false, false, false, true, false},   // ZWNJ: extends, Cf
      {0x200D, false, false, false, false, false, false},  // ZWJ
      {0x2028, false, false, false, false, false, false},  // line separator
      {0x2029, false, false, false, false, false, false},  // paragraph separator
      {0x2160, true, true, true, false, false, true},      // Ⅰ: Other_Uppercase
      {0x3000, false, false, false, false, false, false},  // ideographic space
      {0x4E00, true, true, false, false, false, true},     // first of a CJK range
      {0x9FFF, true, true, false, false, false, true},     // last of it
      {0xAC01, true, true, false, false, false, true},     // inside the Hangul range
      {0xD800, false, false, false, false, false, false},
      {0xE000, false, false, false, false, false, false},  // private use
      {0xFE0F, false, true, false, false, true, true},     // variation selector
      {0xFFFD, false, false, false, false, false, true},
      {0xFFFF, false, false, false, false, false, false},  // noncharacter
      {0x1F600, false, false, false, false, false, true},  // 😀
      {0xE0100, false, true, false, false, true, true},    // variation selector 17
      {0x10FFFF, false, false, false, false, false, false},
      {0x110000, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.c));
    EXPECT_EQ(is_xid_start(c.c), c.xid_start);
    EXPECT_EQ(is_xid_continue(c.c), c.xid_continue);
    EXPECT_EQ(is_uppercase(c.c), c.uppercase);
    EXPECT_EQ(is_lowercase(c.c), c.lowercase);
    EXPECT_EQ(is_grapheme_extend(c.c), c.grapheme_extend);
    EXPECT_EQ(is_printable(c.c), c.printable);
  }
}

TEST(Unicode, AsciiFastPathsAgreeWithTables) {
  for (char32_t c = 0; c < 0x80; ++c) {
    // Scans a table directly, without going through the lookup functions. A shortcut for ASCII
    // that disagrees with the table data therefore shows up as a mismatch.
    auto in = [c](std::span<const unicode_tables::CodeRange> table) {
      for (auto r : table) {
        if (r.first <= c && c <= r.last) return true;
      }
      return false;
    };
    EXPECT_EQ(is_xid_start(c), in(unicode_tables::xid_start())) << static_cast<int>(c);
    EXPECT_EQ(is_xid_continue(c), in(unicode_tables::xid_continue())) << static_cast<int>(c);
    EXPECT_EQ(is_printable(c), in(unicode_tables::printable())) << static_cast<int>(c);
  }
}

TEST(Unicode, SimpleCaseMappings) {
  // A simple mapping yields exactly one character, so `ß` maps to itself. Titlecase 0x1C5 goes up
  // to 0x1C4 and, in the next table, down to 0x1C6. Input without a mapping comes back unchanged,
  // even a surrogate or a value beyond the Unicode range.
  const std::pair<char32_t, char32_t> upper[] = {
      {U'a', U'A'},       {U'A', U'A'},     {U'1', U'1'},
      {U'é', U'É'},       {U'ß', U'ß'},  // only a full mapping ("SS")
      {0xFF, 0x178},      {0x1C5, 0x1C4},   {0x3C3, 0x3A3},
      {0x10428, 0x10400}, {0xD800, 0xD800}, {0x110000, 0x110000},
  };
  for (auto [from, to] : upper) EXPECT_EQ(to_upper_simple(from), to) << hex(from);
  const std::pair<char32_t, char32_t> lower[] = {
      {U'A', U'a'}, {U'a', U'a'}, {U'É', U'é'}, {0x1C5, 0x1C6}, {0x130, U'i'}, {0x10400, 0x10428},
  };
  for (auto [from, to] : lower) EXPECT_EQ(to_lower_simple(from), to) << hex(from);
}

TEST(Utf8, DecodesWellFormedSequences) {
  // The rows sit on both sides of each change in sequence length and of the surrogate gap. For
  // example, C3 A9 carries the payloads 3 and 0x29, and 3 * 64 + 0x29 is 0xE9, which is `é`.
  const std::pair<std::string, char32_t> cases[] = {
      {"a", U'a'},
      {std::string(1, '\0'), 0},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},
      {"\xC3\xA9", U'é'},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xE2\x82\xAC", U'€'},
      {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF0\x9F\x98\x80", 0x1F600},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const auto& [text, c] : cases) {
    // The dots make decoding start at a nonzero position and leave bytes after the sequence. For
    // the three-byte euro sign the position must go from 1 to 4, neither stopping early nor taking
    // the final dot.
    std::string input = "." + text + ".";
    size_t pos = 1;
    auto decoded = decode_utf8(input, pos);
    ASSERT_TRUE(decoded.has_value()) << hex(c);
    EXPECT_EQ(*decoded, c);
    EXPECT_EQ(pos, 1 + text.size());
    std::string encoded;
    append_utf8(encoded, c);
    EXPECT_EQ(encoded, text);
  }
}

TEST(Utf8, RejectsIllFormedSequences) {
  // An overlong form spells a value in more bytes than it needs. C0 80 would give 0 if only its
  // payload bits were read, so the decoder has to check more than the bit pattern.
  const std::string cases[] = {
      "",                  // end of text
      "\x80",              // stray continuation
      "\xBF",              //
      "\xC0\x80",          // overlong NUL
      "\xC1\xBF",          // overlong 0x7F
      "\xE0\x80\x80",      // overlong
      "\xE0\x9F\xBF",      // overlong 0x7FF
      "\xF0\x80\x80\x80",  // overlong
      "\xF0\x8F\xBF\xBF",  // overlong 0xFFFF
      "\xED\xA0\x80",      // surrogate U+D800
      "\xED\xBF\xBF",      // surrogate U+DFFF
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  //
      "\xF8\x88\x80\x80\x80",
      "\xFF",
      "\xC3",              // truncated
      "\xE2\x82",          //
      "\xF0\x9F\x98",      //
      "\xC3\x41",          // continuation missing
      "\xE2\x28\xA1",      //
      "\xF0\x9F\x98\x41",  //
  };
  for (const auto& text : cases) {
    size_t pos = 0;
    EXPECT_FALSE(decode_utf8(text, pos).has_value()) << testing::PrintToString(text);
    EXPECT_EQ(pos, 0u);
    // The empty string is the one row where the two functions differ: there is no character to
    // decode, yet a text without characters is valid.
    EXPECT_EQ(is_valid_utf8(text), text.empty()) << testing::PrintToString(text);
  }
  // The fault is in the last byte, so validation has to run to the end of the text.
  EXPECT_FALSE(is_valid_utf8("ok\xC3"));
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
}

TEST(Utf8, EncodeDecodeRoundTripOverEveryScalarValue) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates 0xD800 to 0xDFFF have no UTF-8 form, and append_utf8 throws for them.
    if (!is_scalar_value(c)) continue;
    std::string text;
    append_utf8(text, c);
    size_t pos = 0;
    auto decoded = decode_utf8(text, pos);
    // Fatal assertions stop at the first bad value, which avoids a flood of messages from more
    // than a million iterations.
    ASSERT_TRUE(decoded.has_value()) << hex(c);
    ASSERT_EQ(*decoded, c);
    ASSERT_EQ(pos, text.size());
  }
  std::string out;
  EXPECT_THROW(append_utf8(out, 0xD800), InternalError);
  EXPECT_THROW(append_utf8(out, 0x110000), InternalError);
  // A refused character must leave the output untouched, so the value has to be checked before any
  // byte is appended.
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace korvo::platform
