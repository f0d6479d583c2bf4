// Nesting and size limits: input nested far deeper than any real declaration
// must end in a located error from the lexer, the parser or the token
// transport, never in a stack overflow (run under AddressSanitizer in CI).
//
// Where the limits are set: group depth in the lexer (platform/lexer.hpp,
// k_lexer_max_group_depth = 255), parser nesting and tree depth
// (platform/parse_cursor.hpp, k_max_nesting = 128, k_max_tree_depth = 512),
// group depth in the token transport and in the derive's input and attribute
// strings (platform/nesting.hpp, k_wire_max_depth = 256, k_max_input_depth).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/lexer.hpp"
#include "platform/nesting.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "platform/wire.hpp"
#include "src/ffi.hpp"
#include "src/lib.hpp"

extern "C" uint32_t korvo_derive_serialize(const korvo::platform::WireTokens* in,
                                           KorvoOutput* out) noexcept;

namespace korvo::platform {
namespace {

constexpr size_t k_deep = 10000;

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// `open` n times, then `middle`, then `close` n times.
std::string nest(std::string_view open, std::string_view middle, std::string_view close,
                 size_t n = k_deep) {
  return repeat(open, n) + std::string(middle) + repeat(close, n);
}

struct Lexed {
  TokenList tokens;
  uint32_t span_count;
};

Lexed lex_distinct(std::string_view source) {
  std::vector<SpanPos> positions;
  LexOptions options;
  options.distinct_spans = true;
  options.positions = &positions;
  TokenList tokens = lex_or_throw(source, options);
  return {std::move(tokens), static_cast<uint32_t>(positions.size() + 1)};
}

// Depths on both sides of the walker's inline stack. A second, deeper chain
// follows each one, so that leaving deep levels must be counted right too.
TEST(Nesting, DepthsAreCountedAtEveryLevel) {
  for (size_t depth : {1u, 31u, 32u, 33u, 64u, 200u}) {
    SCOPED_TRACE(depth);
    TokenList tokens =
        lex_or_throw(nest("(", "x", ")", depth) + " y " + nest("[", "z", "]", depth + 5));
    EXPECT_EQ(group_depth(tokens), depth + 5);
    EXPECT_EQ(first_group_deeper_than(tokens, depth + 5), nullptr);
    const TokenNode* deepest = first_group_deeper_than(tokens, depth + 4);
    ASSERT_NE(deepest, nullptr);
    ASSERT_EQ(deepest->children.size(), 1u);
    EXPECT_TRUE(deepest->children[0].is_ident("z"));
    EXPECT_TRUE(first_group_deeper_than(tokens, depth)->is_group(GroupDelimiter::Bracket));
    EXPECT_TRUE(first_group_deeper_than(tokens, depth - 1)->is_group(GroupDelimiter::Parenthesis));
  }
}

// The first message is `message`, located at a token of the input (not the
// call site, which would tell the user nothing).
void expect_located(const SyntaxError& error, std::string_view message, uint32_t span_count) {
  const SyntaxErrorMessage& first = error.messages().front();
  EXPECT_EQ(first.message, message);
  EXPECT_GT(first.start.index, 0u);
  EXPECT_LT(first.start.index, span_count);
  EXPECT_LT(first.end.index, span_count);
}

// ---- Lexer ----------------------------------------------------------------------

TEST(LexerLimits, DeepGroupsStopAtTheFirstOpenerPastTheLimit) {
  for (const char* pair : {"()", "[]", "{}"}) {
    SCOPED_TRACE(pair);
    auto result = lex(nest(std::string(1, pair[0]), "x", std::string(1, pair[1])));
    ASSERT_TRUE(holds_alternative<LexError>(result));
    const LexError& error = get<LexError>(result);
    EXPECT_EQ(error.message, "nesting too deep");
    EXPECT_EQ(error.offset, 255u);
    EXPECT_EQ(error.line, 1u);
    EXPECT_EQ(error.column, 256u);
  }
}

TEST(LexerLimits, DeepestAcceptedGroupsAndDeepCommentsLex) {
  auto groups = lex(nest("(", "x", ")", 255));
  ASSERT_TRUE(holds_alternative<TokenList>(groups));
  auto comments = lex(nest("/*", "", "*/") + " x");
  ASSERT_TRUE(holds_alternative<TokenList>(comments));
  EXPECT_EQ(to_string(get<TokenList>(comments)), "x");
}

// ---- Parser ---------------------------------------------------------------------

// Declarations whose nesting is not made of token groups, so the lexer lets
// them through and the parser must stop them.
TEST(ParserLimits, DeepDeclarationsAreLocatedErrors) {
  const std::string cases[] = {
      "struct S { a: " + nest("Vec<", "u8", ">") + " }",
      "struct S { a: " + repeat("&", k_deep) + "u8 }",
      "struct S { a: " + repeat("*const ", k_deep) + "u8 }",
      "struct S { a: " + repeat("fn() -> ", k_deep) + "u8 }",
      "struct S { a: " + repeat("<", k_deep) + "T" + repeat(" as A>::B", k_deep) + " }",
      "struct S<T: " + nest("Tr<", "u8", ">") + "> { a: T }",
      "struct S<T> where T: " + nest("Tr<", "u8", ">") + " { a: T }",
      "enum E { A = " + repeat("-", k_deep) + "1 }",
      "enum E { A = " + repeat("!-", k_deep) + "1 }",
      "enum E { A = " + repeat("&", k_deep) + "1 }",
      "struct S { a: [u8; " + repeat("*", k_deep) + "X] }",
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source.substr(0, 40));
    Lexed input = lex_distinct(source);
    Result<ItemSyntax> item = parse_item(input.tokens);
    ASSERT_FALSE(item.ok());
    expect_located(item.error(), "nesting too deep", input.span_count);
  }
}

// Token groups as deep as the lexer allows still exceed the parser's limit.
TEST(ParserLimits, DeepestLexableGroupsAreLocatedErrors) {
  const std::string cases[] = {
      "struct S { a: " + nest("(", "u8", ")", 254) + " }",
      "struct S { a: " + nest("[", "u8", "; 1]", 254) + " }",
      "struct S(" + nest("(", "u8", ",)", 254) + ");",
      "enum E { A = " + nest("(", "1", ")", 254) + " }",
      "enum E { A = " + nest("f(", "1", ")", 254) + " }",
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source.substr(0, 40));
    Lexed input = lex_distinct(source);
    Result<ItemSyntax> item = parse_item(input.tokens);
    ASSERT_FALSE(item.ok());
    expect_located(item.error(), "nesting too deep", input.span_count);
  }
}

