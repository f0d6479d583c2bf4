// A parse position within one token list, with one-token lookahead.
//
// The compiler hands over a token tree, so a group is one token here; its
// inside is parsed with a child cursor from `enter()`, which shares the depth
// budget of its parent. Running out of input is reported at `end_span()`: the
// closing delimiter of the group being parsed, or whatever span the caller
// chose for the top level (the call site, a string literal's span).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/separated_list.hpp"
#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"

namespace korvo::platform {

// Nested types, expressions, bounds and groups may go this many levels deep;
// the next level is a located error. Each level costs a handful of parser
// frames, so this keeps the parser far from the stack limit.
inline constexpr size_t k_max_nesting = 128;
// Syntax trees may be this deep, counting left-nested chains such as
// `a + b + c` or `a.b.c` that the parser builds in a loop: printing, copying
// and destroying a tree recurse once per level.
inline constexpr size_t k_max_tree_depth = 512;
// Chains stop adding levels here and keep the rest of their links as tokens,
// so that a chain is never an error and what is nested inside its links
// still has the whole nesting budget.
inline constexpr size_t k_max_chain_tree_depth = k_max_tree_depth - k_max_nesting;

// How deep the parse of one input has gone; shared by a cursor and the
// cursors it enters.
struct ParseBudget {
  size_t nesting = 0;
  size_t tree = 0;
};

// A cursor made from a token list owns the budget of its parse; the cursors
// entered or looked ahead from it point to that budget and must not outlive
// it. Cursors are neither copied nor moved, so the budget stays put.
class ParseCursor {
 public:
  ParseCursor(const TokenList& tokens, SourceSpan end_span, size_t pos = 0);
  ParseCursor(const ParseCursor&) = delete;
  ParseCursor& operator=(const ParseCursor&) = delete;

  // A cursor over the inside of `group`, ending at its closing delimiter.
  ParseCursor enter(const TokenNode& group) const;
  // This cursor moved on by `n` tokens, for looking ahead.
  ParseCursor ahead(size_t n) const;

  bool at_end() const { return pos_ >= tokens_->size(); }
  size_t position() const { return pos_; }
  void set_position(size_t pos) { pos_ = pos; }
  SourceSpan end_span() const { return end_span_; }
  const TokenList& tokens() const { return *tokens_; }

  // The token `ahead` places after the position, or null past the end.
  const TokenNode* peek(size_t ahead = 0) const;
  bool peek_punct(char c, size_t ahead = 0) const;
  // True when the next tokens spell `op` (`::`, `->`, `..=`), all but the last
  // joint. The last may be joint too: `a::<` has `:` joint `<`.
  bool peek_op(std::string_view op, size_t ahead = 0) const;
  // `peek_op("::", ahead)`, asked after nearly every path segment.
  bool peek_colon2(size_t ahead = 0) const;
  bool peek_ident(std::string_view text, size_t ahead = 0) const;
  bool peek_any_ident(size_t ahead = 0) const;
  bool peek_group(GroupDelimiter d, size_t ahead = 0) const;
  bool peek_literal(size_t ahead = 0) const;
  // `'` followed by an identifier, or a `$lt:lifetime` fragment: an invisible
  // group around those two (read as the lifetime, without the group).
  bool peek_lifetime(size_t ahead = 0) const { return lifetime_width(ahead) != 0; }
  // How many tokens the lifetime at `ahead` takes: 2, 1 for a fragment, or 0.
  size_t lifetime_width(size_t ahead = 0) const;

  // Consumes the next token; the caller has checked that there is one.
  const TokenNode& next();
  // Consumes the next token if it is `c` / the identifier `text`. The token
  // stays in the list; callers copy it once, where it is kept.
  const TokenNode* eat_punct(char c);
  const TokenNode* eat_ident(std::string_view text);
  std::optional<Punct> eat_op(std::string_view op);

  Result<const TokenNode*> expect_punct(char c);
  Result<Punct> expect_op(std::string_view op);
  Result<const TokenNode*> expect_ident(std::string_view text);
  // An identifier that may name an item, a field or a binding: a raw
  // identifier or any word that is not reserved.
  Result<const TokenNode*> expect_name();
  Result<const TokenNode*> expect_group(GroupDelimiter d);
  Result<LifetimeSyntax> parse_lifetime();

