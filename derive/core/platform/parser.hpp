// The declaration parser: token lists into syntax nodes.
//
// Every entry point parses the whole list it is given; tokens left over are
// an error. Recursion is bounded (see parse_cursor.hpp), so a deeply nested
// input yields a located error rather than exhausting the stack.
#pragma once

#include <vector>

#include "platform/function_ref.hpp"
#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"

namespace korvo::platform {

Result<ItemSyntax> parse_item(const TokenList& tokens);
Result<PathSyntax> parse_path(const TokenList& tokens);
Result<TypePathSyntax> parse_type_path(const TokenList& tokens);
Result<TypeSyntax> parse_type(const TokenList& tokens);
Result<ExprSyntax> parse_expr(const TokenList& tokens);

// The value of a string literal, parsed. The value is split into tokens that
// all take the literal's span; running out of input is reported at that span;
// leftovers are rejected, and so, after the parse, is a literal with a suffix.
Result<TokenList> lit_tokens(const StringLitSyntax& lit);
Result<PathSyntax> lit_parse_path(const StringLitSyntax& lit);
Result<ExprPathSyntax> lit_parse_expr_path(const StringLitSyntax& lit);
Result<TypeSyntax> lit_parse_type(const StringLitSyntax& lit);
// Comma-separated, trailing comma allowed, possibly none.
Result<std::vector<WherePredicateSyntax>> lit_parse_where_predicates(const StringLitSyntax& lit);

// A string literal token (with or without suffix) as StringLitSyntax; nothing
// for any other token.
std::optional<StringLitSyntax> string_lit_from_token(const TokenNode& token);

// ---- Attribute lists --------------------------------------------------------------

// What a key routine receives for each item of a `#[korvo(...)]` list.
class MetaItemCursor {
 public:
  // The item's path (leading `::` and several segments allowed).
  const PathSyntax& path() const { return path_; }

  bool peek_eq() const;
  bool peek_paren() const;
  // The next token of the list, or null at its end.
  const TokenNode* peek() const;
  // Expects `=` ("expected `=`" otherwise) and parses one expression after it.
  Result<ExprSyntax> parse_value();
  // The literal of `= literal` when that is the whole item, or null; the
  // value parse_value() would give, without building an expression.
  const TokenNode* peek_lone_literal() const;
  // Reads the value peek_lone_literal() found.
  void skip_lone_literal();
  // Walks a parenthesised nested list with the same walker.
  Status parse_nested(FunctionRef<Status(MetaItemCursor&)> routine);
  // Error spanning from the first identifier of the path to the last token read.
  SyntaxError error(std::string message) const;
  // Error at the next token (a group by its opening delimiter), or at the
  // closing delimiter of the list at its end, with "unexpected end of input, "
  // prepended to `message` there.
  SyntaxError error_at_next(const std::string& message) const;

  // Used by the walker.
  MetaItemCursor(const TokenList& tokens, size_t pos, SourceSpan close, PathSyntax&& path);
  size_t position() const { return pos_; }

 private:
  const TokenList& tokens_;
  size_t pos_;
  SourceSpan close_;  // closing delimiter of the list being walked
  PathSyntax path_;
  SourceSpan first_span_;
  SourceSpan last_span_;
};

// Runs `routine` once per item of the attribute's delimited list, with the
// walker's messages for malformed lists (`#[korvo]`, `#[korvo = ..]`, missing
// comma, bad item path). Stops at the first error the routine returns.
Status parse_meta_list(const AttributeSyntax& attr, FunctionRef<Status(MetaItemCursor&)> routine);

}  // namespace korvo::platform
