// Nesting and size limits: input nested far deeper than any real declaration
// must end in a located error from the lexer, the parser or the token
// transport, never in a stack overflow (run under AddressSanitizer in CI).
//
// Where the limits are set: group depth in the lexer (platform/lexer.cpp,
// k_max_group_depth = 255), parser nesting and tree depth
// (platform/parse_cursor.hpp, k_max_nesting = 128, k_max_tree_depth = 512),
// group depth in the token transport (platform/wire.hpp, k_wire_max_depth).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/lexer.hpp"
#include "platform/parser.hpp"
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
    ASSERT_TRUE(std::holds_alternative<LexError>(result));
    const LexError& error = std::get<LexError>(result);
    EXPECT_EQ(error.message, "nesting too deep");
    EXPECT_EQ(error.offset, 255u);
    EXPECT_EQ(error.line, 1u);
    EXPECT_EQ(error.column, 256u);
  }
}

TEST(LexerLimits, DeepestAcceptedGroupsAndDeepCommentsLex) {
  auto groups = lex(nest("(", "x", ")", 255));
  ASSERT_TRUE(std::holds_alternative<TokenList>(groups));
  auto comments = lex(nest("/*", "", "*/") + " x");
  ASSERT_TRUE(std::holds_alternative<TokenList>(comments));
  EXPECT_EQ(to_string(std::get<TokenList>(comments)), "x");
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
      "enum E { A = 1" + repeat(" + 1", k_deep) + " }",
      "enum E { A = a" + repeat(".b", k_deep) + " }",
      "enum E { A = 1" + repeat(" as u8", k_deep) + " }",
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

// A long path in a loop is not nesting: it parses.
TEST(ParserLimits, LongFlatInputParses) {
  std::string fields;
  for (size_t i = 0; i < 2000; ++i) fields += "f" + std::to_string(i) + ": u8, ";
  Lexed wide = lex_distinct("struct S { " + fields + "}");
  EXPECT_TRUE(parse_item(wide.tokens).ok());
  Lexed path = lex_distinct("struct S { a: a" + repeat("::b", k_deep) + " }");
  EXPECT_TRUE(parse_item(path.tokens).ok());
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

// Both derives on `source`: no exception (that would be an internal failure),
// spans only from the input, and `message` as the first compile error (none
// when it is empty).
void expect_expansion(std::string_view source, std::string_view message) {
  SCOPED_TRACE(std::string(source.substr(0, 60)));
  Lexed input = lex_distinct(source);
  for (auto derive : {derive_serialize, derive_deserialize}) {
    TokenList out;
    ASSERT_NO_THROW(out = derive(input.tokens));
    ASSERT_NO_THROW((void)encode_tokens(out, input.span_count));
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
      {"#[korvo(" + nest("a(", "b", ")", 252) + ")] struct S;",
       "unknown korvo container attribute"},
  };
  for (const Case& c : cases) expect_expansion(c.source, c.message);
}

// Long but flat input, and the deepest groups the lexer lets through where
// the parser keeps them as tokens, expand normally.
TEST(ExpansionLimits, LongFlatAndDeepOpaqueInputExpands) {
  const std::string cases[] = {
      "struct S { #[korvo(with = \"a" + repeat("::b", k_deep) + "\")] a: u8 }",
      "#[korvo(rename_all = \"camelCase\")] struct S { #[korvo(rename = \"" + repeat("x", 100000) +
          "\")] a: u8 }",
      "struct S { a: m!(" + nest("(", "Self", ")", 252) + ") }",
  };
  for (const std::string& source : cases) expect_expansion(source, "");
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

}  // namespace
}  // namespace korvo::platform
