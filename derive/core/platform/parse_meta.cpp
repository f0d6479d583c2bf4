// The walker over attribute lists `#[name(key, key = value, key(..), ..)]`.
#include "platform/parse_grammar.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"

namespace korvo::platform {

namespace {

// The identifier that must begin or continue an item's path comes next.
Status expect_path_ident(const ParseCursor& c, bool after_colons) {
  // `after_colons` changes only the message at the end of input: `a::` lacks an identifier, while
  // an empty list lacks a whole item.
  const TokenNode* t = c.peek();
  if (t == nullptr) {
    return c.error_here(after_colons ? "unexpected end of input, expected ident"
                                     : "unexpected end of input, expected nested attribute");
  }
  if (t->is_ident()) return ok_status();
  if (t->is_literal())
    return c.error_here("unexpected literal in nested attribute, expected ident");
  return c.error_here("unexpected token in nested attribute, expected ident");
}

// `::`? ident (`::` ident)*; keywords count as identifiers. Built in place:
// the path is moved only into the item's cursor.
Status parse_item_path(ParseCursor& c, PathSyntax& path) {
  path.leading_colon = c.eat_op("::");
  for (;;) {
    KORVO_CHECK(expect_path_ident(c, !path.segments.empty() || path.leading_colon));
    // The check above makes this unguarded step valid. Arguments stay empty, as generics are not
    // read here: a `<` after the name ends the path and is left to the routine.
    path.segments.emplace_value(c.next(), PathArgumentsSyntax());
    auto sep = c.eat_op("::");
    if (!sep) return ok_status();
    path.segments.push_punct(std::move(*sep));
  }
}

// One routine call per item; `close` is the list's closing delimiter.
Status walk_list(const TokenList& tokens, SourceSpan close,
                 FunctionRef<Status(MetaItemCursor&)> routine) {
  // The list must hold at least one item. parse_meta_list returns early for an empty one, but
  // parse_nested does not, so an inner `a()` fails with "expected nested attribute".
  ParseCursor c(tokens, close);
  for (;;) {
    PathSyntax path;
    KORVO_CHECK(parse_item_path(c, path));
    MetaItemCursor item(tokens, c.position(), close, std::move(path));
    KORVO_CHECK(routine(item));
    // The routine moves only the item's cursor, so its position is carried back here. For `a = 1,
    // b` the item starts at 1 and parse_value leaves it at 3, the comma. A routine that ignores `=
    // 1` leaves it at 1, and the comma check below fails on `=`.
    c.set_position(item.position());
    if (c.at_end()) return ok_status();
    if (!c.eat_punct(',')) return c.error_here("expected `,`");
    // A second test for the end allows a trailing comma.
    if (c.at_end()) return ok_status();
  }
}

// The attribute's path as printed, for messages.
std::string attribute_name(const AttributeSyntax& attr) {
  return to_string(to_tokens(attr.path));
}

}  // namespace

// The spans start out covering the path alone; `last_span_` moves on as the value or nested list
// is read, which widens what error() marks.
MetaItemCursor::MetaItemCursor(const TokenList& tokens, size_t pos, SourceSpan close,
                               PathSyntax&& path)
    : tokens_(tokens), pos_(pos), close_(close), path_(std::move(path)) {
  internal_assert(!path_.segments.empty(), "attribute item without a path");
  first_span_ = path_.segments.first().ident.span;
  last_span_ = path_.segments.last().ident.span;
}

const TokenNode* MetaItemCursor::peek() const {
  return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr;
}

bool MetaItemCursor::peek_eq() const {
  const TokenNode* t = peek();
  return t != nullptr && t->is_punct('=');
}

bool MetaItemCursor::peek_paren() const {
  const TokenNode* t = peek();
  return t != nullptr && t->is_group(GroupDelimiter::Parenthesis);
}

Result<ExprSyntax> MetaItemCursor::parse_value() {
  const TokenNode* t = peek();
  if (t == nullptr) return SyntaxError(close_, "expected `=`");
  if (!t->is_punct('=')) return SyntaxError(token_span(*t), "expected `=`");
  // A separate cursor starts behind the `=`, and `pos_` is updated only after success, so a failed
  // expression leaves the item where it was.
  ParseCursor c(tokens_, close_, pos_ + 1);
  KORVO_TRY(ExprSyntax value, grammar::parse_expr(c));
  pos_ = c.position();
  last_span_ = tokens_[pos_ - 1].span;
  return value;
}

// Returns the literal only when it is the whole value, followed by a comma or the end. `x = "a"`
// qualifies; in `x = 1 + 2` the token after `1` is `+`, so the result is null and the value needs
// parse_value. Nothing is consumed.
const TokenNode* MetaItemCursor::peek_lone_literal() const {
  if (!peek_eq() || pos_ + 1 >= tokens_.size()) return nullptr;
  const TokenNode& lit = tokens_[pos_ + 1];
  if (!lit.is_literal()) return nullptr;
  if (pos_ + 2 < tokens_.size() && !tokens_[pos_ + 2].is_punct(',')) return nullptr;
  return &lit;
}

void MetaItemCursor::skip_lone_literal() {
  internal_assert(peek_lone_literal() != nullptr, "no lone literal to skip");
  // Steps over the `=` and the literal; the comma is left for walk_list.
  pos_ += 2;
  last_span_ = tokens_[pos_ - 1].span;
}

Status MetaItemCursor::parse_nested(FunctionRef<Status(MetaItemCursor&)> routine) {
  if (!peek_paren()) return error_at_next("expected parentheses");
  const TokenNode& group = tokens_[pos_];
  // The position moves past the group only once the whole inner walk has succeeded.
  KORVO_CHECK(walk_list(group.children, group.span_close, routine));
  ++pos_;
  last_span_ = group.span;
  return ok_status();
}

SyntaxError MetaItemCursor::error(std::string message) const {
  return SyntaxError(first_span_, last_span_, std::move(message));
}

// Marks the next unread token, or the closing delimiter when the list has ended, unlike error(),
// which marks what the item has read so far.
SyntaxError MetaItemCursor::error_at_next(const std::string& message) const {
  const TokenNode* t = peek();
  if (t == nullptr) return SyntaxError(close_, "unexpected end of input, " + message);
  return SyntaxError(token_span(*t), message);
}

// Calls `routine` for each item in order and stops at the first error. Both `#[a = 1]` and a bare
// `#[a]` are refused before any call.
Status parse_meta_list(const AttributeSyntax& attr, FunctionRef<Status(MetaItemCursor&)> routine) {
  if (const auto* nv = attr.name_value()) {
    return SyntaxError(nv->eq.span, "expected parentheses: #[" + attribute_name(attr) + "(...)]");
  }
  const auto* list = attr.list();
  if (list == nullptr) {
    return error_spanned(attr.path, "expected attribute arguments in parentheses: #[" +
                                        attribute_name(attr) + "(...)]");
  }
  // An empty list has no items; the walker proper insists on one.
  if (list->group.children.empty()) return ok_status();
  return walk_list(list->group.children, list->group.span_close, routine);
}

}  // namespace korvo::platform
