/*
 * Checks the token model from single identifiers up to whole lists. The constructors turn text
 * into a node or throw InternalError, so the tables feed them accepted and refused input and then
 * read back text, spacing and span. Spans are asserted on their own, because equality between
 * nodes ignores them and a wrong one would pass unnoticed. The last two tests turn to storage:
 * they copy, move, grow and freeze texts and lists, and compare the results with separately kept
 * values to catch memory that was shared or released too early.
 */
#include "platform/token.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/literal.hpp"

namespace korvo::platform {
namespace {

TEST(Ident, ValidationTable) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Non-ASCII texts are spelled as bytes, which keeps the precomposed and combining forms of é
  // apart. A hex escape swallows every hex digit after it, so the leading combining mark and its
  // `a` need two adjacent literals. The text with an embedded NUL needs an explicit length, or it
  // would end at `a`.
  const Case cases[] = {
      {"a", true},
      {"_", true},
      {"_a", true},
      {"__field0", true},
      {"A1_b2", true},
      {"caf\xC3\xA9", true},               // café, precomposed
      {"cafe\xCC\x81", true},              // café, e + combining acute
      {"\xCE\x94", true},                  // Δ
      {"\xE4\xB8\xAD\xE6\x96\x87", true},  // 中文
      {"fn", true},                        // keywords are identifiers to the token model
      {"self", true},
      {"Self", true},
      {"crate", true},
      {"gen", true},
      {"r#type", true},
      {"r#fn", true},
      {"r#async", true},
      {"r#gen", true},
      {"r#caf\xC3\xA9", true},
      {"r#r", true},
      {"r", true},
      {"", false},
      {"1a", false},
      {"a-b", false},
      {"a b", false},
      {"a.b", false},
      {"$a", false},
      {"'a", false},  // lifetimes are `'` + identifier
      {"a'", false},
      {"r#", false},
      {"r#_", false},
      {"r#crate", false},
      {"r#self", false},
      {"r#super", false},
      {"r#Self", false},
      {"r#1", false},
      {"r#r#a", false},
      {"r#'a", false},
      {"#a", false},
      {"\xCC\x81"
       "a",
       false},                      // starts with a combining mark
      {"a\xE2\x80\x8B", false},     // U+200B
      {"a\xE2\x80\x8D", false},     // U+200D
      {"\xF0\x9F\x98\x80", false},  // 😀
      {"a\xF0\x9F\x98\x80", false},
      {"\xE2\x85\xA0", true},  // Ⅰ (Nl) is XID_Start
      {"a\xC2\xA0", false},    // no-break space
      {std::string("a\0b", 3), false},
      {"a\xFF", false},     // invalid UTF-8
      {"caf\xC3", false},   // truncated UTF-8
      {"\xC0\xA1", false},  // overlong
  };
  for (const auto& c : cases) {
    // PrintToString escapes control characters, so texts with a NUL or broken UTF-8 stay readable
    // in a failure.
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(is_valid_ident(c.text), c.valid);
    // The predicate and the constructor must agree on each row: what is_valid_ident refuses,
    // make_ident has to throw on. Span 7 differs from the default, so a dropped argument would
    // show.
    if (c.valid) {
      TokenNode node = make_ident(c.text, SourceSpan{7});
      EXPECT_TRUE(node.is_ident(c.text));
      EXPECT_EQ(node.span, SourceSpan{7});
    } else {
      EXPECT_THROW(make_ident(c.text), InternalError);
    }
  }
}

TEST(Ident, Keywords) {
  for (const char* word :
       {"as",    "break",  "const",    "continue", "crate",  "else", "enum",  "extern", "false",
        "fn",    "for",    "if",       "impl",     "in",     "let",  "loop",  "match",  "mod",
        "move",  "mut",    "pub",      "ref",      "return", "self", "Self",  "static", "struct",
        "super", "trait",  "true",     "type",     "unsafe", "use",  "where", "while",  "async",
        "await", "dyn",    "abstract", "become",   "box",    "do",   "final", "macro",  "override",
        "priv",  "typeof", "unsized",  "virtual",  "yield",  "try",  "gen"}) {
    EXPECT_TRUE(is_keyword(word)) << word;
  }
  // Words with a meaning just in certain places, such as `union` or `auto`, do not count as
  // keywords. Matching is case-sensitive and on the whole word, so `SELF` and `fn_` fail, and so
  // does `r#fn`, which is an ordinary identifier.
  for (const char* word : {"", "_", "union", "macro_rules", "raw", "safe", "auto", "default", "Fn",
                           "SELF", "r#fn", "fn_", "static_"}) {
    EXPECT_FALSE(is_keyword(word)) << word;
  }
  // These are the words that cannot follow `r#`, matching the refused `r#` rows of the validation
  // table. `_` belongs here although is_keyword says no to it, so this set is not a subset of the
  // keywords.
  for (const char* word : {"crate", "self", "super", "Self", "_"}) {
    EXPECT_TRUE(is_non_raw_keyword(word)) << word;
  }
  for (const char* word : {"fn", "type", "r#self", "selff", ""}) {
    EXPECT_FALSE(is_non_raw_keyword(word)) << word;
  }
}

TEST(Token, PunctAndGroupConstructors) {
  TokenNode p = make_punct('#', PunctSpacing::Joint, SourceSpan{3});
  EXPECT_TRUE(p.is_punct('#'));
  EXPECT_EQ(p.spacing, PunctSpacing::Joint);
  EXPECT_EQ(p.span, SourceSpan{3});
  for (char c : std::string("=<>!~+-*/%^&|@.,;:#$?'")) EXPECT_NO_THROW(make_punct(c)) << c;
  // Letters, digits and `_` belong to identifiers or literals, and brackets are expressed as
  // groups, so none of them may become a punct.
  for (char c : std::string("a_0 \"\\`(){}[]\n")) EXPECT_THROW(make_punct(c), InternalError) << c;
  // Tested apart from the loop because a std::string built from a plain literal would stop at the
  // NUL.
  EXPECT_THROW(make_punct('\0'), InternalError);

  // One span argument fills the group's whole, opening and closing spans. It does not spread to
  // the children: `x` was made without a span and stays at the call site.
  TokenNode g = make_group(GroupDelimiter::Bracket, {make_ident("x")}, SourceSpan{5});
  EXPECT_TRUE(g.is_group(GroupDelimiter::Bracket));
  EXPECT_EQ(g.span, SourceSpan{5});
  EXPECT_EQ(g.span_open, SourceSpan{5});
  EXPECT_EQ(g.span_close, SourceSpan{5});
  ASSERT_EQ(g.children.size(), 1u);
  EXPECT_EQ(g.children[0].span, SourceSpan::call_site());
}

TEST(Token, AppendPunctJoinsAllButTheLast) {
  TokenList out;
  out.push_back(make_ident("a"));
  append_punct(out, "::", SourceSpan{2});
  append_punct(out, "..=");
  append_punct(out, ",");
  // One identifier plus 2, 3 and 1 characters: each character of an operator becomes a punct node
  // of its own.
  ASSERT_EQ(out.size(), 7u);
  const std::pair<char, PunctSpacing> expected[] = {
      {':', PunctSpacing::Joint}, {':', PunctSpacing::Alone}, {'.', PunctSpacing::Joint},
      {'.', PunctSpacing::Joint}, {'=', PunctSpacing::Alone}, {',', PunctSpacing::Alone}};
  // The table leaves out the leading `a`, hence the offset of one between it and the list.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(out[i + 1].is_punct(expected[i].first)) << i;
    EXPECT_EQ(out[i + 1].spacing, expected[i].second) << i;
  }
  EXPECT_EQ(out[1].span, SourceSpan{2});
  EXPECT_EQ(out[2].span, SourceSpan{2});
  EXPECT_EQ(out[3].span, SourceSpan::call_site());
  // An operator needs at least one character, and each of them must be a valid punct: `:a` fails
  // on its second.
  EXPECT_THROW(append_punct(out, ""), InternalError);
  EXPECT_THROW(append_punct(out, ":a"), InternalError);
}

