/*
 * Tests the escaping of text and bytes into quoted source literals, and the parsing of string,
 * byte string, char and integer literals back into values and suffixes. The two directions check
 * each other: escaped output is fed to the matching parser and must give back the input. Fixed
 * tables pin the exact spelling, while loops over bytes and code points cover the ranges between.
 * Parsers report malformed source through an empty result or false, whereas escape_debug throws
 * InternalError when its input is not valid UTF-8. The tests share no state, so their order does
 * not matter.
 */
#include "platform/literal.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/internal_error.hpp"
#include "platform/unicode.hpp"

namespace korvo::platform {
namespace {

// Every byte value at every place of a word read eight bytes at a time and of
// the tail after it: plain exactly for printable ASCII but `"` and `\`.
TEST(EscapeDebug, PlainTextByEveryByteAndPlace) {
  for (int b = 0; b < 256; ++b) {
    bool plain = b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
    // Nineteen bytes make two full words and a three-byte tail: places 0 to 7 and 8 to 15 fall in
    // the words, 16 to 18 in the tail. A shorter text would leave one of these routes untested.
    for (size_t at = 0; at < 19; ++at) {
      std::string text(19, 'a');
      text[at] = static_cast<char>(b);
      EXPECT_EQ(is_plain_debug_text(text), plain) << b << " at " << at;
      // Bytes that are not plain stop here because their escaped form differs from the input, and
      // a lone byte from 0x80 up is not valid UTF-8, which makes escape_debug throw.
      if (!plain) continue;
      EXPECT_EQ(escape_debug(text), "\"" + text + "\"") << b << " at " << at;
      EXPECT_EQ(escape_byte_string(text), "b\"" + text + "\"") << b << " at " << at;
    }
  }
  EXPECT_TRUE(is_plain_debug_text(""));
  // The loop above surrounds the tested byte with `a`, so this text puts different plain bytes
  // side by side in one word. It has 95 printable characters less the two excluded, 93 in all, or
  // eleven words and a tail of five.
  std::string printable;
  for (char c = 0x20; c < 0x7F; ++c) {
    if (c != '"' && c != '\\') printable.push_back(c);
  }
  EXPECT_TRUE(is_plain_debug_text(printable));
}

TEST(EscapeDebug, Table) {
  // Strings with a NUL inside are built with an explicit length, since a plain C string would end
  // there. The zero width space case is split before `b` because a hex escape takes in all hex
  // digits that follow, so `\x8B` and `b` would merge. Combining marks are escaped both after a
  // base letter and at the start of the text.
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"it's", R"("it's")"},  // a single quote is not escaped
      {std::string("\0\t\r\n", 4), R"("\0\t\r\n")"},
      {"\x01\x1B\x7F", R"("\u{1}\u{1b}\u{7f}")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"e\xCC\x81", R"("e\u{301}")"},  // combining acute extends
      {"\xCC\x81", R"("\u{301}")"},
      {"a\xE2\x80\x8B"
       "b",
       R"("a\u{200b}b")"},                                // zero width space
      {"\xC2\xA0|\xE3\x80\x80", R"("\u{a0}|\u{3000}")"},  // space separators
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u{2028}\u{2029}")"},
      {"\xC2\xAD", R"("\u{ad}")"},        // soft hyphen
      {"\xEE\x80\x80", R"("\u{e000}")"},  // private use
      {"\xCD\xB8", R"("\u{378}")"},       // unassigned
      {"\xEF\xBF\xBF", R"("\u{ffff}")"},
      {"\xF4\x8F\xBF\xBF", R"("\u{10ffff}")"},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},  // emoji stay as they are
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\""},
      {"\xE2\x9D\xA4\xEF\xB8\x8F", "\"\xE2\x9D\xA4\\u{fe0f}\""},  // variation selector extends
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
  };
  for (const auto& [value, escaped] : cases) {
    EXPECT_EQ(escape_debug(value), escaped) << testing::PrintToString(value);
    // Reading the escaped text back proves that it is a valid literal as well as the expected
    // spelling. The suffix must stay empty, or part of the text was taken to lie behind the
    // closing quote.
    auto parsed = parse_string_literal(escaped);
    ASSERT_TRUE(parsed.has_value()) << escaped;
    EXPECT_EQ(parsed->value, value);
    EXPECT_EQ(parsed->suffix, "");
  }
  // Four ways to break UTF-8: a byte that cannot occur, a sequence cut off after its lead byte,
  // the encoded surrogate U+D800, and an overlong two-byte form of NUL.
  for (const char* bad : {"\xFF", "a\xC3", "\xED\xA0\x80", "\xC0\x80"}) {
    EXPECT_THROW(escape_debug(bad), InternalError) << testing::PrintToString(bad);
  }
}

