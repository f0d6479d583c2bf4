/*
 * Turns source text into tokens and compares them with expected dumps, spans or errors. Most tests
 * go through a table of source and expected text: `dump` lexes the source and prints the tokens in
 * a form that shows spacing and literal boundaries. Tests of spans call `lex_or_throw` with
 * `LexOptions` and read the token tree together with the `positions` list that the lexer fills.
 * Failures are read from the `LexError` side of the result, which carries a message, a byte
 * offset, a line and a column.
 */
#include "platform/lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal_error.hpp"

namespace korvo::platform {
namespace {

// Compact dump: literals in backticks, joint punctuation glued to what follows,
// everything else separated by one space.
void dump(const TokenList& list, std::string& out) {
  for (size_t i = 0; i < list.size(); ++i) {
    const TokenNode& node = list[i];
    switch (node.kind) {
      case TokenKind::Group:
        // Delimiters hug their content, so `f(a, b)` prints as `f (a , b)`: the spaces come from
        // the separation between tokens of one list.
        out += open_char(node.delimiter);
        dump(node.children, out);
        out += close_char(node.delimiter);
        break;
      case TokenKind::Literal:
        out += "`" + node.text + "`";
        break;
      case TokenKind::Ident:
      case TokenKind::Punct:
        out += node.text;
        break;
    }
    bool joint = node.is_punct() && node.spacing == PunctSpacing::Joint;
    // A space between two punctuation characters thus means the first was not joint, which is how
    // the tables test spacing. The last token of a list adds none, so a joint mark at the end
    // would not show.
    if (i + 1 < list.size() && !joint) out += ' ';
  }
}

std::string dump(std::string_view source) {
  auto result = lex(source);
  // A failure becomes text as well, so an unexpected error in a table appears in the mismatch
  // instead of ending the test.
  if (auto* error = get_if<LexError>(&result)) return "error: " + error->message;
  std::string out;
  dump(get<TokenList>(result), out);
  return out;
}

struct Case {
  const char* source;
  const char* expected;
};

void check_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(dump(c.source), c.expected) << "source: " << c.source;
}

TEST(LexerTest, IdentsAndKeywords) {
  // The letters `b`, `c`, `r`, `br` and `cr` start a literal only when a quote follows; alone they
  // stay identifiers. A raw identifier keeps its `r#` in the text.
  check_table({
      {"foo _ _x x1 Self self", "foo _ _x x1 Self self"},
      {"r#type r#fn r#union", "r#type r#fn r#union"},
      {"caf\xC3\xA9 \xCE\xB1\xCE\xB2 \xE6\x97\xA5\xE6\x9C\xAC",
       "caf\xC3\xA9 \xCE\xB1\xCE\xB2 \xE6\x97\xA5\xE6\x9C\xAC"},
      {"b c r br cr", "b c r br cr"},
      {"a\xE2\x80\x8F"
       "b",
       "a b"},  // U+200F is whitespace to the compiler
  });
}

TEST(LexerTest, PunctuationSpacing) {
  // Joint means that another punctuation character follows directly, whether or not the two form
  // an operator, as `;,` shows. An opening bracket does not count, so the `!` in `#![a]` stands
  // alone.
  check_table({
      {"a::b", "a :: b"},
      {"x => y -> z", "x => y -> z"},
      {"a..=b ..", "a ..= b .."},
      {"<<= >>= != && || ?", "<<= >>= != && || ?"},
      {"#![a] # [b]", "#! [a] # [b]"},
      {"$ @ ~ ^ % ;,", "$ @ ~ ^ % ;,"},
      // A comment between two punctuation characters separates them.
      {"+/*x*/+ -//y\n-", "+ + - -"},
      {"a/=b", "a /= b"},
      // A lifetime's quote is joint; what precedes a lifetime is not.
      {"&'a T", "& 'a T"},
      {"<'de, 'static, '_>", "< 'de , 'static , '_ >"},
      {"'r#a", "'r#a"},
  });
  // Checks the flags directly: the first colon is joined to the second, but the second is followed
  // by an identifier and so is alone.
  TokenList tokens = lex_or_throw("::x");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].spacing, PunctSpacing::Joint);
  EXPECT_EQ(tokens[1].spacing, PunctSpacing::Alone);
  EXPECT_TRUE(tokens[2].is_ident("x"));
}