TEST(Token, IntLiterals) {
  EXPECT_EQ(make_int_literal(0).text, "0");
  EXPECT_EQ(make_int_literal(3, "u32").text, "3u32");
  EXPECT_EQ(make_int_literal(18446744073709551615u, "u64").text, "18446744073709551615u64");
  for (const char* suffix :
       {"u8", "u16", "u32", "u64", "u128", "usize", "i8", "i16", "i32", "i64", "i128", "isize"}) {
    EXPECT_EQ(make_int_literal(1, suffix).text, std::string("1") + suffix);
  }
  // `f32` is refused here although make_literal accepts `1f32`: this constructor takes integer
  // suffixes. The others fail on width, case or spelling.
  for (const char* suffix : {"f32", "u7", "U8", "x", "_u8", " "}) {
    EXPECT_THROW(make_int_literal(1, suffix), InternalError) << suffix;
  }
  TokenNode lit = make_int_literal(5, {}, SourceSpan{9});
  EXPECT_TRUE(lit.is_literal());
  EXPECT_EQ(lit.span, SourceSpan{9});
}

TEST(Token, StringAndByteStringLiterals) {
  // The double quote, backslash and newline are escaped, while the apostrophe needs no escape
  // between double quotes.
  EXPECT_EQ(make_string_literal("a\"b\\\n'").text, R"("a\"b\\\n'")");
  EXPECT_EQ(make_string_literal("").text, R"("")");
  // The length of 3 keeps the embedded NUL. A byte string may hold the byte 0xFF, whereas the
  // string literal below must be valid UTF-8 and throws on it.
  EXPECT_EQ(make_byte_string_literal(std::string("a\0\xFF", 3)).text, R"(b"a\0\xff")");
  EXPECT_THROW(make_string_literal("\xFF"), InternalError);
  // Plain text is written as it is; around the inline size, and with one
  // character that needs an escape, both match the escaping routines.
  for (const std::string& value : std::vector<std::string>{
           "a", "plain name", std::string(20, 'x'), std::string(21, 'x'), std::string(22, 'x'),
           std::string(40, 'x'), std::string("tab\there"), std::string(30, 'y') + "\x7f"}) {
    // The quotes add two characters, so values of 20, 21 and 22 give texts of 22, 23 and 24, and
    // the `b` prefix shifts these up by one more. A fast path for plain text must not differ from
    // the escaping routine at any of these lengths.
    EXPECT_EQ(make_string_literal(value).text, escape_debug(value)) << value;
    EXPECT_EQ(make_byte_string_literal(value).text, escape_byte_string(value)) << value;
  }
  EXPECT_EQ(make_string_literal("tab\there", SourceSpan{4}).span, SourceSpan{4});
  EXPECT_EQ(make_int_literal(UINT64_MAX, "usize").text, "18446744073709551615usize");
}