// The value of `key = "..."` is lexed and parsed as a path, type or where
// clause: its nesting ends at the same limits, reported at the literal.
TEST(ParserLimits, DeepAttributeStringsAreErrorsAtTheLiteral) {
  struct Case {
    const char* parse;
    std::string value;
  };
  const Case cases[] = {
      {"where", "T: " + nest("Tr<", "u8", ">")},
      {"where", nest("Vec<", "T", ">") + ": Tr"},
      {"where", "T: " + nest("(", "u8", ")")},
      {"type", nest("Vec<", "u8", ">")},
      {"type", nest("(", "u8", ")")},
      {"type", repeat("&", k_deep) + "u8"},
      {"path", "a::" + nest("b<", "c", ">")},
      {"expr path", repeat("<", k_deep) + "T" + repeat(" as A>::B", k_deep) + "::f"},
      {"expr path", "f::<" + nest("[", "u8", "]") + ">"},
  };
  const SourceSpan lit_span{7};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parse) + ": " + c.value.substr(0, 40));
    StringLitSyntax lit{make_string_literal(c.value, lit_span), c.value, ""};
    std::optional<SyntaxError> error;
    std::string_view parse = c.parse;
    if (parse == "where") {
      auto r = lit_parse_where_predicates(lit);
      if (!r.ok()) error = r.error();
    } else if (parse == "type") {
      auto r = lit_parse_type(lit);
      if (!r.ok()) error = r.error();
    } else if (parse == "path") {
      auto r = lit_parse_path(lit);
      if (!r.ok()) error = r.error();
    } else {
      auto r = lit_parse_expr_path(lit);
      if (!r.ok()) error = r.error();
    }
    ASSERT_TRUE(error.has_value());
    for (const SyntaxErrorMessage& m : error->messages()) {
      EXPECT_EQ(m.start, lit_span);
      EXPECT_EQ(m.end, lit_span);
    }
  }
}

