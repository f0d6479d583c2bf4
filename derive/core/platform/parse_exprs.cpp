// Expressions: precedence climbing over unary and postfix forms. Only the
// forms something looks into are structured; the rest become opaque nodes
// holding the tokens they were parsed from.
#include <array>

#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// Constructed, not assigned (see make_type).
ExprSyntax make_expr(auto node) {
  return ExprSyntax(std::move(node));
}

ExprSyntax opaque(const ParseCursor& c, size_t start) {
  return make_expr(ExprOpaqueSyntax{c.slice(start)});
}

// Multi-character operators, longest first; a single punctuation character
// stands for itself.
constexpr std::array<std::string_view, 23> k_long_ops = {
    "<<=", ">>=", "...", "..=", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>",
    "+=",  "-=",  "*=",  "/=",  "%=", "^=", "&=", "|=", "=>", "->", "..",
};

// The operator spelled at the position ("" when the next token is no
// punctuation). A character glued to the token before it belongs to that
// operator, which the caller has consumed already.
std::string_view peek_operator(const ParseCursor& c) {
  const TokenNode* t = c.peek();
  if (t == nullptr || !t->is_punct()) return {};
  char first = t->punct_char();
  for (std::string_view op : k_long_ops) {
    if (op[0] == first && c.peek_op(op)) return op;
  }
  return std::string_view(t->text);
}

constexpr int k_cast_precedence = 10;

// Precedence of a two-operand operator; 0 for anything else.
int binary_precedence(std::string_view op) {
  if (op == "||") return 1;
  if (op == "&&") return 2;
  if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=") return 3;
  if (op == "|") return 4;
  if (op == "^") return 5;
  if (op == "&") return 6;
  if (op == "<<" || op == ">>") return 7;
  if (op == "+" || op == "-") return 8;
  if (op == "*" || op == "/" || op == "%") return 9;
  return 0;
}

bool is_assign_op(std::string_view op) {
  return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "%=" ||
         op == "^=" || op == "&=" || op == "|=" || op == "<<=" || op == ">>=";
}

Punct take_op(ParseCursor& c, std::string_view op) {
  Punct p;
  for (size_t i = 0; i < op.size(); ++i) p.tokens.push_back(c.next());
  return p;
}

bool begins_expr(const ParseCursor& c, bool allow_struct) {
  const TokenNode* t = c.peek();
  if (t == nullptr) return false;
  if (t->is_literal()) return true;
  if (t->is_group()) return allow_struct || !t->is_group(GroupDelimiter::Brace);
  if (t->is_ident()) {
    static constexpr std::string_view k_expr_words[] = {
        "if",    "match", "while", "loop",  "for",    "unsafe", "const", "let",      "return",
        "break", "yield", "move",  "async", "static", "true",   "false", "continue", "become"};
    for (auto w : k_expr_words) {
      if (t->text == w) return true;
    }
    return is_path_word(*t);
  }
  std::string_view op = peek_operator(c);
  return op == "-" || op == "!" || op == "*" || op == "&" || op == "&&" || op == "|" ||
         op == "||" || op == ".." || op == "..=" || op == "<" || op == "::" || op == "'";
}

Result<ExprSyntax> parse_assign(ParseCursor& c, bool allow_struct);
Result<ExprSyntax> parse_binary(ParseCursor& c, int min_precedence, bool allow_struct);
Result<ExprSyntax> parse_unary(ParseCursor& c, bool allow_struct);

Status expect_block(ParseCursor& c) {
  KORVO_CHECK(c.expect_group(GroupDelimiter::Brace));
  return ok_status();
}

Status skip_expr(ParseCursor& c, bool allow_struct) {
  KORVO_CHECK(parse_expr(c, allow_struct));
  return ok_status();
}