TEST(Token, MakeLiteral) {
  for (const char* text : {"0",
                           "1usize",
                           "0xFFu8",
                           "0b1010",
                           "0o17i64",
                           "1_000",
                           "1.5",
                           "1.",
                           "1e10",
                           "2.5E-3f64",
                           "1f32",
                           "\"a\"",
                           "\"\\u{1F600}\"",
                           "r\"a\\\"",
                           "r##\"a\"#b\"##",
                           "'a'",
                           "'\\''",
                           "b'\\xff'",
                           "b\"ab\"",
                           "br\"\\\"",
                           "c\"abc\"",
                           "cr\"x\""}) {
    TokenNode lit = make_literal(text, SourceSpan{4});
    EXPECT_TRUE(lit.is_literal()) << text;
    // The spelling is kept as given: `1_000` keeps its underscore and `0xFFu8` its base and case.
    EXPECT_EQ(lit.text, text);
    EXPECT_EQ(lit.span, SourceSpan{4});
  }
  for (const char* text : {"",
                           "-1",
                           "+1",
                           "a",
                           "true",
                           "1 ",
                           " 1",
                           "1u7",
                           "1x",
                           "1.0u8",
                           "0x1f64u7",
                           "0b12",
                           "0o8",
                           "0x",
                           "0b_",
                           "1e",
                           "1e+",
                           "1.x",
                           "1..2",
                           "1.0.0",
                           "0b1f32",
                           "\"a",
                           "\"a\"x",
                           "\"a\" \"b\"",
                           "'ab'",
                           "''",
                           "b'ab'",
                           "b\"\xC3\xA9\"",
                           "\"\\q\"",
                           "\"\\x80\"",
                           "\"\\u{D800}\"",
                           "'a'b",
                           "r#\"a\"",
                           "r#a",
                           "c\"\\0\"",
                           "1 + 2",
                           "(1)"}) {
    EXPECT_THROW(make_literal(text), InternalError) << text;
  }
  // The raw constructor does not check the literal grammar, as the equality test below shows by
  // building a literal spelled `a`. Empty text is still refused.
  EXPECT_EQ(make_literal_raw("1i8").text, "1i8");
  EXPECT_THROW(make_literal_raw(""), InternalError);
}