// Long lists and chains are parsed in loops, not nesting: they parse, at any
// length, and print back as written.
TEST(ParserLimits, LongFlatInputParses) {
  // Several times what one chain may add to the tree before it is folded.
  constexpr size_t k_long = 2000;
  std::string fields;
  for (size_t i = 0; i < 2000; ++i) fields += "f" + std::to_string(i) + ": u8, ";
  const std::string cases[] = {
      "struct S { " + fields + "}",
      "struct S { a: a" + repeat("::b", k_long) + " }",
      "enum E { A = 1" + repeat(" | 1", k_long) + " }",
      "enum E { A = 1" + repeat(" + f(1)", k_long) + " }",
      "enum E { A = 1" + repeat(" * 2 + 1", k_long) + " }",
      "enum E { A = X" + repeat(".f()", k_long) + " }",
      "enum E { A = X" + repeat(".f::<u8>(1)?", k_long) + " }",
      "enum E { A = a" + repeat(".b", k_long) + " }",
      "enum E { A = t" + repeat(".0", k_long) + " }",
      "enum E { A = f" + repeat("(1)", k_long) + " }",
      "enum E { A = a" + repeat("[0]", k_long) + " }",
      "enum E { A = 1" + repeat(" as u8", k_long) + " }",
      "enum E { A = -a::b" + repeat("::c", k_long) + " + 1 }",
      // Chains inside nesting: neither limit adds up across the levels.
      "enum E { A = " + nest("(1" + repeat(" + 1", 40) + " + ", "1", ")", 120) + " }",
      "struct S { a: [u8; " + nest("f(1" + repeat(".g()", 40) + ", ", "1", ")", 120) + "] }",
      "struct S<T: A" + repeat(" + A", k_long) + "> { a: T }",
      "struct S<T> where T: A" + repeat(" + A", k_long) + " { a: T }",
      "struct S<T> where T: 'a" + repeat(" + 'a", k_long) + " { a: T }",
      "struct S { a: Box<dyn A" + repeat(" + A", k_long) + "> }",
      "struct S { a: T<u8" + repeat(", u8", k_long) + "> }",
      "struct S { a: (u8" + repeat(", u8", k_long) + ") }",
      "struct S { a: <T as a" + repeat("::b", k_long) + ">::C }",
      "struct S { a: fn(u8" + repeat(", u8", k_long) + ") }",
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source.substr(0, 40));
    Lexed input = lex_distinct(source);
    Result<ItemSyntax> item = parse_item(input.tokens);
    ASSERT_TRUE(item.ok()) << item.error().messages().front().message;
    EXPECT_EQ(to_string(to_tokens(*item)), to_string(input.tokens));
  }
}

// ---- Whole expansion ------------------------------------------------------------

// The messages of the `::core::compile_error!{"..."}` invocations in `out`.
std::vector<std::string> compile_errors(const TokenList& out) {
  std::vector<std::string> messages;
  for (size_t i = 0; i + 2 < out.size(); ++i) {
    if (!out[i].is_ident("compile_error") || !out[i + 1].is_punct('!')) continue;
    const TokenNode& group = out[i + 2];
    if (!group.is_group() || group.children.empty()) continue;
    auto lit = string_lit_from_token(group.children[0]);
    if (lit) messages.push_back(lit->value);
  }
  return messages;
}

// Levels the generators may add must stay this far below what the input
// limit leaves them: room for the deeper of the two derives to grow.
constexpr size_t k_depth_margin = 32;

// Both derives on `source`: no exception (that would be an internal failure),
// output the transport carries with the margin intact, spans only from the
// input, and `message` as the first compile error (none when it is empty).
void expect_expansion(std::string_view source, std::string_view message) {
  SCOPED_TRACE(std::string(source.substr(0, 60)));
  Lexed input = lex_distinct(source);
  for (auto derive : {derive_serialize, derive_deserialize}) {
    TokenList out;
    ASSERT_NO_THROW(out = derive(input.tokens));
    ASSERT_NO_THROW((void)encode_tokens(out, input.span_count));
    EXPECT_LE(group_depth(out), k_max_input_depth + k_generated_depth - k_depth_margin);
    std::vector<std::string> errors = compile_errors(out);
    if (message.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      EXPECT_FALSE(out.empty());
    } else {
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors.front().find(message), std::string::npos) << errors.front();
    }
  }
}

TEST(ExpansionLimits, DeepInputIsALocatedCompileError) {
  struct Case {
    std::string source;
    const char* message;
  };
  const Case cases[] = {
      {"struct S { a: " + nest("Vec<", "u8", ">") + " }", "nesting too deep"},
      {"struct S { a: " + nest("(", "u8", ")", 254) + " }", "nesting too deep"},
      {"#[korvo(bound = \"T: " + nest("Tr<", "u8", ">") + "\")] struct S<T> { a: T }",
       "nesting too deep"},
      {"#[korvo(bound = \"T: " + nest("(", "u8", ")") + "\")] struct S<T> { a: T }",
       "nesting too deep"},
      {"struct S { #[korvo(default = \"" + repeat("<", k_deep) + "T" + repeat(" as A>::B", k_deep) +
           "::f\")] a: u8 }",
       "failed to parse path"},
      {"#[korvo(" + nest("a(", "b", ")", k_max_input_depth - 2) + ")] struct S;",
       "unknown korvo container attribute"},
  };
  for (const Case& c : cases) expect_expansion(c.source, c.message);
}

