// Generic parameters, bounds and where clauses.
#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// `::` also starts with a colon character, so a plain test for `:` would take the first half of a
// path separator as the start of a bound list.
bool peek_single_colon(const ParseCursor& c) {
  return c.peek_punct(':') && !c.peek_colon2();
}

// 'a (`:` 'b + 'c)?
Status parse_lifetime_param(ParseCursor& c, LifetimeParamSyntax& param) {
  KORVO_TRY(param.lifetime, c.parse_lifetime());
  if (peek_single_colon(c)) {
    param.colon = c.next();
    // The bounds may come back empty: `'a:` with nothing after it is accepted, leaving `colon` set
    // and no bounds.
    KORVO_TRY(param.bounds, parse_lifetime_bounds(c));
  }
  return ok_status();
}

// T (`:` bounds)? (`=` type)?
Status parse_type_param(ParseCursor& c, TypeParamSyntax& param) {
  KORVO_TRY(const TokenNode* ident, c.expect_name());
  param.ident = *ident;
  if (peek_single_colon(c)) {
    param.colon = c.next();
    KORVO_CHECK(parse_bounds_into(c, param.bounds));
  }
  if (const TokenNode* eq = c.eat_punct('=')) {
    param.eq = *eq;
    // The box must exist before the parse, because parse_type_into fills a type the caller already
    // holds.
    param.default_type = Box<TypeSyntax>::make_default();
    KORVO_CHECK(parse_type_into(c, **param.default_type));
  }
  return ok_status();
}

// `const` N `:` type (`=` const-arg)?
Status parse_const_param(ParseCursor& c, ConstParamSyntax& param) {
  // Taken without a check: parse_generic_param has already seen `const` here.
  param.const_kw = c.next();
  KORVO_TRY(const TokenNode* ident, c.expect_name());
  param.ident = *ident;
  KORVO_TRY(const TokenNode* colon, c.expect_punct(':'));
  param.colon = *colon;
  param.ty = Box<TypeSyntax>::make_default();
  KORVO_CHECK(parse_type_into(c, *param.ty));
  if (const TokenNode* eq = c.eat_punct('=')) {
    param.eq = *eq;
    // Not parse_expr: in `<const N: usize = 3>` that rule would go on to read the closing `>` as a
    // comparison and look for a right operand.
    KORVO_TRY(param.default_value, parse_const_arg(c));
  }
  return ok_status();
}

// One parameter, appended to `list` and parsed where it stays. Nodes are
// constructed from their alternative rather than assigned one: assignment
// would also compile the destruction of every other alternative.
Status parse_generic_param(ParseCursor& c, SeparatedList<GenericParamSyntax>& list) {
  std::vector<AttributeSyntax> attrs;
  // Attributes come before the token that tells the three kinds of parameter apart, so they are
  // read into a local first and moved into the node once its kind is known.
  KORVO_CHECK(parse_outer_attrs_into(c, attrs));
  if (c.peek_lifetime()) {
    // `p` refers to the element inside `list`, so nothing may be appended to `list` until this
    // parameter is finished. The caller adds the comma afterwards.
    auto& p = *list.emplace_value(LifetimeParamSyntax{}).lifetime();
    p.attrs = std::move(attrs);
    return parse_lifetime_param(c, p);
  }
  if (c.peek_ident("const")) {
    auto& p = *list.emplace_value(ConstParamSyntax{}).constant();
    p.attrs = std::move(attrs);
    return parse_const_param(c, p);
  }
  // Whatever is neither a lifetime nor `const` is treated as a type parameter, so a stray token is
  // reported by the name check in parse_type_param.
  auto& p = *list.emplace_value(TypeParamSyntax{}).type();
  p.attrs = std::move(attrs);
  return parse_type_param(c, p);
}

// (`for` `<` lifetimes `>`)? type `:` bounds  |  'a `:` 'b + 'c, into `pred`
// (which holds an empty type predicate).
Status parse_where_predicate(ParseCursor& c, WherePredicateSyntax& pred) {
  // A lifetime can span more than one token, so the colon is looked for at its width. Nothing is
  // consumed until both are seen.
  if (c.peek_lifetime() && c.peek_punct(':', c.lifetime_width())) {
    PredicateLifetimeSyntax p;
    KORVO_TRY(p.lifetime, c.parse_lifetime());
    p.colon = c.next();
    KORVO_TRY(p.bounds, parse_lifetime_bounds(c));
    pred = WherePredicateSyntax(std::move(p));
    return ok_status();
  }
  // Relies on `pred` still holding its type alternative, which is why the lifetime case above
  // builds a separate node and replaces `pred` with it.
  PredicateTypeSyntax& p = *pred.type();
  if (c.peek_ident("for")) {
    KORVO_TRY(p.lifetimes, parse_bound_lifetimes(c));
  }
  p.bounded_ty = Box<TypeSyntax>::make_default();
  KORVO_CHECK(parse_type_into(c, *p.bounded_ty, false));
  // Here the colon is required, unlike in a type parameter, but the bounds after it may still be
  // empty: `where T:` passes.
  if (!peek_single_colon(c)) return c.error_expected("`:`");
  p.colon = c.next();
  return parse_bounds_into(c, p.bounds);
}