TEST(Token, EqualityComparesShapeTextAndSpacingButNotSpans) {
  // Builds `f` followed by a group holding `x::` and a literal. Each parameter controls one
  // property, so a comparison with the base can vary that property alone.
  auto list = [](SourceSpan s, PunctSpacing last, GroupDelimiter d, const char* lit) {
    TokenList inner{make_ident("x", s), make_punct(':', PunctSpacing::Joint, s),
                    make_punct(':', last, s), make_literal(lit, s)};
    return TokenList{make_ident("f", s), make_group(d, inner, s)};
  };
  const TokenList base = list(SourceSpan{0}, PunctSpacing::Alone, GroupDelimiter::Parenthesis, "1");
  const TokenList respanned =
      list(SourceSpan{8}, PunctSpacing::Alone, GroupDelimiter::Parenthesis, "1");
  EXPECT_EQ(base, respanned);
  EXPECT_FALSE(same_spans(base, respanned));
  EXPECT_TRUE(same_spans(base, list(SourceSpan{0}, PunctSpacing::Joint, GroupDelimiter::Brace,
                                    "2")));  // texts are not compared
  EXPECT_NE(base, list(SourceSpan{0}, PunctSpacing::Joint, GroupDelimiter::Parenthesis, "1"));
  EXPECT_NE(base, list(SourceSpan{0}, PunctSpacing::Alone, GroupDelimiter::Brace, "1"));
  EXPECT_NE(base, list(SourceSpan{0}, PunctSpacing::Alone, GroupDelimiter::Parenthesis, "1u8"));
  EXPECT_NE(base, TokenList{make_ident("f")});
  // Same text but different kinds of node, so they must differ.
  EXPECT_NE(TokenList{make_ident("a")}, TokenList{make_literal_raw("a")});
  EXPECT_EQ(TokenList{}, TokenList{});

  TokenNode g1 = make_group(GroupDelimiter::None, {}, SourceSpan{1});
  TokenNode g2 = g1;
  EXPECT_TRUE(same_spans(g1, g2));
  // A changed closing span alone is enough for same_spans to fail, while equality still holds.
  g2.span_close = SourceSpan{2};
  EXPECT_EQ(g1, g2);
  EXPECT_FALSE(same_spans(g1, g2));
}

