/*
 * Implements the consuming and error-reporting half of a token cursor that moves over one list
 * without altering it. Parsing code peeks first, then an eat function advances only on a match,
 * and the expect functions turn a miss into a located error with the position unchanged. Entering
 * a group gives a child cursor with its own position but the parent's depth budget. The two guards
 * at the end charge levels to that shared budget and give them back when their scope closes.
 */
#include "platform/parse_cursor.hpp"

#include <utility>

namespace korvo::platform {

// The edition words are tested after the keyword check, so `dyn` gives false whether or not
// is_keyword knows it.
bool is_reserved_word(std::string_view text) {
  static constexpr std::string_view k_edition_words[] = {"async", "await", "dyn", "try", "gen"};
  if (!is_keyword(text)) return false;
  for (auto w : k_edition_words) {
    if (text == w) return false;
  }
  return true;
}

ParseCursor::ParseCursor(const TokenList& tokens, SourceSpan end_span, size_t pos)
    : tokens_(&tokens), pos_(pos), end_span_(end_span), budget_(&own_budget_) {}

ParseCursor ParseCursor::enter(const TokenNode& group) const {
  internal_assert(group.is_group(), "parse cursor: entering a token that is not a group");
  return ParseCursor(group.children, group.span_close, 0, budget_);
}

// The position may land past the end of the list; at_end() then holds and peek() gives null.
ParseCursor ParseCursor::ahead(size_t n) const {
  return ParseCursor(*tokens_, end_span_, pos_ + n, budget_);
}

ParseCursor::ParseCursor(const TokenList& tokens, SourceSpan end_span, size_t pos,
                         ParseBudget* budget)
    : tokens_(&tokens), pos_(pos), end_span_(end_span), budget_(budget) {}

// Exactly two children are required, so a longer invisible group that merely starts with a
// lifetime does not count.
static bool is_lifetime_group(const TokenNode* t) {
  return t != nullptr && t->is_group(GroupDelimiter::None) && t->children.size() == 2 &&
         t->children[0].is_punct('\'') && t->children[1].is_ident();
}

size_t ParseCursor::lifetime_width(size_t ahead) const {
  if (peek_punct('\'', ahead) && peek_any_ident(ahead + 1)) return 2;
  return is_lifetime_group(peek(ahead)) ? 1 : 0;
}

const TokenNode* ParseCursor::eat_punct(char c) {
  if (!peek_punct(c)) return nullptr;
  return &next();
}

const TokenNode* ParseCursor::eat_ident(std::string_view text) {
  if (!peek_ident(text)) return nullptr;
  return &next();
}

// The whole operator is matched before the first token is taken, so a partial match consumes
// nothing.
std::optional<Punct> ParseCursor::eat_op(std::string_view op) {
  if (!peek_op(op)) return std::nullopt;
  Punct p;
  for (size_t i = 0; i < op.size(); ++i) p.tokens.push_back(next());
  return p;
}

Result<const TokenNode*> ParseCursor::expect_punct(char c) {
  if (const TokenNode* t = eat_punct(c)) return t;
  return error_expected(std::string("`") + c + "`");
}

namespace {

// Appended piece by piece: g++ 12 misreads `"`" + std::string(s)` at -O2 (-Wrestrict).
std::string backquoted(std::string_view text) {
  std::string out(1, '`');
  out += text;
  out += '`';
  return out;
}

}  // namespace

Result<Punct> ParseCursor::expect_op(std::string_view op) {
  if (auto p = eat_op(op)) return std::move(*p);
  return error_expected(backquoted(op));
}

Result<const TokenNode*> ParseCursor::expect_ident(std::string_view text) {
  if (const TokenNode* t = eat_ident(text)) return t;
  return error_expected(backquoted(text));
}

Result<const TokenNode*> ParseCursor::expect_name() {
  const TokenNode* t = peek();
  if (t == nullptr || !t->is_ident() || is_reserved_word(t->text) ||
      std::string_view(t->text) == "_") {
    return error_expected("identifier");
  }
  return &next();
}

Result<const TokenNode*> ParseCursor::expect_group(GroupDelimiter d) {
  if (peek_group(d)) return &next();
  return error_expected(std::string("`") + open_char(d) + "`");
}

Result<LifetimeSyntax> ParseCursor::parse_lifetime() {
  if (!peek_lifetime()) return error_expected("lifetime");
  LifetimeSyntax lt;
  // In the one-token form a single next() steps over the whole group, and both parts are copied
  // from its children.
  if (lifetime_width() == 1) {
    const TokenNode& group = next();
    lt.apostrophe = group.children[0];
    lt.ident = group.children[1];
    return lt;
  }
  lt.apostrophe = next();
  lt.ident = next();
  return lt;
}

SyntaxError ParseCursor::error_here(std::string message) const {
  const TokenNode* t = peek();
  return SyntaxError(t != nullptr ? token_span(*t) : end_span_, std::move(message));
}

SyntaxError ParseCursor::error_expected(std::string_view what) const {
  if (at_end()) return error_here("unexpected end of input, expected " + std::string(what));
  return error_here("expected " + std::string(what));
}

Status ParseCursor::expect_end() const {
  if (at_end()) return ok_status();
  return error_here("unexpected token");
}

TokenList ParseCursor::slice(size_t start) const {
  TokenList out;
  // The test keeps the unsigned subtraction from wrapping when `start` lies beyond the position;
  // the result is then empty.
  if (start < pos_) out.reserve(pos_ - start);
  // With start 2 and position 5 this copies tokens 2, 3 and 4. The size check matters because the
  // position can be past the end.
  for (size_t i = start; i < pos_ && i < tokens_->size(); ++i) out.push_back((*tokens_)[i]);
  return out;
}

size_t ParseCursor::count_punct(char c) const {
  size_t n = 0;
  for (size_t i = pos_; i < tokens_->size(); ++i) n += (*tokens_)[i].is_punct(c) ? 1 : 0;
  return n;
}

// The level is charged even when it exceeds a limit, which keeps the destructor's decrement
// balanced. Nesting level 128 passes and 129 sets exceeded_.
ParseCursor::DepthGuard::DepthGuard(const ParseCursor& c) : budget_(c.budget_) {
  ++budget_->nesting;
  ++budget_->tree;
  exceeded_ = budget_->nesting > k_max_nesting || budget_->tree > k_max_tree_depth;
}

ParseCursor::DepthGuard::~DepthGuard() {
  --budget_->nesting;
  --budget_->tree;
}

ParseCursor::ChainGuard::ChainGuard(const ParseCursor& c) : budget_(c.budget_) {}

ParseCursor::ChainGuard::~ChainGuard() {
  release();
}

// Zeroing added_ lets the destructor run after an explicit release without subtracting twice.
void ParseCursor::ChainGuard::release() {
  budget_->tree -= added_;
  added_ = 0;
}

// The limit is 512 - 128 = 384, so the call that brings the tree to 385 returns false. That level
// is still counted, and release() returns it with the others.
bool ParseCursor::ChainGuard::add() {
  ++budget_->tree;
  ++added_;
  return budget_->tree <= k_max_chain_tree_depth;
}

}  // namespace korvo::platform