// Every assigned plane in full and the unassigned and private-use planes
// (uniformly escaped) sampled, in chunks to keep the test fast: the escaped
// text gives the value back, holds only printable non-extending characters,
// and has one `\u{` escape per character that is not printable or extends a
// grapheme.
TEST(EscapeDebug, RoundTripsScalarValues) {
  std::string chunk;
  size_t unicode_escapes = 0;
  // An ASSERT in here leaves the lambda only, not the test. The chunk and its count are then both
  // kept, so they still match each other at the next call.
  auto check_chunk = [&] {
    std::string escaped = escape_debug(chunk);
    auto parsed = parse_string_literal(escaped);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->value, chunk);
    size_t found = 0;
    // A literal backslash in the chunk cannot pass for an escape: code points are appended in
    // rising order, so it is followed by `]` and not by `u{`.
    for (size_t at = escaped.find("\\u{"); at != std::string::npos;
         at = escaped.find("\\u{", at + 1)) {
      ++found;
    }
    ASSERT_EQ(found, unicode_escapes);
    size_t pos = 0;
    while (pos < escaped.size()) {
      // decode_utf8 moves pos past the character it reads, which is what brings this loop to its
      // end.
      char32_t e = *decode_utf8(escaped, pos);
      ASSERT_TRUE(is_printable(e) && !is_grapheme_extend(e)) << static_cast<uint32_t>(e);
    }
    chunk.clear();
    unicode_escapes = 0;
  };
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Planes 4 to 13 and 15 to 16 are sampled. Plane 14, from 0xE0000, is left out of the sampling
    // and walked in full.
    bool sampled_plane = (c >= 0x40000 && c < 0xE0000) || c >= 0xF0000;
    // Surrogates are skipped because they have no UTF-8 form. In a sampled plane, multiples of 255
    // and the last two code points stay: 0x400FB is a multiple and kept, 0x40001 is dropped, and
    // 0x4FFFE and 0x4FFFF pass the mask test.
    if (!is_scalar_value(c) || (sampled_plane && c % 0xFF != 0 && (c & 0xFFFE) != 0xFFFE)) {
      continue;
    }
    append_utf8(chunk, c);
    bool short_escape = c == 0 || c == U'\t' || c == U'\r' || c == U'\n';
    if (!short_escape && (is_grapheme_extend(c) || !is_printable(c))) ++unicode_escapes;
    // Checks at the end of a 4096-block, but only if that code point was not skipped above. 0xDFFF
    // is a surrogate, so the chunk begun at 0xD000 runs on to 0xEFFF; in sampled planes a chunk
    // may likewise span several blocks.
    if ((c & 0xFFF) == 0xFFF) check_chunk();
  }
  // 0x10FFFF is kept and ends a block, so normally nothing is left here and the empty text is
  // checked. The call picks up a remainder if the bounds or the block size change.
  check_chunk();
}

TEST(EscapeByteString, TableAndRoundTripOfEveryByte) {
  EXPECT_EQ(escape_byte_string(""), R"(b"")");
  // The length of 10 keeps the NUL in the middle and the characters behind it. Unlike the others,
  // the single quote comes out unescaped.
  EXPECT_EQ(escape_byte_string(std::string("a\"\\'\0\t\r\n ~", 10)), R"(b"a\"\\'\0\t\r\n ~")");
  EXPECT_EQ(escape_byte_string("\x01\x1F\x7F\x80\xFF"), R"(b"\x01\x1f\x7f\x80\xff")");
  // Valid UTF-8 is still escaped byte by byte, because a byte string literal may hold only ASCII
  // characters.
  EXPECT_EQ(escape_byte_string("\xC3\xA9"), R"(b"\xc3\xa9")");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string escaped = escape_byte_string(all);
  // Where char is signed, bytes from 0x80 up are negative and fail the lower bound; where it is
  // unsigned, they fail the upper one.
  for (char c : escaped) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
  auto parsed = parse_byte_string_literal(escaped);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->bytes, all);
}

