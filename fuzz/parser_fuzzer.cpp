// Lexes arbitrary bytes and runs every parser entry on the tokens: each must
// give a node or an error located inside the input. A parsed item prints back
// to exactly the tokens and spans it came from, and every `key = "..."` string
// in its attribute lists also goes through the string-literal parses, as the
// attribute readers do.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.hpp"
#include "platform/lexer.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"

using namespace korvo::platform;
using korvo::fuzz::require;
using korvo::fuzz::require_sane;

namespace {

void parse_string_value(const StringLitSyntax& lit, uint32_t span_count) {
  require_sane(lit_tokens(lit), span_count);
  require_sane(lit_parse_path(lit), span_count);
  require_sane(lit_parse_expr_path(lit), span_count);
  require_sane(lit_parse_type(lit), span_count);
  require_sane(lit_parse_where_predicates(lit), span_count);
}

// Walks a nested attribute list the way the attribute readers do.
Status walk_meta_item(MetaItemCursor& meta, uint32_t span_count) {
  if (meta.peek_paren()) {
    return meta.parse_nested(
        [span_count](MetaItemCursor& inner) { return walk_meta_item(inner, span_count); });
  }
  if (!meta.peek_eq()) return ok_status();
  Result<ExprSyntax> value = meta.parse_value();
  require_sane(value, span_count);
  if (!value.ok()) return std::move(value).error();
  if (const auto* lit = value->as<ExprLitSyntax>()) {
    if (auto string = string_lit_from_token(lit->lit)) parse_string_value(*string, span_count);
  }
  return ok_status();
}

void check_item(const TokenList& tokens, uint32_t span_count) {
  Result<ItemSyntax> item = parse_item(tokens);
  require_sane(item, span_count);
  if (!item.ok()) return;
  TokenList printed = to_tokens(*item);
  require(printed == tokens, "printed item differs from its input");
  require(same_spans(printed, tokens), "printed item has other spans than its input");
  for (const AttributeSyntax& attr : item->attrs) {
    if (!attr.list()) continue;
    require_sane(
        parse_meta_list(
            attr, [span_count](MetaItemCursor& meta) { return walk_meta_item(meta, span_count); }),
        span_count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::vector<SpanPos> positions;
  LexOptions options;
  options.distinct_spans = true;
  options.positions = &positions;
  auto lexed = lex(source, options);

  // The raw bytes as the value of a string literal, as in `bound = "..."`.
  StringLitSyntax lit{make_string_literal("", SourceSpan{1}), std::string(source), ""};
  parse_string_value(lit, 2);

  if (!holds_alternative<TokenList>(lexed)) return 0;
  const TokenList& tokens = get<TokenList>(lexed);
  const auto span_count = static_cast<uint32_t>(positions.size() + 1);
  check_item(tokens, span_count);
  require_sane(parse_path(tokens), span_count);
  require_sane(parse_type_path(tokens), span_count);
  require_sane(parse_type(tokens), span_count);
  require_sane(parse_expr(tokens), span_count);
  return 0;
}