// A pattern, skipped: everything up to the `=` of `let` or the `in` of `for`.
Status skip_pattern(ParseCursor& c, bool until_in) {
  size_t start = c.position();
  while (!c.at_end()) {
    if (until_in ? c.peek_ident("in") : peek_operator(c) == "=") break;
    std::string_view op = peek_operator(c);
    const size_t n = op.empty() ? 1 : op.size();
    for (size_t i = 0; i < n; ++i) c.next();
  }
  if (c.position() == start) return c.error_expected("pattern");
  if (c.at_end()) return c.error_expected(until_in ? "`in`" : "`=`");
  return ok_status();
}

// `if` cond block (`else` `if` cond block)* (`else` block)?
Result<ExprSyntax> parse_if(ParseCursor& c) {
  size_t start = c.position();
  c.next();
  KORVO_CHECK(skip_expr(c, false));
  KORVO_CHECK(expect_block(c));
  while (c.eat_ident("else")) {
    if (c.eat_ident("if")) {
      KORVO_CHECK(skip_expr(c, false));
      KORVO_CHECK(expect_block(c));
      continue;
    }
    KORVO_CHECK(expect_block(c));
    break;
  }
  return opaque(c, start);
}

// `|` params `|` (expr | `->` type block), after `move` / `async` / `static`.
Result<ExprSyntax> parse_closure(ParseCursor& c, size_t start, bool allow_struct) {
  if (!c.eat_op("||")) {
    KORVO_CHECK(c.expect_punct('|'));
    while (!c.at_end() && !c.peek_punct('|')) c.next();
    KORVO_CHECK(c.expect_punct('|'));
  }
  if (c.eat_op("->")) {
    KORVO_CHECK(parse_type(c, false));
    KORVO_CHECK(expect_block(c));
  } else {
    KORVO_CHECK(skip_expr(c, allow_struct));
  }
  return opaque(c, start);
}

// `return` / `break` / `yield` / `become`, an optional label, an optional value.
Result<ExprSyntax> parse_jump(ParseCursor& c, bool allow_struct) {
  size_t start = c.position();
  bool is_break = c.peek_ident("break") || c.peek_ident("continue");
  bool takes_value = !c.peek_ident("continue");
  c.next();
  if (is_break && c.peek_lifetime()) {
    KORVO_CHECK(c.parse_lifetime());
  }
  if (takes_value && begins_expr(c, allow_struct)) KORVO_CHECK(skip_expr(c, allow_struct));
  return opaque(c, start);
}

// Forms kept as tokens that begin with a word: control flow, blocks,
// closures, `let` conditions. Null when `word` begins none of them.
std::optional<Result<ExprSyntax>> parse_keyword_expr(ParseCursor& c, bool allow_struct) {
  std::string_view word = c.peek()->text;
  size_t start = c.position();
  if (word == "if") return parse_if(c);
  if (word == "return" || word == "break" || word == "continue" || word == "yield" ||
      word == "become") {
    return parse_jump(c, allow_struct);
  }
  if (word == "match" || word == "while") {
    c.next();
    KORVO_CHECK(skip_expr(c, false));
    KORVO_CHECK(expect_block(c));
    return opaque(c, start);
  }
  if (word == "for") {
    c.next();
    KORVO_CHECK(skip_pattern(c, true));
    c.next();
    KORVO_CHECK(skip_expr(c, false));
    KORVO_CHECK(expect_block(c));
    return opaque(c, start);
  }
  if (word == "let") {
    c.next();
    KORVO_CHECK(skip_pattern(c, false));
    c.next();
    KORVO_CHECK(parse_binary(c, 3, false));
    return opaque(c, start);
  }
  if (word == "loop" || word == "unsafe" ||
      (word == "const" && c.peek_group(GroupDelimiter::Brace, 1))) {
    c.next();
    KORVO_CHECK(expect_block(c));
    return opaque(c, start);
  }
  if (word == "async" || word == "move" || word == "static") {
    while (c.eat_ident("async") || c.eat_ident("move") || c.eat_ident("static")) {
    }
    if (c.peek_group(GroupDelimiter::Brace)) {
      c.next();
      return opaque(c, start);
    }
    return parse_closure(c, start, allow_struct);
  }
  return std::nullopt;
}