TEST(LexerTest, Literals) {
  // Literal text is kept as written, with escapes, prefixes and suffixes; line ends are the
  // exception. A quote followed by `é` is a character only if a closing quote comes next,
  // otherwise a lifetime. In `x.0.1` the digits lex as one float, and in `0x1e5` the `e` is a hex
  // digit, not an exponent.
  check_table({
      {R"("a\n\"b" "" "\u{1F600}" "multi
line" "cont\
   inued")",
       R"(`"a\n\"b"` `""` `"\u{1F600}"` `"multi
line"` `"cont\
   inued"`)"},
      {R"##(r"a\b" r#"x"y"# r##"#"##)##", R"##(`r"a\b"` `r#"x"y"#` `r##"#"##`)##"},
      {R"(b"\x00\xff" br"\x" br#"a"# c"nul-free" cr"c")",
       R"(`b"\x00\xff"` `br"\x"` `br#"a"#` `c"nul-free"` `cr"c"`)"},
      {R"('a' '\'' '\\' '\n' '\u{e9}' '"' b'a' b'\'' b'\xff')",
       R"(`'a'` `'\''` `'\\'` `'\n'` `'\u{e9}'` `'"'` `b'a'` `b'\''` `b'\xff'`)"},
      {"'\xC3\xA9' '\xC3\xA9", "`'\xC3\xA9'` '\xC3\xA9"},
      {"0 1u32 1_000 0x1F 0xffu8 0o17 0b1010_i8 1i128",
       "`0` `1u32` `1_000` `0x1F` `0xffu8` `0o17` "
       "`0b1010_i8` `1i128`"},
      {"1.0 1e5 1E-5 2.5e+3f64 1f32 0.1", "`1.0` `1e5` `1E-5` `2.5e+3f64` `1f32` `0.1`"},
      // `1.` is a float unless a `.` or an identifier follows.
      {"1. x", "`1.` x"},
      {"1.", "`1.`"},
      {"1..2", "`1` .. `2`"},
      {"1.foo() 1.0.max", "`1` . foo () `1.0` . max"},
      {"x.0.1", "x . `0.1`"},
      {"0x1e5", "`0x1e5`"},
      {R"("a"suffix 'c'x)", R"(`"a"suffix` `'c'x`)"},
      // A CRLF line end inside a literal reads as LF, as the compiler reads it.
      {"\"a\r\nb\" r\"c\r\n\"", "`\"a\nb\"` `r\"c\n\"`"},
  });
}

TEST(LexerTest, GroupsAndComments) {
  check_table({
      {"f(a, [b], {c})", "f (a , [b] , {c})"},
      {"((()))", "((()))"},
      {"a // comment (\nb", "a b"},
      {"a /* outer /* nested */ still */ b", "a b"},
      {"/**/ /***/ //// a\n x", "x"},
      {"a //", "a"},
  });
}