bool ends_where_clause(const ParseCursor& c) {
  return c.at_end() || c.peek_group(GroupDelimiter::Brace) || c.peek_punct(';');
}

// The predicates of a where clause up to its end (see ends_where_clause).
Result<SeparatedList<WherePredicateSyntax>> parse_predicates_until_end(ParseCursor& c) {
  SeparatedList<WherePredicateSyntax> list;
  // Testing the end before each predicate allows both an empty clause and a trailing comma: `where
  // T: A, {` gives one predicate and one comma, and the brace stays for the caller.
  while (!ends_where_clause(c)) {
    KORVO_CHECK(parse_where_predicate(c, list.emplace_value()));
    // A missing comma is no error at this point; the caller meets the unexpected token.
    if (!c.peek_punct(',')) break;
    list.emplace_punct().tokens.push_back(c.next());
  }
  return list;
}

// `?`, `~const`, `const`, `async` before a trait bound.
std::optional<TokenList> parse_modifier(ParseCursor& c) {
  TokenList tokens;
  for (;;) {
    if (c.peek_punct('?')) {
      tokens.push_back(c.next());
    } else if (c.peek_punct('~') && c.peek_ident("const", 1)) {
      tokens.push_back(c.next());
      tokens.push_back(c.next());
    } else if (c.peek_ident("const") || (c.peek_ident("async") && !c.peek_colon2(1))) {
      tokens.push_back(c.next());
    } else {
      break;
    }
  }
  if (tokens.empty()) return std::nullopt;
  return tokens;
}

// modifier? (`for` `<`..`>`)? path, into `bound` (empty).
Status parse_trait_bound(ParseCursor& c, TraitBoundSyntax& bound) {
  bound.modifier = parse_modifier(c);
  if (c.peek_ident("for")) {
    KORVO_TRY(bound.lifetimes, parse_bound_lifetimes(c));
  }
  return parse_path_into(c, PathStyle::Type, bound.path);
}

// `use` `<` ('a | T) , .. `>`: kept as tokens.
Result<TokenList> parse_use_bound(ParseCursor& c) {
  size_t start = c.position();
  c.next();
  KORVO_CHECK(c.expect_punct('<'));
  // Tested before each argument, so `use<>` and a trailing comma as in `use<'a, T,>` both pass.
  while (!c.peek_punct('>')) {
    if (c.peek_lifetime()) {
      KORVO_CHECK(c.parse_lifetime());
    } else if (c.peek_any_ident()) {
      c.next();
    } else {
      return c.error_expected("`>`");
    }
    if (!c.eat_punct(',')) break;
  }
  KORVO_CHECK(c.expect_punct('>'));
  return c.slice(start);
}

}  // namespace

Result<SeparatedList<LifetimeSyntax>> parse_lifetime_bounds(ParseCursor& c) {
  SeparatedList<LifetimeSyntax> bounds;
  while (c.peek_lifetime()) {
    KORVO_TRY(LifetimeSyntax lt, c.parse_lifetime());
    bounds.emplace_value(std::move(lt));
    const TokenNode* plus = c.eat_punct('+');
    // After a `+` the loop looks for a lifetime again. In `'a + T` the `+` is recorded and
    // consumed, and `T` is left unread.
    if (plus == nullptr) break;
    bounds.emplace_punct().tokens.push_back(*plus);
  }
  return bounds;
}

bool begins_bound(const ParseCursor& c) {
  const TokenNode* t = c.peek();
  if (t == nullptr) return false;
  // An identifier, the usual start, begins no lifetime, punctuation or group.
  if (t->is_ident()) {
    return is_path_word(*t) || t->text == "for" || t->text == "const" || t->text == "use";
  }
  return c.peek_lifetime() || c.peek_punct('?') || c.peek_punct('~') || c.peek_colon2() ||
         c.peek_group(GroupDelimiter::Parenthesis) || c.peek_group(GroupDelimiter::None);
}