TEST(Token, ToString) {
  TokenList list{make_ident("a")};
  append_punct(list, "::");
  list.push_back(make_ident("b"));
  list.push_back(make_punct('\'', PunctSpacing::Joint));
  list.push_back(make_ident("de"));
  TokenList args{make_ident("x"), make_punct(','), make_literal("\"s\"")};
  list.push_back(make_group(GroupDelimiter::Parenthesis, args));
  list.push_back(make_group(GroupDelimiter::Brace, {}));
  list.push_back(make_group(GroupDelimiter::None, {make_ident("T"), make_punct('?')}));
  list.push_back(make_group(GroupDelimiter::Bracket, {make_int_literal(1)}));
  // A space goes between neighbours except after a joint punct, so `::` and `'de` stay together. A
  // group without delimiters prints just its contents, here `T ?`.
  EXPECT_EQ(to_string(list), R"(a :: b 'de (x , "s") {} T ? [1])");
  EXPECT_EQ(to_string(list[6]), R"((x , "s"))");
  EXPECT_EQ(to_string(TokenList{}), "");
  EXPECT_EQ(open_char(GroupDelimiter::Brace), '{');
  EXPECT_EQ(close_char(GroupDelimiter::Bracket), ']');
  EXPECT_EQ(open_char(GroupDelimiter::None), '\0');
}

// Texts on both sides of the inline limit, and a list that reads its own
// nodes while its storage moves: copies must not see moved or freed memory.
TEST(TokenStorage, TextsAndListsSurviveCopyMoveAndSelfReference) {
  const std::string inline_max(TokenText::k_inline_capacity, 'a');
  const std::string heap = inline_max + "b";
  // Covers the empty text, a short one, one that exactly fills the inline space and one that is a
  // character too long for it.
  for (const std::string& text : {std::string(), std::string("x"), inline_max, heap}) {
    TokenText t(text);
    TokenText copy(t);
    TokenText moved(std::move(t));
    EXPECT_EQ(copy, text);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(t.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    // The source bytes lie inside the text being overwritten, so they must not be released or
    // clobbered before they are read. The longest text shrinks here to exactly the inline
    // capacity.
    moved = moved.substr(text.empty() ? 0 : 1);  // assigning a view of itself
    EXPECT_EQ(moved, text.empty() ? text : text.substr(1));
    const TokenText& alias = copy;
    copy = alias;
    EXPECT_EQ(copy, text);
  }

  TokenList list{make_literal_raw("\"" + heap + "\""),
                 make_group(GroupDelimiter::Brace, TokenList{make_ident("inner")})};
  const TokenList original = list;
  // The argument refers into the list's own storage. When push_back has to reallocate, the node
  // must be copied before the old storage goes away.
  for (int round = 0; round < 6; ++round) list.push_back(list[0]);  // grows while reading itself
  list.append(list.begin(), list.begin() + 2);
  list.append(TokenList(list));
  // Two original nodes, six copies of the first and the pair again make 10, and appending a copy
  // of the list doubles that to 20.
  ASSERT_EQ(list.size(), 2 * (original.size() + 6 + 2));
  for (size_t i = 0; i < list.size(); ++i) {
    // Both halves have the same layout: positions 0 and 1 are the original pair, 2 to 7 repeat its
    // first node, and 8 and 9 are the pair again. Index 18, for example, maps to 8 and so to the
    // first original node.
    size_t at = i % (list.size() / 2);
    const TokenNode& want = at < 2 ? original[at] : at < 8 ? original[0] : original[at - 8];
    EXPECT_EQ(list[i], want) << i;
  }

  // The moved list may be the children of one of the receiving list's own
  // nodes, which move when it grows; frozen or not.
  for (bool frozen : {false, true}) {
    TokenList inner{make_ident("a")};
    if (frozen) inner.freeze();
    TokenList outer;
    outer.push_back(make_group(GroupDelimiter::Parenthesis, inner));
    outer.push_back(make_ident("b"));
    while (outer.size() < outer.capacity()) outer.push_back(make_ident("b"));
    // The list is now filled to its capacity, so the append below has to grow it and thereby move
    // the node that owns the source list.
    size_t full = outer.size();
    outer.append(std::move(outer[0].children));
    ASSERT_EQ(outer.size(), full + 1);
    // The donor group stays in place with no children, since its node was moved out or, when
    // frozen, given up.
    EXPECT_EQ(to_string(outer[0]), "()");
    EXPECT_EQ(to_string(outer.back()), "a") << frozen;
  }

  TokenList target{make_ident("head")};
  TokenList source = original;
  target.append(std::move(source));
  // Appending from an rvalue list leaves it empty, both when the receiver already has nodes and
  // when it starts out empty as below.
  EXPECT_TRUE(source.empty());
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[2].children, original[1].children);
  TokenList taken;
  taken.append(std::move(target));
  EXPECT_EQ(to_string(taken), "head \"" + heap + "\" {inner}");
}