// The elements after the first of a tuple `(a, b, ..)`, checked and dropped.
[[gnu::noinline]] Status skip_tuple_rest(ParseCursor& inner) {
  KORVO_CHECK(inner.expect_punct(','));
  KORVO_CHECK(
      parse_terminated<ExprSyntax>(inner, ',', [](ParseCursor& i) { return parse_expr(i); }));
  return ok_status();
}

// `(` `)`, `(` expr `)`, or a tuple `(` expr `,` ... `)`
Result<ExprSyntax> parse_paren_expr(ParseCursor& c) {
  size_t start = c.position();
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  if (inner.at_end()) return opaque(c, start);
  auto first = parse_expr(inner);
  if (!first.ok()) return first;
  if (inner.at_end()) return make_expr(ExprParenSyntax{Delim::of(group), std::move(*first)});
  KORVO_CHECK(skip_tuple_rest(inner));
  return opaque(c, start);
}

// A path, a macro call `m!(..)`, or a struct literal `S { .. }`.
Result<ExprSyntax> parse_path_expr(ParseCursor& c, bool allow_struct) {
  size_t start = c.position();
  bool qualified = c.peek_punct('<');
  KORVO_TRY(TypePathSyntax path, parse_qualified_path(c, PathStyle::Expr));
  if (!qualified && c.peek_punct('!') && !c.peek_op("!=") && c.peek(1) != nullptr &&
      c.peek(1)->is_group() && !c.peek(1)->is_group(GroupDelimiter::None)) {
    c.next();
    c.next();
    return opaque(c, start);
  }
  if (allow_struct && c.peek_group(GroupDelimiter::Brace)) {
    c.next();
    return opaque(c, start);
  }
  return make_expr(ExprPathSyntax{std::move(path.qself), std::move(path.path)});
}

Result<ExprSyntax> parse_primary(ParseCursor& c, bool allow_struct);

[[gnu::noinline]] Result<ExprSyntax> parse_group_expr(ParseCursor& c) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  KORVO_TRY(ExprSyntax e, parse_all(inner, [](ParseCursor& i) { return parse_expr(i); }));
  return make_expr(ExprGroupSyntax{Delim::of(group), std::move(e)});
}

// `'a: loop { .. }`
[[gnu::noinline]] Result<ExprSyntax> parse_labeled(ParseCursor& c, bool allow_struct) {
  size_t start = c.position();
  KORVO_CHECK(c.parse_lifetime());
  c.next();
  KORVO_CHECK(parse_primary(c, allow_struct));
  return opaque(c, start);
}

// Literals, groups, paths and the forms that begin with a word; dispatch
// only, so that nested parentheses recurse through small frames.
Result<ExprSyntax> parse_primary(ParseCursor& c, bool allow_struct) {
  const TokenNode* t = c.peek();
  if (t == nullptr) return c.error_expected("an expression");
  size_t start = c.position();
  if (t->is_literal() || t->is_ident("true") || t->is_ident("false")) {
    return make_expr(ExprLitSyntax{c.next()});
  }
  if (t->is_group(GroupDelimiter::None)) return parse_group_expr(c);
  if (t->is_group(GroupDelimiter::Parenthesis)) return parse_paren_expr(c);
  if (t->is_group()) {  // an array or a block
    c.next();
    return opaque(c, start);
  }
  if (c.peek_lifetime() && c.peek_punct(':', c.lifetime_width())) {
    return parse_labeled(c, allow_struct);
  }
  if (t->is_ident()) {
    if (auto keyword = parse_keyword_expr(c, allow_struct)) return std::move(*keyword);
  }
  if (t->is_punct('|')) return parse_closure(c, start, allow_struct);
  if (t->is_punct('<') || begins_path(c)) return parse_path_expr(c, allow_struct);
  return c.error_expected("an expression");
}