  // At the next token (a group by its opening delimiter), or at the end span.
  SyntaxError error_here(std::string message) const;
  // "expected «what»" at the next token, or "unexpected end of input,
  // expected «what»" at the end span.
  SyntaxError error_expected(std::string_view what) const;
  // "unexpected token" at the first token left, if any.
  Status expect_end() const;
  // Every token from `start` up to the position.
  TokenList slice(size_t start) const;
  // How many `c` are left from the position on (groups count as one token).
  size_t count_punct(char c) const;

  // One level of nesting; `exceeded()` reports whether the budget ran out.
  class DepthGuard {
   public:
    explicit DepthGuard(const ParseCursor& c);
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool exceeded() const { return exceeded_; }

   private:
    ParseBudget* budget_;
    bool exceeded_;
  };
  // Tree levels added by a loop-built chain; released when the guard ends.
  class ChainGuard {
   public:
    explicit ChainGuard(const ParseCursor& c);
    ~ChainGuard();
    ChainGuard(const ChainGuard&) = delete;
    ChainGuard& operator=(const ChainGuard&) = delete;
    // False once the tree is deeper than chains may take it; the caller then
    // folds the chain into one node and calls `release()`.
    bool add();
    // Gives back every level added so far.
    void release();

   private:
    ParseBudget* budget_;
    size_t added_ = 0;
  };
  SyntaxError too_deep() const { return error_here("nesting too deep"); }

 private:
  // A cursor over a group's contents, sharing the parse's budget.
  ParseCursor(const TokenList& tokens, SourceSpan end_span, size_t pos, ParseBudget* budget);

  const TokenList* tokens_;
  size_t pos_;
  SourceSpan end_span_;
  ParseBudget own_budget_;  // used by a cursor made from a token list only
  ParseBudget* budget_;
};

// The lookahead is asked for at nearly every token, so it is inline.
inline const TokenNode* ParseCursor::peek(size_t ahead) const {
  size_t i = pos_ + ahead;
  return i < tokens_->size() ? &(*tokens_)[i] : nullptr;
}
inline bool ParseCursor::peek_punct(char c, size_t ahead) const {
  const TokenNode* t = peek(ahead);
  return t != nullptr && t->is_punct(c);
}
inline bool ParseCursor::peek_op(std::string_view op, size_t ahead) const {
  for (size_t i = 0; i < op.size(); ++i) {
    const TokenNode* t = peek(ahead + i);
    if (t == nullptr || !t->is_punct(op[i])) return false;
    if (i + 1 < op.size() && t->spacing != PunctSpacing::Joint) return false;
  }
  return true;
}
inline bool ParseCursor::peek_colon2(size_t ahead) const {
  const TokenNode* t = peek(ahead);
  return t != nullptr && t->is_punct(':') && t->spacing == PunctSpacing::Joint &&
         peek_punct(':', ahead + 1);
}
inline bool ParseCursor::peek_ident(std::string_view text, size_t ahead) const {
  const TokenNode* t = peek(ahead);
  return t != nullptr && t->is_ident(text);
}
inline bool ParseCursor::peek_any_ident(size_t ahead) const {
  const TokenNode* t = peek(ahead);
  return t != nullptr && t->is_ident();
}
inline bool ParseCursor::peek_group(GroupDelimiter d, size_t ahead) const {
  const TokenNode* t = peek(ahead);
  return t != nullptr && t->is_group(d);
}
inline bool ParseCursor::peek_literal(size_t ahead) const {
  const TokenNode* t = peek(ahead);
  return t != nullptr && t->is_literal();
}
inline const TokenNode& ParseCursor::next() {
  internal_assert(!at_end(), "parse cursor: read past the end");
  return (*tokens_)[pos_++];
}

// Span that stands for `token` in a message: a group by its opening delimiter.
inline SourceSpan token_span(const TokenNode& token) {
  return token.is_group() ? token.span_open : token.span;
}

// Words that can never start or name a path segment (edition-dependent words
// such as `async`, `dyn`, `try` and `gen` stay usable as names).
bool is_reserved_word(std::string_view text);

}  // namespace korvo::platform