TEST(ParseStringLiteral, Values) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      // source, value, suffix
      {R"("")", "", ""},
      {R"("abc")", "abc", ""},
      {R"("\n\r\t\\\0\'\"")", std::string("\n\r\t\\\0'\"", 7), ""},
      {R"("\x41\x7f")", "A\x7F", ""},
      {R"("\u{41}\u{e9}\u{1F600}\u{10FFFF}\u{1_F6_0_0}")",
       "A\xC3\xA9\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80", ""},
      {R"("'")", "'", ""},
      {"\"tab\tand\nnewline\"", "tab\tand\nnewline", ""},
      {"\"a\\\n   \t\n  b\"", "ab", ""},  // line continuation skips whitespace
      {"\"a\\\nb\"", "ab", ""},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9", ""},
      {R"("a"suffix)", "a", "suffix"},
      {R"("a"_x)", "a", "_x"},
      {R"(r"a\n")", "a\\n", ""},
      {R"(r"")", "", ""},
      {R"(r#"a"b"#)", "a\"b", ""},
      {R"(r##"a"#b"##)", "a\"#b", ""},
      {R"(r#"x"#s)", "x", "s"},
      {"r\"a\nb\"", "a\nb", ""},
  };
  for (const auto& [source, value, suffix] : cases) {
    auto parsed = parse_string_literal(source);
    ASSERT_TRUE(parsed.has_value()) << source;
    EXPECT_EQ(parsed->value, value) << source;
    EXPECT_EQ(parsed->suffix, suffix) << source;
  }
}

// Reading into strings that still hold an earlier literal's value and suffix
// replaces both, by either the plain or the escaping route.
TEST(ParseStringLiteral, IntoReplacesEarlierValues) {
  // The order matters, since the same two strings are reused. Cases without a suffix follow ones
  // that set it, and the empty literal comes last, so text left over from the case before would
  // show.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {R"("first"sfx)", "first", "sfx"}, {R"(" ~")", " ~", ""},
      {R"("a\tb"x)", "a\tb", "x"},       {R"("z")", "z", ""},
      {R"(r"raw"q)", "raw", "q"},        {R"("")", "", ""},
  };
  std::string value = "stale value that is long enough for the heap";
  std::string suffix = "stale";
  for (const auto& [source, want_value, want_suffix] : cases) {
    ASSERT_TRUE(parse_string_literal_into(source, value, suffix)) << source;
    EXPECT_EQ(value, want_value) << source;
    EXPECT_EQ(suffix, want_suffix) << source;
  }
  // Only the false result is checked; the test promises nothing about what value and suffix hold
  // after a failure.
  EXPECT_FALSE(parse_string_literal_into(R"("a\q")", value, suffix));
}

TEST(ParseStringLiteral, Rejects) {
  const std::string rejects[] = {"",
                                 "a",
                                 "\"",
                                 "\"a",
                                 "a\"",
                                 R"("a\")",
                                 R"("\q")",
                                 R"("\x80")",
                                 R"("\xFF")",
                                 R"("\x4")",
                                 R"("\xg0")",
                                 R"("\u41")",
                                 R"("\u{}")",
                                 R"("\u{_41}")",
                                 R"("\u{41")",
                                 R"("\u{1234567}")",
                                 R"("\u{110000}")",
                                 R"("\u{D800}")",
                                 R"("\u{DFFF}")",
                                 "\"\r\"",
                                 "\"a\\\r\nb\"",
                                 R"("a" "b")",
                                 R"("a""b")",
                                 R"("a"1)",
                                 R"("a"r#x)",
                                 R"("a".x)",
                                 R"(b"a")",
                                 R"(br"a")",
                                 R"(c"a")",
                                 R"(cr"a")",
                                 R"('a')",
                                 R"(r"a)",
                                 R"(r#"a")",
                                 R"(r#"a"##)",
                                 R"(r#a)",
                                 "r\"\r\"",
                                 "\"\xFF\"",
                                 "\"\xC3\"",
                                 "1",
                                 "r" + std::string(256, '#') + "\"a\"" + std::string(256, '#')};
  for (const auto& source : rejects) {
    EXPECT_FALSE(parse_string_literal(source).has_value()) << testing::PrintToString(source);
  }
  // The accepted side of the hash limit: 255 pass, while the last entry above fails with 256.
  std::string deep = "r" + std::string(255, '#') + "\"a\"" + std::string(255, '#');
  EXPECT_TRUE(parse_string_literal(deep).has_value());
}