// Keeps a chain built in a loop (`a + b + c`, `a.b.c`, `f(1)(2)`) within the
// tree depth budget. Each link is one more tree level until the budget is
// spent; then everything parsed from `start` becomes one opaque node, and
// every later link is appended to it in place, so a chain of any length
// parses in linear time. Only chains hundreds of links long get there.
class ChainFolder {
 public:
  ChainFolder(const ParseCursor& c, size_t start) : c_(c), chain_(c), start_(start) {}

  // Before a link: where it begins. Once folded, `e` lends its tokens.
  void begin(ExprSyntax& e) {
    from_ = c_.position();
    if (folded_) held_ = std::move(e.as<ExprOpaqueSyntax>()->tokens);
  }

  // After a link, which has replaced `e`.
  void end(ExprSyntax& e) {
    if (!folded_ && chain_.add()) return;
    if (!folded_) {
      folded_ = true;
      chain_.release();
      e = opaque(c_, start_);
      return;
    }
    for (size_t i = from_; i < c_.position(); ++i) held_.push_back(c_.tokens()[i]);
    e = make_expr(ExprOpaqueSyntax{std::move(held_)});
    held_ = {};
  }

 private:
  const ParseCursor& c_;
  ParseCursor::ChainGuard chain_;
  size_t start_;
  size_t from_ = 0;
  bool folded_ = false;
  TokenList held_;
};

// `e`, parsed from `start` up to `from`, followed by the tokens up to the
// position, as one opaque node. An opaque `e` is extended in place, so that a
// long method chain is not copied once per call.
void extend_opaque(const ParseCursor& c, ExprSyntax& e, size_t start, size_t from) {
  auto* tokens = e.as<ExprOpaqueSyntax>();
  if (tokens == nullptr) {
    e = opaque(c, start);
    return;
  }
  for (size_t i = from; i < c.position(); ++i) tokens->tokens.push_back(c.tokens()[i]);
}

// `.` member, `.` method `(..)` or `.await`, replacing `e`.
[[gnu::noinline]] Status postfix_dot(ParseCursor& c, ExprSyntax& e, size_t start) {
  size_t from = c.position();
  TokenNode dot = c.next();
  const TokenNode* m = c.peek();
  if (m == nullptr || !(m->is_ident() || m->is_literal())) {
    return c.error_expected("field or method name");
  }
  TokenNode member = c.next();
  bool turbofish = c.peek_colon2() && c.peek_punct('<', 2);
  if (turbofish) {
    c.next();
    c.next();
    KORVO_CHECK(parse_angle_args(c));
  }
  if (turbofish || c.peek_group(GroupDelimiter::Parenthesis)) {
    KORVO_CHECK(c.expect_group(GroupDelimiter::Parenthesis));
    extend_opaque(c, e, start, from);
  } else if (member.is_ident("await")) {
    extend_opaque(c, e, start, from);
  } else {
    e = make_expr(ExprFieldSyntax{std::move(e), std::move(dot), std::move(member)});
  }
  return ok_status();
}

// A call `(..)` on `e`.
[[gnu::noinline]] Status postfix_call(ParseCursor& c, ExprSyntax& e) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  ExprCallSyntax call{std::move(e), Delim::of(group), {}};
  KORVO_TRY(call.args,
            parse_terminated<ExprSyntax>(inner, ',', [](ParseCursor& i) { return parse_expr(i); }));
  e = make_expr(std::move(call));
  return ok_status();
}

// An index `[..]` on `e`.
[[gnu::noinline]] Status postfix_index(ParseCursor& c, ExprSyntax& e) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  KORVO_TRY(ExprSyntax index, parse_all(inner, [](ParseCursor& i) { return parse_expr(i); }));
  e = make_expr(ExprIndexSyntax{std::move(e), Delim::of(group), std::move(index)});
  return ok_status();
}

