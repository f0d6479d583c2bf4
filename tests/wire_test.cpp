/*
 * Exercises the flat wire form of token trees: fixed-size records plus one shared text buffer that
 * the records index by offset and length. Encoding is checked by printing records as strings and
 * comparing them with literal lists; decoding is checked by encoding the result again. A second
 * group of tests covers text runs, where a stretch of span-0 tokens becomes a single text record,
 * and reads replies back through a small reader that lexes those texts. The last test drives the
 * same encoding through the C interface. Buffers are borrowed through pointer views, so the buffer
 * behind a view has to outlive the call that reads it.
 */
#include "platform/wire.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/lexer.hpp"
#include "src/ffi.hpp"
#include "src/lib.hpp"

namespace korvo::platform {
namespace {

constexpr uint8_t k_open_kind = static_cast<uint8_t>(WireKind::GroupOpen);

// One line per record: kind, flag, spans, text; a group-open's children hint.
std::vector<std::string> dump(const WireBuffer& buffer) {
  // Indexed directly by the record's kind byte, so the order must follow the numeric values of
  // WireKind, and only records with a kind from 0 to 7 may be dumped.
  static const char* const k_kinds[] = {"open",  "close",   "ident", "raw",
                                        "punct", "literal", "text",  "again"};
  std::vector<std::string> lines;
  for (const WireRecord& r : buffer.records) {
    std::string line = std::string(k_kinds[r.kind]) + " " + std::to_string(r.flag) + " @" +
                       std::to_string(r.span) + "/" + std::to_string(r.span_open) + "/" +
                       std::to_string(r.span_close);
    // Group records and text-again records have zero length, so they skip this branch. Their
    // text_start is not an offset at all, and the next two branches print it as a number.
    if (r.text_len != 0) line += " " + buffer.text.substr(r.text_start, r.text_len);
    if (r.kind == k_open_kind) line += " n=" + std::to_string(r.text_start);
    if (r.kind == static_cast<uint8_t>(WireKind::TextAgain)) {
      line += " of " + std::to_string(r.text_start);
    }
    lines.push_back(line);
  }
  return lines;
}

// Copies nothing: the result points into b, which must stay alive and unmodified while the view is
// used. Valid span indices are those below span_count, so a count of 23 admits 0 to 22.
WireTokens view(const WireBuffer& b, uint32_t span_count) {
  return WireTokens{b.records.data(), b.records.size(), b.text.data(), b.text.size(), span_count};
}

// make_group takes one span for the whole group, so the spans of the two delimiters are set
// afterwards. Distinct numbers for the three let a test notice when they are swapped.
TokenNode spanned_group(GroupDelimiter d, TokenList children, uint32_t whole, uint32_t open,
                        uint32_t close) {
  TokenNode g = make_group(d, std::move(children), SourceSpan{whole});
  g.span_open = SourceSpan{open};
  g.span_close = SourceSpan{close};
  return g;
}

// `r#type<'a>(x, [b"\xff"]) {1u8} ⟦-2.5e3⟧ é` with every span distinct.
TokenList every_kind() {
  // Spans run from 1 to 22 and skip 0, the call-site span. With no call-site token in the list,
  // nothing qualifies for a text run and the default encoding yields plain records.
  TokenList list;
  list.push_back(make_ident("r#type", SourceSpan{1}));
  list.push_back(make_punct('<', PunctSpacing::Alone, SourceSpan{2}));
  list.push_back(make_punct('\'', PunctSpacing::Joint, SourceSpan{3}));
  list.push_back(make_ident("a", SourceSpan{4}));
  list.push_back(make_punct('>', PunctSpacing::Alone, SourceSpan{5}));
  TokenList bracket{make_literal_raw("b\"\\xff\"", SourceSpan{9})};
  TokenList paren{make_ident("x", SourceSpan{6}),
                  make_punct(',', PunctSpacing::Alone, SourceSpan{7}),
                  spanned_group(GroupDelimiter::Bracket, bracket, 8, 10, 11)};
  list.push_back(spanned_group(GroupDelimiter::Parenthesis, paren, 12, 13, 14));
  list.push_back(
      spanned_group(GroupDelimiter::Brace, {make_literal_raw("1u8", SourceSpan{15})}, 16, 17, 18));
  // An undelimited group has no delimiter characters to point at, so its three spans share the
  // value 21.
  list.push_back(spanned_group(GroupDelimiter::None,
                               {make_punct('-', PunctSpacing::Alone, SourceSpan{19}),
                                make_literal_raw("2.5e3", SourceSpan{20})},
                               21, 21, 21));
  list.push_back(make_ident("é", SourceSpan{22}));
  return list;
}

TEST(Wire, EncodesEveryKindAndDecodesToTheSameRecords) {
  WireBuffer encoded = encode_tokens(every_kind(), 23);
  // Groups are flattened depth first: open, children, close. The open record's flag is the
  // delimiter (0 parenthesis, 1 brace, 2 bracket, 3 none) and n counts direct children only: the
  // parenthesis has n=3 for `x`, `,` and the bracket group, not 4 for the literal inside it. Close
  // records carry zero spans because the open record already holds both delimiter spans.
  std::vector<std::string> expected = {
      "raw 0 @1/1/1 r#type",  "punct 0 @2/2/2 <",
      "punct 1 @3/3/3 '",     "ident 0 @4/4/4 a",
      "punct 0 @5/5/5 >",     "open 0 @12/13/14 n=3",
      "ident 0 @6/6/6 x",     "punct 0 @7/7/7 ,",
      "open 2 @8/10/11 n=1",  "literal 0 @9/9/9 b\"\\xff\"",
      "close 0 @0/0/0",       "close 0 @0/0/0",
      "open 1 @16/17/18 n=1", "literal 0 @15/15/15 1u8",
      "close 0 @0/0/0",       "open 3 @21/21/21 n=2",
      "punct 0 @19/19/19 -",  "literal 0 @20/20/20 2.5e3",
      "close 0 @0/0/0",       "ident 0 @22/22/22 é",
  };
  EXPECT_EQ(dump(encoded), expected);

  TokenList decoded = decode_tokens(view(encoded, 23));
  // The decoded tree is compared through a second encoding, since the dump also shows spans, which
  // the token comparison used further down leaves to same_spans.
  EXPECT_EQ(dump(encode_tokens(decoded, 23)), expected);
  // Nine counts top-level nodes only: five tokens, three groups and the final identifier.
  ASSERT_EQ(decoded.size(), 9u);
  EXPECT_EQ(decoded[5].children[2].span_open.index, 10u);
  EXPECT_EQ(decoded[5].children[2].span_close.index, 11u);
  EXPECT_EQ(decoded[2].spacing, PunctSpacing::Joint);
}

// One malformed buffer and the failure it must cause. The message is matched as a substring, so a
// case may give only the telling part of it.
struct BadInput {
  const char* name;
  std::vector<WireRecord> records;
  std::string text;
  uint32_t span_count;
  const char* message;
};

constexpr uint8_t k(WireKind kind) {
  return static_cast<uint8_t>(kind);
}

// Uses one span for all three span fields. The start and len are byte positions in the case's
// text, not character positions.
WireRecord leaf(WireKind kind, uint32_t start, uint32_t len, uint8_t flag = 0, uint32_t span = 0) {
  return WireRecord{k(kind), flag, 0, span, span, span, start, len};
}
// Leaves the children hint at 0 even when children follow. Decoding must accept that, because the
// hint is advice on how much to reserve and not a count to rely on.
WireRecord open(uint8_t delimiter = 0, uint32_t span = 0) {
  return WireRecord{k(WireKind::GroupOpen), delimiter, 0, span, span, span, 0, 0};
}
WireRecord close() {
  return WireRecord{k(WireKind::GroupClose), 0, 0, 0, 0, 0, 0, 0};
}

TEST(Wire, RejectsMalformedInputNamingTheRecord) {
  // One level more than allowed, with a matching number of closes, so that depth is the only thing
  // wrong with the input.
  std::vector<WireRecord> deep(k_wire_max_depth + 1, open());
  deep.insert(deep.end(), k_wire_max_depth + 1, close());
  // Most cases sit right at a limit. Span 3 with a count of 3 is the first invalid index. In "text
  // overflow", start 1 plus length 0xFFFFFFFF wraps to 0 in 32 bits, so a bounds check on a 32-bit
  // sum would accept it. In "split char" the range starts on the second byte of a two-byte
  // character. "unclosed" has records 0 to 2 and reports record 3, the position just past the end.
  const BadInput cases[] = {
      {"kind", {WireRecord{9, 0, 0, 0, 0, 0, 0, 0}}, "", 1, "record 0: unknown record kind 9"},
      {"span", {leaf(WireKind::Ident, 0, 1, 0, 3)}, "x", 3, "record 0: span index 3 out of range"},
      {"group span", {open(0, 1), close()}, "", 1, "record 0: span index 1 out of range"},
      {"stray close", {leaf(WireKind::Ident, 0, 1), close()}, "x", 1, "record 1: group closed"},
      {"unclosed", {open(), open(), close()}, "", 1, "record 3: group opened but never closed"},
      {"delimiter", {open(4), close()}, "", 1, "unknown delimiter 4"},
      {"text range", {leaf(WireKind::Ident, 1, 1)}, "x", 1, "text range out of bounds"},
      {"text overflow", {leaf(WireKind::Ident, 1, 0xFFFFFFFF)}, "xy", 1, "out of bounds"},
      {"split char", {leaf(WireKind::Ident, 1, 1)}, "\xC3\xA9", 1, "splits a character"},
      {"not utf-8", {leaf(WireKind::Literal, 0, 1)}, "\xFF", 1, "not valid UTF-8"},
      {"raw as plain", {leaf(WireKind::Ident, 0, 3)}, "r#x", 1, "invalid identifier `r#x`"},
      {"plain as raw", {leaf(WireKind::RawIdent, 0, 1)}, "x", 1, "invalid raw identifier"},
      {"bad ident", {leaf(WireKind::Ident, 0, 2)}, "1a", 1, "invalid identifier `1a`"},
      {"empty ident", {leaf(WireKind::Ident, 0, 0)}, "", 1, "invalid identifier"},
      {"two puncts", {leaf(WireKind::Punct, 0, 2)}, "::", 1, "invalid punctuation `::`"},
      {"letter punct", {leaf(WireKind::Punct, 0, 1)}, "a", 1, "invalid punctuation `a`"},
      {"spacing", {leaf(WireKind::Punct, 0, 1, 2)}, ":", 1, "unknown spacing 2"},
      {"empty literal", {leaf(WireKind::Literal, 0, 0)}, "", 1, "empty literal"},
      {"depth", deep, "", 1, "nested too deeply"},
  };
  for (const BadInput& c : cases) {
    WireBuffer buffer{c.records, c.text};
    try {
      decode_tokens(view(buffer, c.span_count));
      // Reached only if decoding returned. It records the failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InternalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

TEST(Wire, AcceptsTheDeepestAllowedNesting) {
  // The partner of the depth case above: exactly k_wire_max_depth levels must pass, which pins the
  // limit from both sides.
  std::vector<WireRecord> records(k_wire_max_depth, open());
  records.insert(records.end(), k_wire_max_depth, close());
  WireBuffer buffer{records, ""};
  TokenList decoded = decode_tokens(view(buffer, 1));
  // These groups have span 0 and could be written as text. RecordsOnly keeps one record per open
  // and close, so the counts can be compared.
  EXPECT_EQ(encode_tokens(decoded, 1, WireRuns::RecordsOnly).records.size(), records.size());
}

// A hostile children hint on every level of the deepest nesting may not turn a
// small buffer into a huge allocation.
TEST(Wire, BoundsTheChildrenHints) {
  std::vector<WireRecord> records(k_wire_max_depth, open());
  // In a group-open record text_start is the children hint, so every level now claims about four
  // billion children while really holding one.
  for (WireRecord& r : records) r.text_start = 0xFFFFFFFF;
  records.push_back(leaf(WireKind::Ident, 0, 1));
  records.insert(records.end(), k_wire_max_depth, close());
  WireBuffer buffer{records, "x"};
  TokenList decoded = decode_tokens(view(buffer, 1));
  size_t reserved = 0;
  // Each list on this path has a single node, so following the first child visits every level. The
  // walk ends at the identifier, whose child list is empty.
  for (const TokenList* list = &decoded; !list->empty(); list = &list->front().children) {
    reserved += list->capacity();
  }
  // The hints reserve at most one node per record; beyond that, each list
  // holds only what it really contains.
  EXPECT_LE(reserved, 2 * records.size());
  EXPECT_EQ(encode_tokens(decoded, 1, WireRuns::RecordsOnly).records.size(), records.size());
}

TEST(Wire, RefusesToEncodeWhatTheShimCouldNotRebuild) {
  // Token text is a plain field that can be overwritten after the make function has returned, so
  // the encoder has to check it again itself.
  TokenNode bad_ident = make_ident("x", SourceSpan{0});
  bad_ident.text = "a b";
  TokenNode bad_punct = make_punct(':');
  bad_punct.text = "::";
  TokenNode empty_literal = make_literal_raw("1");
  empty_literal.text.clear();
  // Starts at one level and is wrapped k_wire_max_depth times, which gives one level more than the
  // limit.
  TokenNode deep = make_group(GroupDelimiter::Parenthesis, {});
  for (size_t i = 0; i < k_wire_max_depth; ++i) {
    deep = make_group(GroupDelimiter::Parenthesis, TokenList{deep});
  }
  // Encoded below with a span count of 5, so index 5 is the first one out of range. The group case
  // shows that spans on groups are checked as well as those on leaves.
  const std::pair<TokenList, const char*> cases[] = {
      {{make_ident("x", SourceSpan{5})}, "span index 5 out of range (5 spans)"},
      {{make_group(GroupDelimiter::Brace, {}, SourceSpan{7})}, "span index 7 out of range"},
      {{bad_ident}, "invalid identifier"},
      {{bad_punct}, "invalid punctuation"},
      {{empty_literal}, "empty literal"},
      {{deep}, "nested too deeply"},
  };
  for (const auto& [list, message] : cases) {
    try {
      encode_tokens(list, 5);
      ADD_FAILURE() << message << ": accepted";
    } catch (const InternalError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// What the shim builds from a reply, the project's lexer standing in for the
// compiler's: a text record's tokens, lexed, take the call-site span; a
// text-again record copies those of the kept text it names.
struct ReplyReader {
  const WireBuffer& b;
  // One cursor shared by every recursion level: a nested read_list leaves it just past the group's
  // close, where the enclosing list continues.
  size_t i = 0;
  // Gets an entry for every text record, in record order and across nesting levels, because
  // text-again records refer to that position. A text not marked as kept still takes a slot, left
  // empty, so that later indices stay right.
  std::vector<TokenList> texts;

  TokenList read_list() {
    TokenList list;
    while (i < b.records.size()) {
      const WireRecord& r = b.records[i++];
      std::string_view text(b.text.data() + r.text_start, r.text_len);
      switch (static_cast<WireKind>(r.kind)) {
        case WireKind::GroupClose:
          // Ends the innermost open list. At the top level a stray close ends reading early too,
          // which read_reply notices because the cursor is then short of the end.
          return list;
        case WireKind::GroupOpen: {
          // Must consume the children before the group is built. The spans still come from r, the
          // open record, since the close record has none.
          TokenList children = read_list();
          list.push_back(spanned_group(static_cast<GroupDelimiter>(r.flag), std::move(children),
                                       r.span, r.span_open, r.span_close));
          break;
        }
        case WireKind::Ident:
        case WireKind::RawIdent:
          list.push_back(make_ident(text, SourceSpan{r.span}));
          break;
        case WireKind::Punct:
          list.push_back(
              make_punct(text[0], static_cast<PunctSpacing>(r.flag), SourceSpan{r.span}));
          break;
        case WireKind::Literal:
          list.push_back(make_literal_raw(std::string(text), SourceSpan{r.span}));
          break;
        case WireKind::Text: {
          EXPECT_EQ(r.span, 0u);
          TokenList lexed = lex_or_throw(text);
          texts.push_back(r.flag == k_wire_text_kept ? lexed : TokenList{});
          list.append(lexed);
          break;
        }
        case WireKind::TextAgain:
          // EXPECT_LT only notes the failure and goes on; the at() calls below then throw for an
          // index past the end instead of reading outside the vector.
          EXPECT_LT(r.text_start, texts.size());
          EXPECT_FALSE(texts.at(r.text_start).empty()) << "repeats a text not kept";
          list.append(texts.at(r.text_start));
          break;
      }
    }
    return list;
  }
};

TokenList read_reply(const WireBuffer& b) {
  ReplyReader reader{b, 0, {}};
  TokenList list = reader.read_list();
  EXPECT_EQ(reader.i, b.records.size()) << "a group closed that was never opened";
  return list;
}

// Counts repeats as well as first occurrences, so the result is the number of runs and not the
// number of distinct texts.
size_t count_text_records(const WireBuffer& b) {
  return static_cast<size_t>(std::count_if(b.records.begin(), b.records.end(), [](const auto& r) {
    return r.kind == static_cast<uint8_t>(WireKind::Text) ||
           r.kind == static_cast<uint8_t>(WireKind::TextAgain);
  }));
}

// Call-site tokens lexed as the compiler hands them over.
TokenList call_site(std::string_view source) {
  return lex_or_throw(source);
}

// Enough call-site tokens to make a run of their own.
std::string filler() {
  // The trailing space after each `x` matches what the encoder writes after a token that is not
  // joint, so this string serves both as source to lex and as the exact expected text.
  std::string text;
  for (size_t i = 0; i < k_wire_min_text_run; ++i) text += "x ";
  return text;
}

// Each case: its tokens (after the filler, all call-site unless changed), and
// the records after the filler's text, which stand for the tokens a text run
// must leave out. Every case must read back token for token, span for span.
TEST(WireText, LeavesOutWhatWouldLexDifferently) {
  struct Case {
    const char* name;
    TokenList tokens;
    std::vector<std::string> records;
  };
  // Lexes the source, then edits the tokens into a state that the source itself would not have
  // given, such as joint spacing across a space.
  auto with = [](std::string_view source, auto change) {
    TokenList list = call_site(source);
    change(list);
    return list;
  };
  auto joint = [](size_t at) {
    return [at](TokenList& l) { l[at].spacing = PunctSpacing::Joint; };
  };
  // Expected dump of the filler's record. Where a case's tokens may join the run, their text is
  // appended to this same record; where they may not, the record ends here and separate ones
  // follow.
  const std::string f = "text 0 @0/0/0 " + filler();
  std::vector<Case> cases;
  // Joint puncts are written without a space after them, which is why `'de`, `::`, `=>` and `..=`
  // stay together while other tokens are spaced apart.
  cases.push_back({"operators and lifetimes",
                   call_site("impl<'de> a::b => c ..= d; 'static"),
                   {f + "impl < 'de > a :: b => c ..= d ; 'static "}});
  cases.push_back({"raw identifiers and literals",
                   call_site(R"(r#type r#fn "s\n" r"raw" b"b" b'b' 'c' 1u8 2.5e3 br"x")"),
                   {f + R"(r#type r#fn "s\n" r"raw" b"b" b'b' 'c' 1u8 2.5e3 br"x" )"}});
  // Alone puncts get a space between them. Without it `/ /` would become a line comment and
  // swallow the rest of the text.
  cases.push_back({"apart, puncts that must not merge",
                   call_site("/ / / * # # & & - -"),
                   {f + "/ / / * # # & & - - "}});
  // The last `/` is not joint and could be text, but on its own it is too short for a run and so
  // becomes a record.
  cases.push_back(
      {"joint `/` before `/` or `*` would open a comment",
       with("/ / /", [](TokenList& l) { l[0].spacing = l[1].spacing = PunctSpacing::Joint; }),
       {f, "punct 1 @0/0/0 /", "punct 1 @0/0/0 /", "punct 0 @0/0/0 /"}});
  cases.push_back({"joint `/` before `*`",
                   with("/ * y", joint(0)),
                   {f, "punct 1 @0/0/0 /", "punct 0 @0/0/0 *", "ident 0 @0/0/0 y"}});
  cases.push_back({"`##` is reserved",
                   with("# # y", joint(0)),
                   {f, "punct 1 @0/0/0 #", "punct 0 @0/0/0 #", "ident 0 @0/0/0 y"}});
  cases.push_back({"joint before a lifetime's `'`",
                   with("& 'a", joint(0)),
                   {f, "punct 1 @0/0/0 &", "punct 1 @0/0/0 '", "ident 0 @0/0/0 a"}});
  // Written as text, `'a` would read back with a joint quote, so the Alone spacing of the first
  // quote would be lost.
  cases.push_back(
      {"`'` alone, or before a raw identifier",
       {make_punct('\'', PunctSpacing::Alone), make_ident("a"),
        make_punct('\'', PunctSpacing::Joint), make_ident("r#b")},
       {f, "punct 0 @0/0/0 '", "ident 0 @0/0/0 a", "punct 1 @0/0/0 '", "raw 0 @0/0/0 r#b"}});
  // Spacing is recovered from the character that follows. With nothing after it, `;` would not
  // come back as Joint, so only a record can carry that.
  cases.push_back(
      {"joint before the end of the list", with(";", joint(0)), {f, "punct 1 @0/0/0 ;"}});
  cases.push_back(
      {"joint before a group or an identifier",
       with("= (a) - b", [](TokenList& l) { l[0].spacing = l[2].spacing = PunctSpacing::Joint; }),
       {f, "punct 1 @0/0/0 =", "open 0 @0/0/0 n=1", "ident 0 @0/0/0 a", "close 0 @0/0/0",
        "punct 1 @0/0/0 -", "ident 0 @0/0/0 b"}});
  // Lexing `-1` gives a punct and a literal, two tokens where the list has one.
  cases.push_back({"a negative literal", {make_literal_raw("-1")}, {f, "literal 0 @0/0/0 -1"}});
  // In older editions `c"a"` lexes as the identifier `c` followed by a string literal.
  cases.push_back({"a c-string needs edition 2021",
                   {make_literal_raw("c\"a\"")},
                   {f, "literal 0 @0/0/0 c\"a\""}});
  // Only `=` has its own span, yet both dots leave the text too: a text ending in `..` would lose
  // the Joint spacing of the second dot, and dropping that one leaves the first in the same
  // position.
  cases.push_back({"a chain of joint puncts cut short",
                   with("..=", [](TokenList& l) { l[2].set_span(SourceSpan{1}); }),
                   {f, "punct 1 @0/0/0 .", "punct 1 @0/0/0 .", "punct 0 @1/1/1 ="}});
  cases.push_back({"a token with a span of its own",
                   with(":: y", [](TokenList& l) { l[0].set_span(SourceSpan{1}); }),
                   {f, "punct 1 @1/1/1 :", "punct 0 @0/0/0 :", "ident 0 @0/0/0 y"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenList list = call_site(filler());
    list.append(c.tokens);
    // Two spans, since some cases give a token span 1 to set it apart from the call site.
    WireBuffer encoded = encode_tokens(list, 2);
    EXPECT_EQ(dump(encoded), c.records);
    TokenList read = read_reply(encoded);
    EXPECT_EQ(read, list) << to_string(read);
    // Token equality alone would not show a wrong span, so spans get their own check.
    EXPECT_TRUE(same_spans(read, list));
  }
}

// Groups go whole as text or not at all; a group that cannot still holds runs.
TEST(WireText, WritesGroupsWholeOrAsRecords) {
  const std::string x = filler();
  TokenList list = call_site("{ " + x + "} ( " + x + "y ) [ " + x + "] " + x);
  // One token with its own span keeps the whole parenthesis group out of the text, although the
  // `x` run inside it can still be written as text.
  list[1].children.back().set_span(SourceSpan{1});  // y
  list[2].delimiter = GroupDelimiter::None;         // [ ... ] undelimited
  list.push_back(make_ident("z"));
  WireBuffer encoded = encode_tokens(list, 2);
  // The hint counts only children written as records: the parenthesis has n=1 for `y`, and the
  // undelimited group n=0 although it holds a full run. `of 1` is a position among the text
  // records, where the brace group's text is 0. That second text has flag 1 because a later record
  // repeats it. The last run starts with the same words but ends in `z`, so it gets a text of its
  // own.
  std::vector<std::string> expected = {
      "text 0 @0/0/0 { " + x + "} ",
      "open 0 @0/0/0 n=1",
      "text 1 @0/0/0 " + x,
      "ident 0 @1/1/1 y",
      "close 0 @0/0/0",
      "open 3 @0/0/0 n=0",
      "again 0 @0/0/0 of 1",
      "close 0 @0/0/0",
      "text 0 @0/0/0 " + x + "z ",
  };
  EXPECT_EQ(dump(encoded), expected);
  TokenList read = read_reply(encoded);
  EXPECT_EQ(read, list);
  EXPECT_TRUE(same_spans(read, list));

  // A run one token short goes as records; records alone on request.
  TokenList short_run = call_site(filler());
  short_run.clear();
  // Pushes k_wire_min_text_run - 1 identifiers; the one added after the first check reaches the
  // threshold exactly.
  for (size_t i = 0; i + 1 < k_wire_min_text_run; ++i) short_run.push_back(make_ident("x"));
  EXPECT_EQ(count_text_records(encode_tokens(short_run, 1)), 0u);
  short_run.push_back(make_ident("x"));
  EXPECT_EQ(count_text_records(encode_tokens(short_run, 1)), 1u);
  EXPECT_EQ(count_text_records(encode_tokens(short_run, 1, WireRuns::RecordsOnly)), 0u);
}

// A run whose text the reply already holds names the first, which is kept,
// and adds no text; runs that differ only in length or in one byte do not.
TEST(WireText, WritesARepeatedRunOnce) {
  const std::string x = filler();
  const TokenList run = call_site(x);
  // Span 1 keeps this token out of text, so it separates two runs that would otherwise merge into
  // one.
  auto spanned_semi = [] { return make_punct(';', PunctSpacing::Alone, SourceSpan{1}); };
  TokenList list = run;
  list.push_back(spanned_semi());
  TokenList inner = run;
  // The spanned `z` forces the brace group into records, which lets the run inside it be matched
  // against the one outside.
  inner.push_back(make_ident("z", SourceSpan{1}));
  list.push_back(make_group(GroupDelimiter::Brace, inner));
  list.push_back(spanned_semi());
  list.append(call_site("w " + x));  // one token longer
  list.push_back(spanned_semi());
  TokenList changed = run;
  changed.back() = make_ident("y");  // as long, one byte apart
  list.append(changed);
  list.push_back(spanned_semi());
  list.append(run);
  WireBuffer encoded = encode_tokens(list, 2);
  std::string y = x;
  // The text ends in `x` and a space, so the last identifier is the second byte from the end.
  y[y.size() - 2] = 'y';
  std::vector<std::string> expected = {
      "text 1 @0/0/0 " + x, "punct 0 @1/1/1 ;",   "open 1 @0/0/0 n=1", "again 0 @0/0/0 of 0",
      "ident 0 @1/1/1 z",   "close 0 @0/0/0",     "punct 0 @1/1/1 ;",  "text 0 @0/0/0 w " + x,
      "punct 0 @1/1/1 ;",   "text 0 @0/0/0 " + y, "punct 0 @1/1/1 ;",  "again 0 @0/0/0 of 0",
  };
  EXPECT_EQ(dump(encoded), expected);
  // Three runs' texts, `w `, four `;` and `z`: the repeats add none.
  EXPECT_EQ(encoded.text.size(), 3 * x.size() + 2 + 4 + 1);
  TokenList read = read_reply(encoded);
  EXPECT_EQ(read, list) << to_string(read);
  EXPECT_TRUE(same_spans(read, list));

  // Many distinct texts and their repeats: the table grows and still finds each.
  TokenList many;
  // The first round writes 300 distinct texts and the second finds each of them again, hence 300
  // text-again records.
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 300; ++k) {
      TokenList run = call_site(x + "v" + std::to_string(k));
      many.append(run);
      many.push_back(make_punct(';', PunctSpacing::Alone, SourceSpan{1}));
    }
  }
  WireBuffer both = encode_tokens(many, 2);
  size_t again = static_cast<size_t>(std::count_if(
      both.records.begin(), both.records.end(),
      [](const auto& r) { return r.kind == static_cast<uint8_t>(WireKind::TextAgain); }));
  EXPECT_EQ(again, 300u);
  EXPECT_EQ(read_reply(both), many);
}

// Nesting as deep as the project's lexer reads goes as one text: each group
// skips the entries of the groups inside it.
TEST(WireText, WritesDeepNestingAsOneText) {
  // The filler makes the innermost group long enough for a run. The loop then adds
  // k_lexer_max_group_depth - 1 levels, reaching the lexer's limit exactly; one more and
  // read_reply could not lex the text back.
  TokenNode deep = make_group(GroupDelimiter::Parenthesis, call_site(filler()));
  for (size_t i = 1; i < k_lexer_max_group_depth; ++i) {
    deep = make_group(i % 2 == 0 ? GroupDelimiter::Parenthesis : GroupDelimiter::Bracket,
                      TokenList{make_ident("x"), deep, make_group(GroupDelimiter::Brace, {})});
  }
  TokenList list{deep};
  WireBuffer encoded = encode_tokens(list, 1);
  EXPECT_EQ(encoded.records.size(), 1u);
  TokenList read = read_reply(encoded);
  EXPECT_EQ(read, list);
}

namespace fs = std::filesystem;

// Every item of the expansion seed corpus, the regression inputs and the
// benchmark corpus.
std::vector<fs::path> corpus_items() {
  // Goes from tests/ up to the project root using the path the compiler was given, so the source
  // tree must be reachable at that path at run time. A missing corpus directory makes the iterator
  // throw.
  const fs::path root = fs::path(__FILE__).parent_path().parent_path();
  std::vector<fs::path> paths;
  for (const fs::path& dir : {root / "fuzz/corpus/expand_fuzzer", root / "tests/regressions/expand",
                              root / "bench/corpus"}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".rs") paths.push_back(entry.path());
    }
  }
  // Directory iteration has no specified order; sorting makes runs visit the items in the same
  // sequence.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Both derives' expansions of every corpus item read back from their text
// runs token for token, spacing and spans included.
TEST(WireText, ExpansionsOfTheCorporaReadBackTheSame) {
  size_t items = 0, text_records = 0;
  for (const fs::path& path : corpus_items()) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream source;
    source << in.rdbuf();
    std::vector<SpanPos> positions;
    LexOptions options;
    options.distinct_spans = true;
    options.positions = &positions;
    TokenList input = lex_or_throw(source.str(), options);
    // One more than the recorded positions, because index 0 is taken by the call-site span.
    const auto span_count = static_cast<uint32_t>(positions.size() + 1);
    for (auto derive : {derive_serialize, derive_deserialize}) {
      TokenList out;
      try {
        out = derive(input);
      } catch (const InternalError&) {
        continue;  // refused by failing; determinism_test covers that
      }
      WireBuffer encoded = encode_tokens(out, span_count);
      text_records += count_text_records(encoded);
      TokenList read = read_reply(encoded);
      EXPECT_EQ(read, out);
      EXPECT_TRUE(same_spans(read, out));
      ++items;
    }
  }
  // Keeps the test from passing on nothing, for instance when nearly every expansion was refused.
  // An item counts once per derive that succeeds. The next check asks for more than three runs per
  // expansion on average, so that text runs are really exercised.
  EXPECT_GT(items, 50u);
  EXPECT_GT(text_records, items * 3);
}

TEST(Ffi, ReturnsTokensOrTheFailureMessage) {
  WireBuffer input = encode_tokens(TokenList{make_ident("x", SourceSpan{1})}, 2);
  // Points into input, which therefore has to live until the last call below.
  WireTokens in = view(input, 2);

  KorvoOutput out;
  ASSERT_EQ(ffi::call(&in, &out, [](const TokenList& l) { return l; }), KORVO_OK);
  ASSERT_EQ(out.record_count, 1u);
  EXPECT_EQ(out.records[0].span, 1u);
  EXPECT_EQ(std::string(out.text, out.text_len), "x");
  // The records and text of a result belong to its owner handle, so they are read before this
  // call. Failure results own a buffer as well and are freed in the same way.
  korvo_free_buffer(out.owner);

  // An exception must not cross the C boundary: the call turns it into a status code, with no
  // records and the exception's message as the text.
  auto throws = [](const TokenList&) -> TokenList { throw InternalError("forgot to check"); };
  ASSERT_EQ(ffi::call(&in, &out, throws), KORVO_INTERNAL_FAILURE);
  EXPECT_EQ(out.record_count, 0u);
  EXPECT_EQ(std::string(out.text, out.text_len), "forgot to check");
  korvo_free_buffer(out.owner);

  // A span the expansion invents, outside the caller's table, is a failure too.
  auto invents = [](const TokenList&) { return TokenList{make_ident("y", SourceSpan{9})}; };
  // The callback itself succeeds here. The failure comes from encoding its result, since span 9
  // lies outside the two spans the input declared.
  ASSERT_EQ(ffi::call(&in, &out, invents), KORVO_INTERNAL_FAILURE);
  EXPECT_NE(std::string(out.text, out.text_len).find("span index 9"), std::string::npos);
  korvo_free_buffer(out.owner);

  // The callback would give KORVO_INTERNAL_FAILURE if it ran, so KORVO_BAD_CALL shows that null
  // arguments are turned away first.
  EXPECT_EQ(ffi::call(nullptr, &out, throws), KORVO_BAD_CALL);
  EXPECT_EQ(ffi::call(&in, nullptr, throws), KORVO_BAD_CALL);
}

}  // namespace
}  // namespace korvo::platform