TEST(ParseByteStringLiteral, ValuesAndRejects) {
  // In byte strings `\x` goes up to ff, where string literals stop at 7f. The expected text needs
  // its length of 4 because its second byte is NUL.
  EXPECT_EQ(parse_byte_string_literal(R"(b"\xff\x00a\n")")->bytes, std::string("\xFF\0a\n", 4));
  EXPECT_EQ(parse_byte_string_literal(R"(br#"\x"#)")->bytes, "\\x");
  EXPECT_EQ(parse_byte_string_literal("b\"a\\\n  b\"")->bytes, "ab");
  for (const char* source :
       {R"("a")", R"(b'a')", "b\"\xC3\xA9\"", R"(b"\u{41}")", "br\"\xC3\xA9\"", R"(b"a)"}) {
    EXPECT_FALSE(parse_byte_string_literal(source).has_value()) << source;
  }
}

TEST(ParseCharLiteral, ValuesAndRejects) {
  // A char literal holds one code point, not one visible character, so a combining accent alone is
  // accepted.
  const std::pair<std::string, char32_t> cases[] = {
      {"'a'", U'a'},        {R"('\n')", U'\n'},    {R"('\'')", U'\''},  {"'\"'", U'"'},
      {R"('\"')", U'"'},    {R"('\0')", 0},        {R"('\x7f')", 0x7F}, {R"('\u{1F600}')", 0x1F600},
      {"'\xC3\xA9'", U'é'}, {"'\xCC\x81'", 0x301}, {"'\\\\'", U'\\'},
  };
  for (const auto& [source, value] : cases) {
    auto parsed = parse_char_literal(source);
    ASSERT_TRUE(parsed.has_value()) << source;
    EXPECT_EQ(parsed->value, value) << source;
    EXPECT_EQ(parsed->suffix, "");
  }
  EXPECT_EQ(parse_char_literal("'a'x")->suffix, "x");
  // A quote, newline, tab or carriage return must be escaped between the quotes, and a line
  // continuation does not count as a character. The last entry shows that trailing space is not
  // trimmed.
  for (const char* source :
       {"", "'", "'a", "''", "'''", "'ab'", "'\n'", "'\t'", "'\r'", R"('\x80')", R"('\u{}')",
        R"('\u{D800}')", R"('\q')", "b'a'", "\"a\"", "'\\\n'", "'a' "}) {
    EXPECT_FALSE(parse_char_literal(source).has_value()) << testing::PrintToString(source);
  }
}