// `.` member, `.` method `(..)`, `.await`, call `(..)`, index `[..]`, `?`
Result<ExprSyntax> parse_postfix(ParseCursor& c, ExprSyntax e, size_t start) {
  ChainFolder chain(c, start);
  for (;;) {
    std::string_view op = peek_operator(c);
    bool link = op == "?" || op == "." || c.peek_group(GroupDelimiter::Parenthesis) ||
                c.peek_group(GroupDelimiter::Bracket);
    if (!link) return e;
    chain.begin(e);
    if (op == "?") {
      size_t from = c.position();
      c.next();
      extend_opaque(c, e, start, from);
    } else if (op == ".") {
      KORVO_CHECK(postfix_dot(c, e, start));
    } else if (c.peek_group(GroupDelimiter::Parenthesis)) {
      KORVO_CHECK(postfix_call(c, e));
    } else {
      KORVO_CHECK(postfix_index(c, e));
    }
    chain.end(e);
  }
}

// `-` / `!` / `*` operand, or `&` `mut`? operand (kept as tokens).
[[gnu::noinline]] Result<ExprSyntax> parse_prefixed(ParseCursor& c, std::string_view op,
                                                    bool allow_struct) {
  ParseCursor::DepthGuard guard(c);
  if (guard.exceeded()) return c.too_deep();
  size_t start = c.position();
  if (op == "&" || op == "&&") {
    take_op(c, op);
    if (c.peek_ident("raw") && (c.peek_ident("const", 1) || c.peek_ident("mut", 1))) {
      c.next();
      c.next();
    } else {
      c.eat_ident("mut");
    }
    KORVO_CHECK(parse_unary(c, allow_struct));
    return opaque(c, start);
  }
  TokenNode op_token = c.next();
  KORVO_TRY(ExprSyntax operand, parse_unary(c, allow_struct));
  return make_expr(ExprUnarySyntax{std::move(op_token), std::move(operand)});
}

// A prefixed operand, or a primary expression with its postfix forms.
Result<ExprSyntax> parse_unary(ParseCursor& c, bool allow_struct) {
  std::string_view op = peek_operator(c);
  if (op == "-" || op == "!" || op == "*" || op == "&" || op == "&&") {
    return parse_prefixed(c, op, allow_struct);
  }
  size_t start = c.position();
  auto primary = parse_primary(c, allow_struct);
  if (!primary.ok()) return primary;
  return parse_postfix(c, std::move(*primary), start);
}

// `lhs as Type`, replacing `lhs`.
[[gnu::noinline]] Status cast_step(ParseCursor& c, ExprSyntax& lhs) {
  ExprCastSyntax cast{std::move(lhs), c.next(), {}};
  KORVO_TRY(cast.ty, parse_type(c, false));
  lhs = make_expr(std::move(cast));
  return ok_status();
}

// `lhs op rhs`, replacing `lhs`; the right operand binds tighter than `op`.
[[gnu::noinline]] Status binary_step(ParseCursor& c, ExprSyntax& lhs, std::string_view op,
                                     int precedence, bool allow_struct) {
  Punct op_tokens = take_op(c, op);
  KORVO_TRY(ExprSyntax rhs, parse_binary(c, precedence + 1, allow_struct));
  lhs = make_expr(ExprBinarySyntax{std::move(lhs), std::move(op_tokens), std::move(rhs)});
  return ok_status();
}

Result<ExprSyntax> parse_binary(ParseCursor& c, int min_precedence, bool allow_struct) {
  size_t start = c.position();
  auto lhs = parse_unary(c, allow_struct);
  if (!lhs.ok()) return lhs;
  ChainFolder chain(c, start);
  for (;;) {
    if (c.peek_ident("as") && k_cast_precedence >= min_precedence) {
      chain.begin(*lhs);
      KORVO_CHECK(cast_step(c, *lhs));
    } else {
      std::string_view op = peek_operator(c);
      int precedence = binary_precedence(op);
      if (precedence == 0 || precedence < min_precedence) return lhs;
      chain.begin(*lhs);
      KORVO_CHECK(binary_step(c, *lhs, op, precedence, allow_struct));
    }
    chain.end(*lhs);
  }
}