// Long but flat input expands normally.
TEST(ExpansionLimits, LongFlatInputExpands) {
  const std::string cases[] = {
      "struct S { #[korvo(with = \"a" + repeat("::b", k_deep) + "\")] a: u8 }",
      "#[korvo(rename_all = \"camelCase\")] struct S { #[korvo(rename = \"" + repeat("x", 100000) +
          "\")] a: u8 }",
      "enum E { A = 1" + repeat(" | 1", 600) + ", B = X" + repeat(".f()", 600) + " }",
      "struct S { a: [u8; 1" + repeat(" + f(1)", 600) + "] }",
  };
  for (const std::string& source : cases) expect_expansion(source, "");
}

// Items with groups nested `depth` deep (the input limit, or one more) where
// the generators copy tokens into their deepest wrappers; `{n}` stands for
// `n` more levels of `{`, where `n` brings the whole item to `depth`.
std::vector<std::string> deep_items(size_t depth) {
  auto braces = [&](size_t outer) { return nest("{", "1", "}", depth - outer); };
  auto parens = [&](size_t outer) { return "m!(" + nest("(", "", ")", depth - outer - 1) + ")"; };
  const std::string adjacent = "#[korvo(tag = \"t\", content = \"c\")] ";
  return {
      // the where clause, copied into every wrapper
      "struct S where [(); " + braces(1) + "]: Sized { x: u8 }",
      adjacent + "enum E where [(); " + braces(1) + "]: Sized { A(u8, u8) }",
      // field types, in a with-wrapper, an adjacently tagged wrapper, both, and
      // the flattened fields of a variant
      "struct S { #[korvo(serialize_with = \"f\")] a: [u8; " + braces(2) + "] }",
      "struct S { a: " + parens(1) + " }",
      adjacent + "enum E { A([u8; " + braces(3) + "], u8) }",
      adjacent + "enum E { A { #[korvo(serialize_with = \"f\")] a: [u8; " + braces(3) + "] } }",
      adjacent + "enum E { #[korvo(serialize_with = \"f\")] A([u8; " + braces(3) + "], u8) }",
      "enum E { A { #[korvo(flatten)] m: M, a: [u8; " + braces(3) + "] } }",
  };
}

// Token lists split from attribute strings, `depth` deep, where the
// generators put them deepest.
std::vector<std::string> deep_strings(size_t depth) {
  const std::string braces = "[u8; " + nest("{", "1", "}", depth - 1) + "]";
  const std::string adjacent = "tag = \"t\", content = \"c\", ";
  return {
      "#[korvo(into = \"m!(" + nest("(", "", ")", depth - 1) + ")\")] struct S;",
      "#[korvo(" + adjacent + "bound = \"T: Tr<" + braces + ">\")] enum E<T> { A(T, T) }",
      "#[korvo(" + adjacent + "remote = \"R<" + braces +
          ">\")] enum E { A { #[korvo(serialize_with = \"f\")] a: u8 } }",
      "enum E { A { #[korvo(serialize_with = \"f\", bound = \"T: Tr<" + braces + ">\")] a: T } }",
      "#[korvo(remote = \"R\")] struct S { #[korvo(getter = \"m::<" + braces + ">\")] a: u8 }",
  };
}

// The deepest input the derives accept, at the places where the generators
// wrap it deepest, expands into output the transport carries.
TEST(ExpansionLimits, DeepestAcceptedInputExpands) {
  for (const std::string& source : deep_items(k_max_input_depth)) expect_expansion(source, "");
  for (const std::string& source : deep_strings(k_max_input_depth)) expect_expansion(source, "");
}

