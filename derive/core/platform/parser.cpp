// Entry points of the declaration parser and the string-literal parses.
#include "platform/parser.hpp"

#include "platform/lexer.hpp"
#include "platform/literal.hpp"
#include "platform/nesting.hpp"
#include "platform/parse_grammar.hpp"

namespace korvo::platform {

namespace {

// Parses all of `tokens`; running out of input is reported at `end`.
template <class F>
auto parse_whole(const TokenList& tokens, SourceSpan end, F&& rule) {
  ParseCursor c(tokens, end);
  return grammar::parse_all(c, rule);
}

// The literal's value parsed with `rule`; a suffix fails the parse afterwards.
template <class F>
auto parse_lit(const StringLitSyntax& lit, F&& rule)
    -> decltype(rule(std::declval<ParseCursor&>())) {
  auto tokens = lit_tokens(lit);
  // A string that cannot be split into tokens fails here, before `rule` runs, with the error
  // `lit_tokens` placed on the literal.
  if (!tokens.ok()) return std::move(tokens).error();
  auto r = parse_whole(*tokens, lit.span(), rule);
  if (!r.ok()) return r;
  // Checked last, so a fault in the text wins over the suffix: a literal that has both a bad path
  // and a suffix reports the bad path.
  if (!lit.suffix.empty()) {
    return SyntaxError(lit.span(), "unexpected suffix `" + lit.suffix + "` on string literal");
  }
  return r;
}

Result<PathSyntax> type_path_rule(ParseCursor& c) {
  return grammar::parse_path(c, grammar::PathStyle::Type);
}

Result<TypePathSyntax> qualified_type_path_rule(ParseCursor& c) {
  return grammar::parse_qualified_path(c, grammar::PathStyle::Type);
}

Result<ExprPathSyntax> expr_path_rule(ParseCursor& c) {
  // Both path styles yield a `TypePathSyntax`; only the style passed in differs. The qualified
  // self and the path are then moved unchanged into the expression node.
  KORVO_TRY(TypePathSyntax path, grammar::parse_qualified_path(c, grammar::PathStyle::Expr));
  return ExprPathSyntax{std::move(path.qself), std::move(path.path)};
}

Result<TypeSyntax> type_rule(ParseCursor& c) {
  return grammar::parse_type(c);
}

Result<ExprSyntax> expr_rule(ParseCursor& c) {
  return grammar::parse_expr(c);
}

}  // namespace

// An item handed over as one `$item` fragment is read through its invisible
// group.
Result<ItemSyntax> parse_item(const TokenList& tokens) {
  // Exactly one layer is opened, and only when the group is the sole token. Input that runs out
  // inside it is reported at the group's closing span, which is closer to the fault than the call
  // site used for a plain list.
  if (tokens.size() == 1 && tokens[0].is_group(GroupDelimiter::None)) {
    return parse_whole(tokens[0].children, tokens[0].span_close,
                       [](ParseCursor& c) { return grammar::parse_item(c); });
  }
  return parse_whole(tokens, SourceSpan::call_site(),
                     [](ParseCursor& c) { return grammar::parse_item(c); });
}

Result<PathSyntax> parse_path(const TokenList& tokens) {
  return parse_whole(tokens, SourceSpan::call_site(), type_path_rule);
}

Result<TypePathSyntax> parse_type_path(const TokenList& tokens) {
  return parse_whole(tokens, SourceSpan::call_site(), qualified_type_path_rule);
}

Result<TypeSyntax> parse_type(const TokenList& tokens) {
  return parse_whole(tokens, SourceSpan::call_site(), type_rule);
}

Result<ExprSyntax> parse_expr(const TokenList& tokens) {
  return parse_whole(tokens, SourceSpan::call_site(), expr_rule);
}

Result<TokenList> lit_tokens(const StringLitSyntax& lit) {
  LexOptions options;
  // The literal's text has no positions of its own in the source, so each token takes the span of
  // the whole literal, and later errors about a token point there.
  options.fixed_span = lit.span();
  // The tokens are copied into generated code like the item's own.
  options.max_group_depth = k_max_input_depth;
  auto lexed = lex(lit.value, options);
  // `lex` returns either tokens or an error. The error's own message is kept as the tail of the
  // new one, while the location becomes the literal.
  if (auto* error = get_if<LexError>(&lexed)) {
    return SyntaxError(lit.span(), "failed to split the string into tokens: " + error->message);
  }
  return get<TokenList>(std::move(lexed));
}

Result<PathSyntax> lit_parse_path(const StringLitSyntax& lit) {
  return parse_lit(lit, type_path_rule);
}

Result<ExprPathSyntax> lit_parse_expr_path(const StringLitSyntax& lit) {
  return parse_lit(lit, expr_path_rule);
}

Result<TypeSyntax> lit_parse_type(const StringLitSyntax& lit) {
  return parse_lit(lit, type_rule);
}

Result<std::vector<WherePredicateSyntax>> lit_parse_where_predicates(const StringLitSyntax& lit) {
  KORVO_TRY(SeparatedList<WherePredicateSyntax> list,
            parse_lit(lit, [](ParseCursor& c) { return grammar::parse_where_predicates(c); }));
  std::vector<WherePredicateSyntax> out;
  out.reserve(list.size());
  // Only the predicates are moved out; the separators stay behind in `list` and are dropped, so
  // callers get a plain vector, empty when the string held no predicates.
  for (auto& pred : list) out.push_back(std::move(pred));
  return out;
}

std::optional<StringLitSyntax> string_lit_from_token(const TokenNode& token) {
  // Read into the result, which every path returns by name: no move.
  std::optional<StringLitSyntax> out;
  if (!token.is_literal()) return out;
  // The value has to exist before the call below, which writes straight into its `value` and
  // `suffix` fields.
  out.emplace();
  if (!parse_string_literal_into(token.text, out->value, out->suffix)) {
    // A literal of another kind, such as a number, also gets this far. Resetting keeps a
    // half-filled value from reaching the caller.
    out.reset();
    return out;
  }
  // The original token is kept beside the decoded value because printing the node emits this
  // token, which preserves the spelling and the suffix.
  out->token = token;
  return out;
}

}  // namespace korvo::platform