bool is_range_op(std::string_view op) {
  return op == ".." || op == "..=";
}

// From a range operator on: the optional end, then the whole range as tokens.
[[gnu::noinline]] Result<ExprSyntax> finish_range(ParseCursor& c, size_t start, bool allow_struct) {
  take_op(c, peek_operator(c));
  if (begins_expr(c, allow_struct)) {
    KORVO_CHECK(parse_binary(c, 1, allow_struct));
  }
  return opaque(c, start);
}

// Ranges `a..b`, `..b`, `a..`, `..` (kept as tokens), over two-operand forms.
Result<ExprSyntax> parse_range(ParseCursor& c, bool allow_struct) {
  size_t start = c.position();
  if (is_range_op(peek_operator(c))) return finish_range(c, start, allow_struct);
  auto lhs = parse_binary(c, 1, allow_struct);
  if (!lhs.ok() || !is_range_op(peek_operator(c))) return lhs;
  return finish_range(c, start, allow_struct);
}

// `lhs = rhs`, `lhs += rhs`, ..., replacing `lhs`.
[[gnu::noinline]] Status assign_step(ParseCursor& c, ExprSyntax& lhs, bool allow_struct) {
  Punct op_tokens = take_op(c, peek_operator(c));
  KORVO_TRY(ExprSyntax rhs, parse_expr(c, allow_struct));
  lhs = make_expr(ExprBinarySyntax{std::move(lhs), std::move(op_tokens), std::move(rhs)});
  return ok_status();
}

// `a = b`, `a += b`, ... (right-associative).
Result<ExprSyntax> parse_assign(ParseCursor& c, bool allow_struct) {
  auto lhs = parse_range(c, allow_struct);
  if (!lhs.ok() || !is_assign_op(peek_operator(c))) return lhs;
  KORVO_CHECK(assign_step(c, *lhs, allow_struct));
  return lhs;
}

}  // namespace

Result<ExprSyntax> parse_expr(ParseCursor& c, bool allow_struct) {
  ParseCursor::DepthGuard guard(c);
  if (guard.exceeded()) return c.too_deep();
  // A literal that ends the list or an item of it, as attribute values do:
  // no operator or postfix form can follow.
  if (c.peek_literal() && (c.peek(1) == nullptr || c.peek_punct(',', 1))) {
    return make_expr(ExprLitSyntax{c.next()});
  }
  if (!begins_expr(c, true)) return c.error_expected("an expression");
  return parse_assign(c, allow_struct);
}

bool begins_const_arg(const ParseCursor& c) {
  if (c.peek_literal() || c.peek_group(GroupDelimiter::Brace)) return true;
  if (c.peek_punct('-') && c.peek_literal(1)) return true;
  return c.peek_ident("true") || c.peek_ident("false") || begins_path(c);
}

Result<ExprSyntax> parse_const_arg(ParseCursor& c) {
  size_t start = c.position();
  if (c.peek_literal() || c.peek_ident("true") || c.peek_ident("false")) {
    return make_expr(ExprLitSyntax{c.next()});
  }
  if (c.peek_group(GroupDelimiter::Brace)) {
    c.next();
    return opaque(c, start);
  }
  if (c.peek_punct('-') && c.peek_literal(1)) {
    TokenNode minus = c.next();
    return make_expr(ExprUnarySyntax{std::move(minus), make_expr(ExprLitSyntax{c.next()})});
  }
  if (begins_path(c)) {
    KORVO_TRY(PathSyntax path, parse_path(c, PathStyle::Expr));
    return make_expr(ExprPathSyntax{std::nullopt, std::move(path)});
  }
  return c.error_expected("a const argument");
}

}  // namespace korvo::platform::grammar