// How many groups are open at `offset` in `source` (which has no brackets
// inside literals).
size_t depth_at(std::string_view source, size_t offset) {
  size_t depth = 0;
  for (size_t i = 0; i < offset; ++i) {
    char c = source[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
  }
  return depth;
}

// The token of `tokens` whose span is `index`.
const TokenNode* find_by_span(const TokenList& tokens, uint32_t index) {
  for (const TokenNode& t : tokens) {
    if (t.span.index == index) return &t;
    if (!t.is_group()) continue;
    if (const TokenNode* inner = find_by_span(t.children, index)) return inner;
  }
  return nullptr;
}

// One level more is a compile error at the opener of the first group too
// deep, whichever derive runs; in an attribute string, at the literal.
TEST(ExpansionLimits, InputOneLevelTooDeepIsAnErrorAtTheFirstGroupTooDeep) {
  for (const std::string& source : deep_items(k_max_input_depth + 1)) {
    SCOPED_TRACE(source.substr(0, 60));
    std::vector<SpanPos> positions;
    LexOptions options;
    options.distinct_spans = true;
    options.positions = &positions;
    TokenList input = lex_or_throw(source, options);
    for (auto derive : {derive_serialize, derive_deserialize}) {
      TokenList out = derive(input);
      ASSERT_EQ(compile_errors(out), std::vector<std::string>{"nesting too deep"});
      uint32_t index = out.front().span.index;
      ASSERT_GT(index, 0u);
      ASSERT_LE(index, positions.size());
      size_t offset = positions[index - 1].offset;
      EXPECT_TRUE(source[offset] == '{' || source[offset] == '(') << source[offset];
      EXPECT_EQ(depth_at(source, offset), k_max_input_depth);
    }
  }
  for (const std::string& source : deep_strings(k_max_input_depth + 1)) {
    SCOPED_TRACE(source.substr(0, 60));
    Lexed input = lex_distinct(source);
    for (auto derive : {derive_serialize, derive_deserialize}) {
      TokenList out = derive(input.tokens);
      std::vector<std::string> errors = compile_errors(out);
      ASSERT_FALSE(errors.empty());
      EXPECT_TRUE(errors.front().find("nesting too deep") != std::string::npos ||
                  errors.front().find("failed to parse") != std::string::npos)
          << errors.front();
      // At the string literal, the one token of the attribute that is neither
      // a word nor punctuation nor a group.
      uint32_t index = out.front().span.index;
      const TokenNode* lit = find_by_span(input.tokens, index);
      ASSERT_NE(lit, nullptr);
      EXPECT_TRUE(lit->is_literal()) << lit->text;
    }
  }
}

TEST(ExpansionLimits, WideInputExpands) {
  std::string variants;
  for (size_t i = 0; i < 500; ++i) variants += "V" + std::to_string(i) + "(u8), ";
  expect_expansion("enum E { " + variants + "}", "");
  std::string fields;
  for (size_t i = 0; i < 500; ++i) fields += "f" + std::to_string(i) + ": u8, ";
  expect_expansion("#[korvo(deny_unknown_fields)] struct S { " + fields + "}", "");
}

// Groups deeper than the transport accepts never reach the derive: the entry
// point answers with a compile error at the first group too deep.
TEST(ExpansionLimits, DeepGroupsFromTheCompilerAreRefused) {
  std::vector<WireRecord> records;
  WireRecord open{};
  open.kind = static_cast<uint8_t>(WireKind::GroupOpen);
  WireRecord close{};
  close.kind = static_cast<uint8_t>(WireKind::GroupClose);
  records.insert(records.end(), k_deep, open);
  records.insert(records.end(), k_deep, close);
  WireTokens in{records.data(), records.size(), nullptr, 0, 1};
  KorvoOutput out{};
  ASSERT_EQ(korvo_derive_serialize(&in, &out), KORVO_OK);
  std::string text(out.text, out.text_len);
  korvo_free_buffer(out.owner);
  EXPECT_NE(text.find("compile_error"), std::string::npos) << text;
  EXPECT_NE(text.find("\"nesting too deep\""), std::string::npos) << text;
}

// The repro of a derive that failed to hand its output back: input the
// transport carries, but too deep for the output to fit it, through the entry
// point. The reply is a compile error, never an internal failure.
TEST(ExpansionLimits, TransportedInputTooDeepForTheOutputIsACompileError) {
  Lexed lexed =
      lex_distinct("struct S where [(); " + nest("{", "0", "}", 254) + "]: Sized { x: u8 }");
  WireBuffer buffer = encode_tokens(lexed.tokens, lexed.span_count);
  WireTokens in{buffer.records.data(), buffer.records.size(), buffer.text.data(),
                buffer.text.size(), lexed.span_count};
  KorvoOutput out{};
  ASSERT_EQ(korvo_derive_serialize(&in, &out), KORVO_OK) << std::string(out.text, out.text_len);
  std::string text(out.text, out.text_len);
  korvo_free_buffer(out.owner);
  EXPECT_NE(text.find("\"nesting too deep\""), std::string::npos) << text;
}

}  // namespace
}  // namespace korvo::platform