TEST(LexerTest, DocComments) {
  // A doc comment turns into a `#[doc = "..."]` attribute, with a `!` after the `#` for the inner
  // forms. The text keeps its leading space and is escaped as a string literal, apostrophe
  // included. A CR before the line end is dropped with it.
  check_table({
      {"/// Hello\nstruct S;", R"(# [doc = `" Hello"`] struct S ;)"},
      {"//! inner\n", R"(# ! [doc = `" inner"`])"},
      {"/** block\n * two */", R"(# [doc = `" block\n * two "`])"},
      {"/*! inner block */", R"(# ! [doc = `" inner block "`])"},
      {"///\n", R"(# [doc = `""`])"},
      {"/// it's \"q\" \\ \t\r\n", R"(# [doc = `" it\'s \"q\" \\ \t"`])"},
      {"/** a /* nested */ b */", R"(# [doc = `" a /* nested */ b "`])"},
  });
}

TEST(LexerTest, DocCommentTokensShareOneSpan) {
  std::vector<SpanPos> positions;
  LexOptions options;
  options.distinct_spans = true;
  options.first_span = 10;
  options.positions = &positions;
  // The whole doc comment uses up one index: `x` takes 10, every token made from the comment takes
  // 11, and `y` takes 12.
  TokenList tokens = lex_or_throw("x\n/// d\ny", options);
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].span.index, 10u);
  SourceSpan doc{11};
  EXPECT_EQ(tokens[1].span, doc);
  const TokenNode& group = tokens[2];
  EXPECT_EQ(group.span, doc);
  EXPECT_EQ(group.span_open, doc);
  EXPECT_EQ(group.span_close, doc);
  for (const TokenNode& child : group.children) EXPECT_EQ(child.span, doc);
  EXPECT_EQ(tokens[3].span.index, 12u);
  ASSERT_EQ(positions.size(), 3u);
  // `positions` starts at `first_span`, so entry 1 belongs to span 11. Offset 2 follows "x" and
  // the newline, and length 5 is `/// d` without its line end.
  EXPECT_EQ(positions[1].offset, 2u);
  EXPECT_EQ(positions[1].length, 5u);
  EXPECT_EQ(positions[1].line, 2u);
}

TEST(LexerTest, DistinctSpansInSourceOrder) {
  std::vector<SpanPos> positions;
  LexOptions options;
  options.distinct_spans = true;
  options.first_span = 1;
  options.positions = &positions;
  // Columns count characters, not bytes: `é` is two bytes.
  TokenList tokens = lex_or_throw("a::b\n  (\xC3\xA9, 'x)", options);
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].span.index, 1u);
  EXPECT_EQ(tokens[1].span.index, 2u);
  EXPECT_EQ(tokens[2].span.index, 3u);
  EXPECT_EQ(tokens[3].span.index, 4u);
  const TokenNode& group = tokens[4];
  // A group takes two indexes before its children, one for the whole and one for the opener, and
  // the closer takes its own after them. That gives 5 and 6, then 7 to 10 for the children, then
  // 11.
  EXPECT_EQ(group.span.index, 5u);
  EXPECT_EQ(group.span_open.index, 6u);
  ASSERT_EQ(group.children.size(), 4u);
  EXPECT_EQ(group.children[0].span.index, 7u);   // é
  EXPECT_EQ(group.children[1].span.index, 8u);   // ,
  EXPECT_EQ(group.children[2].span.index, 9u);   // '
  EXPECT_EQ(group.children[3].span.index, 10u);  // x
  EXPECT_EQ(group.span_close.index, 11u);

  struct Expected {
    size_t offset, length;
    uint32_t line, column;
  };
  // The fifth and sixth rows share offset 7, since the group and its opener start at the same
  // byte, but the group is 8 bytes long. From `é` on, offsets run ahead of columns: the comma is
  // at byte 10 but column 5.
  const Expected expected[] = {
      {0, 1, 1, 1}, {1, 1, 1, 2},  {2, 1, 1, 3},  {3, 1, 1, 4},  {7, 8, 2, 3},  {7, 1, 2, 3},
      {8, 2, 2, 4}, {10, 1, 2, 5}, {12, 1, 2, 7}, {13, 1, 2, 8}, {14, 1, 2, 9},
  };
  ASSERT_EQ(positions.size(), std::size(expected));
  for (size_t i = 0; i < positions.size(); ++i) {
    EXPECT_EQ(positions[i].offset, expected[i].offset) << "span " << i + 1;
    EXPECT_EQ(positions[i].length, expected[i].length) << "span " << i + 1;
    EXPECT_EQ(positions[i].line, expected[i].line) << "span " << i + 1;
    EXPECT_EQ(positions[i].column, expected[i].column) << "span " << i + 1;
  }
}