// A frozen list is shared by its copies; whatever writes to one copy, through
// any non-const access, must leave every other copy as it was.
TEST(TokenStorage, FrozenListsShareUntilOneIsWritten) {
  const auto build = [] {
    return TokenList{
        make_ident("a"),
        make_group(GroupDelimiter::Brace,
                   TokenList{make_ident("b"),
                             make_group(GroupDelimiter::Parenthesis, TokenList{make_ident("c")})})};
  };
  // Built separately from the frozen list and sharing nothing with it, so a write that leaks into
  // shared nodes shows up as a difference.
  const TokenList expected = build();
  TokenList frozen = build();
  frozen.freeze();
  // Reads go through a const reference because non-const access counts as a write and would end
  // the sharing.
  const TokenList& original = frozen;

  TokenList copy = original;
  EXPECT_TRUE(copy.frozen());
  EXPECT_EQ(std::as_const(copy).data(), original.data());  // shared, not copied
  copy[0].text = "x";
  // The write goes two lists below the top, so separating the outer list is not enough: nested
  // children must stop being shared as well.
  copy[1].children[1].children[0].text = "y";
  EXPECT_FALSE(copy.frozen());
  EXPECT_EQ(to_string(copy), "x {b (y)}");
  EXPECT_EQ(original, expected);

  // Writes that read the list's own nodes while its storage changes hands.
  TokenList grown = original;
  // The const view reads a node still in shared storage while the push gives `grown` storage of
  // its own.
  grown.push_back(std::as_const(grown)[1]);
  TokenList doubled = original;
  doubled.append(std::as_const(doubled).begin(), std::as_const(doubled).end());
  TokenList spliced{make_ident("z")};
  TokenList moved = original;
  // The source shares its nodes with `original`, so they cannot simply be moved out. The source
  // ends up empty and `original` keeps its nodes.
  spliced.append(std::move(moved));
  EXPECT_EQ(to_string(grown), "a {b (c)} {b (c)}");
  EXPECT_EQ(to_string(doubled), "a {b (c)} a {b (c)}");
  EXPECT_EQ(to_string(spliced), "z a {b (c)}");
  EXPECT_TRUE(moved.empty());
  for (TokenNode& node : grown) node.set_span(SourceSpan{7});
  // Equality ignores spans, so a span written through to the shared nodes would be caught just by
  // this check.
  EXPECT_TRUE(same_spans(original, expected));
  TokenList cleared = original;
  // Clearing gives up this copy's share and must not destroy nodes that `original` still uses.
  cleared.clear();
  EXPECT_TRUE(cleared.empty());
  EXPECT_EQ(original, expected);

  // Copies outlive the list they came from.
  TokenList survivor;
  {
    TokenList source = build();
    source.freeze();
    // `source` is destroyed at the end of this block, so the shared storage must live on for as
    // long as `survivor` holds it.
    survivor = source;
  }
  EXPECT_EQ(survivor, expected);
}

}  // namespace
}  // namespace korvo::platform