TEST(ParseIntLiteral, ValuesSuffixesAndRejects) {
  // The radix decides where digits end and the suffix begins: `0x1f32` is all digits and gives
  // 7986, while `1f32` gives 1 with the suffix `f32`. Underscores between number and suffix are
  // dropped, but a trailing one belongs to the suffix. The last two values are 2^64 - 1, the
  // largest that fits.
  const std::tuple<std::string, uint64_t, std::string> cases[] = {
      {"0", 0, ""},
      {"42", 42, ""},
      {"1_000_000", 1000000, ""},
      {"7u8", 7, "u8"},
      {"7_usize", 7, "usize"},
      {"0xff", 255, ""},
      {"0xFF_u8", 255, "u8"},
      {"0x1f32", 0x1F32, ""},  // hex digits, not a float suffix
      {"0o17", 15, ""},
      {"0b1010_1010i16", 0xAA, "i16"},
      {"0b_1", 1, ""},
      {"1f32", 1, "f32"},
      {"1_u8_", 1, "u8_"},  // any identifier lexes as a suffix
      {"18446744073709551615", 18446744073709551615u, ""},
      {"0xffff_ffff_ffff_ffff", 18446744073709551615u, ""},
  };
  for (const auto& [source, value, suffix] : cases) {
    auto parsed = parse_int_literal(source);
    ASSERT_TRUE(parsed.has_value()) << source;
    EXPECT_FALSE(parsed->overflow) << source;
    EXPECT_EQ(parsed->value, value) << source;
    EXPECT_EQ(parsed->suffix, suffix) << source;
  }
  // Too large a number is still well-formed: the parse succeeds and sets overflow, so callers must
  // look at the flag before using value. The first two are both 2^64, one above the limit, and a
  // `u128` suffix does not widen the result.
  for (const char* source : {"18446744073709551616", "0x1_0000_0000_0000_0000",
                             "340282366920938463463374607431768211455u128"}) {
    auto parsed = parse_int_literal(source);
    ASSERT_TRUE(parsed.has_value()) << source;
    EXPECT_TRUE(parsed->overflow) << source;
  }
  // A sign is not part of the literal, a prefix needs at least one digit of its radix, and a point
  // or an exponent makes the text something other than an integer.
  for (const char* source : {"", "-1", "+1", "a1", "1.0", "1.", "1e5", "0x", "0x_", "0b2", "0o8",
                             "0xg", "1 ", "1u8 ", "'1'", "\"1\"", "1.u8"}) {
    EXPECT_FALSE(parse_int_literal(source).has_value()) << source;
  }
}

TEST(ClassifyLiteral, KindsRawnessAndSuffixes) {
  struct Case {
    const char* text;
    LiteralKind kind;
    // True for the forms with `r` in the prefix, with or without hashes.
    bool raw;
    const char* suffix;
  };
  const Case cases[] = {
      {"1", LiteralKind::Integer, false, ""},
      {"1u7", LiteralKind::Integer, false, "u7"},  // lexically fine; not for templates
      {"0b1f32", LiteralKind::Integer, false, "f32"},
      {"1.", LiteralKind::Float, false, ""},
      {"1.5e3", LiteralKind::Float, false, ""},
      {"1e-3_f64", LiteralKind::Float, false, "f64"},
      {"1E+3", LiteralKind::Float, false, ""},
      {"'x'", LiteralKind::Char, false, ""},
      {"b'x'", LiteralKind::Byte, false, ""},
      {"b'\\xff'", LiteralKind::Byte, false, ""},
      {"\"x\"", LiteralKind::Str, false, ""},
      {"r#\"x\"#", LiteralKind::Str, true, ""},
      {"b\"x\"", LiteralKind::ByteStr, false, ""},
      {"br\"x\"", LiteralKind::ByteStr, true, ""},
      {"c\"x\\xff\\u{e9}\"", LiteralKind::CStr, false, ""},
      {"cr#\"x\"#", LiteralKind::CStr, true, ""},
      {"\"x\"tail", LiteralKind::Str, false, "tail"},
  };
  for (const auto& c : cases) {
    auto info = classify_literal(c.text);
    ASSERT_TRUE(info.has_value()) << c.text;
    EXPECT_EQ(info->kind, c.kind) << c.text;
    EXPECT_EQ(info->raw, c.raw) << c.text;
    EXPECT_EQ(info->suffix, c.suffix) << c.text;
  }
  // A C string may not contain NUL, whichever escape spells it. Prefix letters count only in the
  // right order, so `br` is a prefix and `rb` is not.
  for (const char* text :
       {"", "x", "-1", "1.x", "1e", "0x", "b'\\u{41}'", "c\"\\0\"", "c\"\\x00\"", "c\"\\u{0}\"",
        "b''", "b'ab'", "rb\"x\"", "bc\"x\"", "c'x'", "r'x'", "'x'y'"}) {
    EXPECT_FALSE(classify_literal(text).has_value()) << text;
  }
  // The same rule for an unescaped NUL. The explicit length is needed because a C string would
  // stop at that byte and test an unclosed literal instead.
  EXPECT_FALSE(classify_literal(std::string("c\"\0\"", 4)).has_value());
}

}  // namespace
}  // namespace korvo::platform