TEST(LexerTest, FixedSpan) {
  LexOptions options;
  options.fixed_span = SourceSpan{7};
  TokenList tokens = lex_or_throw("a [b] 'c", options);
  ASSERT_EQ(tokens.size(), 4u);
  // A fixed span applies to every token alike, including the two that make up the lifetime; the
  // checks below extend this to delimiters and children.
  for (const TokenNode& t : tokens) EXPECT_EQ(t.span.index, 7u);
  EXPECT_EQ(tokens[1].span_open.index, 7u);
  EXPECT_EQ(tokens[1].span_close.index, 7u);
  EXPECT_EQ(tokens[1].children[0].span.index, 7u);
  // Without any span option, tokens get the call site.
  EXPECT_EQ(lex_or_throw("a b").front().span, SourceSpan::call_site());
}

TEST(LexerTest, Errors) {
  // `offset` counts bytes from 0, while `line` and `column` count from 1. `source` is a
  // `std::string` because one case is built at run time with 256 `#` characters.
  struct ErrorCase {
    std::string source;
    const char* message;
    size_t offset;
    uint32_t line, column;
  };
  // Unterminated literals, comments and groups are reported at their opener, not at the end of
  // input. A stray character is reported where it stands, such as the CR at offset 5 in the doc
  // comment. After `é` the offset is 2 but the column is also 2, as columns count characters.
  const std::vector<ErrorCase> cases = {
      {"a \"abc", "unterminated double quote string", 2, 1, 3},
      {"b\"abc", "unterminated double quote byte string", 0, 1, 1},
      {"c\"abc", "unterminated C string", 0, 1, 1},
      {"r#\"abc\"", "unterminated raw string", 0, 1, 1},
      {"r#  \"\"#", "found invalid character; only `#` is allowed in raw string delimitation", 2, 1,
       3},
      {"r" + std::string(256, '#') + "\"\"",
       "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols", 0, 1, 1},
      {"x\n  /* a /* b */", "unterminated block comment", 4, 2, 3},
      {"/** doc", "unterminated block doc-comment", 0, 1, 1},
      {"'1a", "lifetimes cannot start with a number", 0, 1, 1},
      {"' ", "unterminated character literal", 0, 1, 1},
      {"b'", "unterminated byte constant", 0, 1, 1},
      {"'ab'", "invalid literal `'ab'`", 0, 1, 1},
      {"''", "invalid literal `''`", 0, 1, 1},
      {"\"\\q\"", "invalid literal `\"\\q\"`", 0, 1, 1},
      {"b\"\xC3\xA9\"", "invalid literal `b\"\xC3\xA9\"`", 0, 1, 1},
      {"0b102", "invalid literal `0b102`", 0, 1, 1},
      {"1e", "invalid literal `1e`", 0, 1, 1},
      {"0x1.5", "invalid literal `0x1.5`", 0, 1, 1},
      {"(a]", "mismatched closing delimiter: `]`", 2, 1, 3},
      {"a)", "unexpected closing delimiter: `)`", 1, 1, 2},
      {"{ (x }", "mismatched closing delimiter: `}`", 5, 1, 6},
      {"f(\n[x]", "unclosed delimiter: `(`", 1, 1, 2},
      {"a \\ b", "unknown start of token: \\", 2, 1, 3},
      {"\xC3\xA9\xC2\xAB", "unknown start of token: \xC2\xAB", 2, 1, 2},
      {"x `", "unknown start of token: `", 2, 1, 3},
      {"a\xFF", "invalid UTF-8", 1, 1, 2},
      {"\xE6\x97", "invalid UTF-8", 0, 1, 1},
      {"r#crate r#self", "`crate` cannot be a raw identifier", 0, 1, 1},
      {"r#_", "`_` cannot be a raw identifier", 0, 1, 1},
      {"foo\"x\"", "prefix `foo` is unknown", 0, 1, 1},
      {"k#x", "prefix `k` is unknown", 0, 1, 1},
      {"/// a\rb", "bare CR not allowed in doc-comment", 5, 1, 6},
      {"\"a\rb\"", "invalid literal `\"a\rb\"`", 0, 1, 1},
  };
  for (const ErrorCase& c : cases) {
    auto result = lex(c.source);
    // `error` points into `result`, so it is valid only within this iteration. The assertion after
    // it must stop the test, because the checks below dereference the pointer.
    auto* error = get_if<LexError>(&result);
    ASSERT_NE(error, nullptr) << "source: " << c.source;
    EXPECT_EQ(error->message, c.message) << "source: " << c.source;
    EXPECT_EQ(error->offset, c.offset) << "source: " << c.source;
    EXPECT_EQ(error->line, c.line) << "source: " << c.source;
    EXPECT_EQ(error->column, c.column) << "source: " << c.source;
  }
}