namespace {

// One bound into `out`, which holds an empty trait bound: a trait bound, the
// common case, is read where it stays.
Status parse_bound_into(ParseCursor& c, BoundSyntax& out) {
  // A bound's path can carry type arguments that hold further bounds, so nesting here counts
  // against the cursor's depth limit.
  ParseCursor::DepthGuard guard(c);
  if (guard.exceeded()) return c.too_deep();
  if (c.peek_lifetime()) {
    KORVO_TRY(LifetimeSyntax lt, c.parse_lifetime());
    out = BoundSyntax(std::move(lt));
    return ok_status();
  }
  if (c.peek_group(GroupDelimiter::None)) {  // a `$bound` fragment, kept as is
    out = BoundSyntax(TokenList{c.next()});
    return ok_status();
  }
  if (c.peek_ident("use") && c.peek_punct('<', 1)) {
    KORVO_TRY(TokenList tokens, parse_use_bound(c));
    out = BoundSyntax(std::move(tokens));
    return ok_status();
  }
  // Taken after the branches above, since those replace the alternative this reference points
  // into.
  TraitBoundSyntax& trait = *out.trait();
  if (c.peek_group(GroupDelimiter::Parenthesis)) {
    const TokenNode& group = c.next();
    ParseCursor inner = c.enter(group);
    KORVO_CHECK(parse_trait_bound(inner, trait));
    // One trait bound fits in the parentheses: for `(A + B)` the inner rule stops at `+` and this
    // check reports it.
    KORVO_CHECK(inner.expect_end());
    trait.paren = Delim::of(group);
    return ok_status();
  }
  if (!begins_bound(c)) return c.error_expected("a bound");
  return parse_trait_bound(c, trait);
}

}  // namespace

Status parse_bounds_into(ParseCursor& c, SeparatedList<BoundSyntax>& bounds, bool allow_plus) {
  // No bound at all is a success with nothing appended, so a caller that needs one must check for
  // it. `A + B +` gives two bounds and two separators.
  while (begins_bound(c)) {
    KORVO_CHECK(parse_bound_into(c, bounds.emplace_value()));
    if (!allow_plus || !c.peek_punct('+')) break;
    bounds.emplace_punct().tokens.push_back(c.next());
  }
  return ok_status();
}

Result<SeparatedList<BoundSyntax>> parse_bounds(ParseCursor& c, bool allow_plus) {
  SeparatedList<BoundSyntax> bounds;
  KORVO_CHECK(parse_bounds_into(c, bounds, allow_plus));
  return bounds;
}

// `for` `<` 'a, 'b `>`
Result<BoundLifetimesSyntax> parse_bound_lifetimes(ParseCursor& c) {
  BoundLifetimesSyntax lifetimes;
  KORVO_TRY(const TokenNode* for_kw, c.expect_ident("for"));
  lifetimes.for_kw = *for_kw;
  KORVO_TRY(const TokenNode* lt, c.expect_punct('<'));
  lifetimes.lt = *lt;
  while (!c.peek_punct('>')) {
    KORVO_TRY(std::vector<AttributeSyntax> attrs, parse_outer_attrs(c));
    LifetimeParamSyntax param;
    param.attrs = std::move(attrs);
    KORVO_TRY(param.lifetime, c.parse_lifetime());
    lifetimes.lifetimes.emplace_value(std::move(param));
    if (!c.peek_punct(',')) break;
    lifetimes.lifetimes.emplace_punct().tokens.push_back(c.next());
  }
  // Bounds on these lifetimes are not read, so `for<'a: 'b>` fails here, at the colon.
  KORVO_TRY(const TokenNode* gt, c.expect_punct('>'));
  lifetimes.gt = *gt;
  return lifetimes;
}

Result<GenericsSyntax> parse_generics(ParseCursor& c) {
  GenericsSyntax generics;
  if (!c.peek_punct('<')) return generics;
  generics.lt = c.next();
  while (!c.peek_punct('>')) {
    KORVO_CHECK(parse_generic_param(c, generics.params));
    if (c.peek_punct('>')) break;
    if (!c.peek_punct(',')) return c.error_expected("`,` or `>`");
    generics.params.emplace_punct().tokens.push_back(c.next());
  }
  // Both ways out of the loop have just seen `>`, so it is taken without a check.
  generics.gt = c.next();
  return generics;
}

Result<std::optional<WhereClauseSyntax>> parse_where_clause(ParseCursor& c) {
  // An absent clause is an empty optional, whereas a bare `where` before `{` gives a clause with
  // no predicates.
  if (!c.peek_ident("where")) return std::optional<WhereClauseSyntax>();
  WhereClauseSyntax clause;
  clause.where_kw = c.next();
  KORVO_TRY(clause.predicates, parse_predicates_until_end(c));
  return std::optional<WhereClauseSyntax>(std::move(clause));
}

Result<SeparatedList<WherePredicateSyntax>> parse_where_predicates(ParseCursor& c) {
  SeparatedList<WherePredicateSyntax> list;
  // Runs to the end of the cursor, unlike the predicates of a where clause: a `{` or `;` after a
  // predicate is an error here, not a stop.
  KORVO_CHECK(parse_terminated_into(c, ',', list, parse_where_predicate));
  return list;
}

}  // namespace korvo::platform::grammar