TEST(LexerTest, NestingLimit) {
  auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(holds_alternative<TokenList>(lex(nested(255))));
  auto result = lex(nested(256));
  auto* error = get_if<LexError>(&result);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, "nesting too deep");
  // The error sits at the first opener past the limit: the 256th `[` has byte offset 255.
  EXPECT_EQ(error->offset, 255u);
  // A doc comment's brackets count as a level.
  auto doc = lex(std::string(255, '(') + "/// d\n" + std::string(255, ')'));
  // The 255 parentheses already reach the limit, so the bracket group made from the comment is the
  // 256th level.
  ASSERT_TRUE(holds_alternative<LexError>(doc));
  EXPECT_EQ(get<LexError>(doc).message, "nesting too deep");
}

TEST(LexerTest, TemplateMarksOnlyWhenAsked) {
  LexOptions options;
  options.template_marks = true;
  // The string is split after the escape because `b` is a hex digit and would otherwise be read as
  // part of it.
  TokenList tokens = lex_or_throw(
      "a::\xC2\xAB"
      "b\xC2\xBB",
      options);
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[2].spacing, PunctSpacing::Alone);  // `«` does not join
  EXPECT_EQ(tokens[3].text, "\xC2\xAB");
  EXPECT_EQ(tokens[5].text, "\xC2\xBB");
  // With default options the same mark is an error instead of a token.
  EXPECT_TRUE(holds_alternative<LexError>(lex("\xC2\xBB")));
}

TEST(LexerTest, LexOrThrowReportsPosition) {
  try {
    lex_or_throw("a\n  \"x");
    FAIL() << "expected InternalError";
  } catch (const InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("2:3: unterminated double quote string"),
              std::string::npos)
        << e.what();
  }
}

// Every prefix of a valid text, and some bytes flipped, must give tokens or an
// error without reading out of bounds (run under the sanitizers).
TEST(LexerTest, TruncatedInputNeverCrashes) {
  const std::string source =
      "/// d\n#[a(b = \"c\\n\")] pub struct S<'a, T: 'a> { x: &'a [u8; 0x10], y: r#\"q\"#, "
      "z: b'\\'' , w: 1.5e3f64 /* c /* n */ */ } 'x' c\"s\" br#\"b\"#";
  // Runs up to and including the full length, so the complete text is lexed too. A cut can fall
  // inside a literal, a comment, a lifetime or an open group.
  for (size_t n = 0; n <= source.size(); ++n) {
    (void)lex(std::string_view(source).substr(0, n));
    std::string flipped = source;
    if (n < flipped.size()) {
      // The text is plain ASCII, so setting the top bit of one byte puts a lone byte of invalid
      // UTF-8 at that place.
      flipped[n] = static_cast<char>(flipped[n] ^ 0x80);
      (void)lex(flipped);
    }
  }
  // Confirms that the starting text is valid, so the errors met in the loop come from the cuts and
  // flips.
  EXPECT_TRUE(holds_alternative<TokenList>(lex(source)));
}

}  // namespace
}  // namespace korvo::platform
