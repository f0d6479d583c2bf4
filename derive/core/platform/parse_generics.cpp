// Generic parameters, bounds and where clauses.
#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// A path separator also starts with `:`, so the second test keeps `T::A` from being read as `T`
// with a bound. `T: A` gives true, `T::A` gives false.
bool peek_single_colon(const ParseCursor& c) {
  return c.peek_punct(':') && !c.peek_op("::");
}

// 'a (`:` 'b + 'c)?
Result<LifetimeParamSyntax> parse_lifetime_param(ParseCursor& c) {
  LifetimeParamSyntax param;
  KORVO_TRY(param.lifetime, c.parse_lifetime());
  if (peek_single_colon(c)) {
    param.colon = c.next();
    KORVO_TRY(param.bounds, parse_lifetime_bounds(c));
  }
  return param;
}

// T (`:` bounds)? (`=` type)?
Result<TypeParamSyntax> parse_type_param(ParseCursor& c) {
  TypeParamSyntax param;
  KORVO_TRY(param.ident, c.expect_name());
  if (peek_single_colon(c)) {
    param.colon = c.next();
    // parse_bounds may return an empty list, so `T:` with nothing after the colon is accepted:
    // colon is set and bounds is empty.
    KORVO_TRY(param.bounds, parse_bounds(c));
  }
  if (auto eq = c.eat_punct('=')) {
    param.eq = *eq;
    KORVO_TRY(param.default_type, parse_type(c));
  }
  return param;
}

// `const` N `:` type (`=` const-arg)?
Result<ConstParamSyntax> parse_const_param(ParseCursor& c) {
  ConstParamSyntax param;
  // The caller has already peeked `const`, so next() takes it without a check. The colon and type
  // that follow are required, unlike the bounds of a type parameter.
  param.const_kw = c.next();
  KORVO_TRY(param.ident, c.expect_name());
  KORVO_TRY(param.colon, c.expect_punct(':'));
  KORVO_TRY(param.ty, parse_type(c));
  if (auto eq = c.eat_punct('=')) {
    param.eq = *eq;
    KORVO_TRY(param.default_value, parse_const_arg(c));
  }
  return param;
}

// Attributes come before all three forms, so they are read first and moved into whichever
// parameter is built. A token that is neither a lifetime nor `const` goes to parse_type_param,
// whose expect_name reports anything that cannot be a name.
Result<GenericParamSyntax> parse_generic_param(ParseCursor& c) {
  KORVO_TRY(std::vector<AttributeSyntax> attrs, parse_outer_attrs(c));
  // Nodes are constructed from their alternative rather than assigned one:
  // assignment would also compile the destruction of every other alternative.
  if (c.peek_lifetime()) {
    KORVO_TRY(LifetimeParamSyntax p, parse_lifetime_param(c));
    p.attrs = std::move(attrs);
    return GenericParamSyntax(std::move(p));
  }
  if (c.peek_ident("const")) {
    KORVO_TRY(ConstParamSyntax p, parse_const_param(c));
    p.attrs = std::move(attrs);
    return GenericParamSyntax(std::move(p));
  }
  KORVO_TRY(TypeParamSyntax p, parse_type_param(c));
  p.attrs = std::move(attrs);
  return GenericParamSyntax(std::move(p));
}

// (`for` `<` lifetimes `>`)? type `:` bounds  |  'a `:` 'b + 'c
Result<WherePredicateSyntax> parse_where_predicate(ParseCursor& c) {
  // A leading lifetime makes a lifetime predicate only if a colon stands right after it.
  // lifetime_width() is the offset of that next token. Without the colon nothing has been consumed
  // yet and the input goes to parse_type below.
  if (c.peek_lifetime() && c.peek_punct(':', c.lifetime_width())) {
    PredicateLifetimeSyntax p;
    KORVO_TRY(p.lifetime, c.parse_lifetime());
    p.colon = c.next();
    KORVO_TRY(p.bounds, parse_lifetime_bounds(c));
    return WherePredicateSyntax(std::move(p));
  }
  PredicateTypeSyntax p;
  // A leading `for<..>` is taken here, before parse_type runs, so that its lifetimes are stored on
  // the whole predicate and not inside the bounded type.
  if (c.peek_ident("for")) {
    KORVO_TRY(p.lifetimes, parse_bound_lifetimes(c));
  }
  // With allow_plus false the type stops before a `+`, so `dyn A + B: C` ends in the error about
  // the missing colon.
  KORVO_TRY(p.bounded_ty, parse_type(c, false));
  if (!peek_single_colon(c)) return c.error_expected("`:`");
  p.colon = c.next();
  KORVO_TRY(p.bounds, parse_bounds(c));
  return WherePredicateSyntax(std::move(p));
}

// Only peeks: the brace group or `;` stays unread, because the caller parses it next as the body
// or the end of the item.
bool ends_where_clause(const ParseCursor& c) {
  return c.at_end() || c.peek_group(GroupDelimiter::Brace) || c.peek_punct(';');
}

// The predicates of a where clause up to its end (see ends_where_clause).
Result<SeparatedList<WherePredicateSyntax>> parse_predicates_until_end(ParseCursor& c) {
  SeparatedList<WherePredicateSyntax> list;
  // The end is tested again after each comma, which allows both an empty clause and a trailing
  // comma.
  while (!ends_where_clause(c)) {
    KORVO_TRY(WherePredicateSyntax pred, parse_where_predicate(c));
    list.push_value(std::move(pred));
    // A missing comma is not an error here. In `where T: A U: B {` the list stops after `T: A`,
    // and the struct body parser then reports `U`, where it expected a brace or `;`.
    if (!c.peek_punct(',')) break;
    Punct p;
    p.tokens.push_back(c.next());
    list.push_punct(std::move(p));
  }
  return list;
}

// `?`, `~const`, `const`, `async` before a trait bound.
std::optional<TokenList> parse_modifier(ParseCursor& c) {
  TokenList tokens;
  // Takes a run of modifiers in whatever order they come and keeps the raw tokens. `~` counts only
  // with `const` behind it, so that pair is pushed together; `async` followed by `::` is left
  // alone as the start of a path.
  for (;;) {
    if (c.peek_punct('?')) {
      tokens.push_back(c.next());
    } else if (c.peek_punct('~') && c.peek_ident("const", 1)) {
      tokens.push_back(c.next());
      tokens.push_back(c.next());
    } else if (c.peek_ident("const") || (c.peek_ident("async") && !c.peek_op("::", 1))) {
      tokens.push_back(c.next());
    } else {
      break;
    }
  }
  if (tokens.empty()) return std::nullopt;
  return tokens;
}

// modifier? (`for` `<`..`>`)? path
Result<TraitBoundSyntax> parse_trait_bound(ParseCursor& c) {
  TraitBoundSyntax bound;
  bound.modifier = parse_modifier(c);
  if (c.peek_ident("for")) {
    KORVO_TRY(bound.lifetimes, parse_bound_lifetimes(c));
  }
  // Type style lets the path carry arguments without a turbofish, as in `Fn(A) -> B` or `Into<T>`.
  KORVO_TRY(bound.path, parse_path(c, PathStyle::Type));
  return bound;
}

// `use` `<` ('a | T) , .. `>`: kept as tokens.
Result<TokenList> parse_use_bound(ParseCursor& c) {
  // The position is saved before `use` is taken, so the slice at the end runs from `use` through
  // `>`. What the loop reads is only checked for shape and then dropped.
  size_t start = c.position();
  c.next();
  KORVO_CHECK(c.expect_punct('<'));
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

// Stops at the first token that is not a lifetime, so the list may be empty. `'b + 'c` gives two
// values and one `+`; in `'b +` the trailing `+` is kept in the list.
Result<SeparatedList<LifetimeSyntax>> parse_lifetime_bounds(ParseCursor& c) {
  SeparatedList<LifetimeSyntax> bounds;
  while (c.peek_lifetime()) {
    KORVO_TRY(LifetimeSyntax lt, c.parse_lifetime());
    bounds.push_value(std::move(lt));
    auto plus = c.eat_punct('+');
    if (!plus) break;
    Punct p;
    p.tokens.push_back(*plus);
    bounds.push_punct(std::move(p));
  }
  return bounds;
}

// Looks ahead without consuming. parse_bounds uses it as its loop condition, so a token refused
// here, such as `,`, `>` or `=`, ends a bound list quietly instead of raising an error.
bool begins_bound(const ParseCursor& c) {
  if (c.peek_lifetime() || c.peek_punct('?') || c.peek_punct('~') || c.peek_op("::") ||
      c.peek_group(GroupDelimiter::Parenthesis) || c.peek_group(GroupDelimiter::None)) {
    return true;
  }
  const TokenNode* t = c.peek();
  if (t == nullptr || !t->is_ident()) return false;
  return is_path_word(*t) || t->text == "for" || t->text == "const" || t->text == "use";
}

// The guard must live for the whole call, because bounds nest through paths: in `A<Item: B<Item:
// C>>` parse_trait_bound reaches parse_angle_args, which comes back here through parse_bounds.
// Input nested too deeply then returns an error instead of exhausting the stack.
Result<BoundSyntax> parse_bound(ParseCursor& c) {
  ParseCursor::DepthGuard guard(c);
  if (guard.exceeded()) return c.too_deep();
  if (c.peek_lifetime()) {
    KORVO_TRY(LifetimeSyntax lt, c.parse_lifetime());
    return BoundSyntax(std::move(lt));
  }
  if (c.peek_group(GroupDelimiter::None)) {  // a `$bound` fragment, kept as is
    return BoundSyntax(TokenList{c.next()});
  }
  if (c.peek_ident("use") && c.peek_punct('<', 1)) {
    KORVO_TRY(TokenList tokens, parse_use_bound(c));
    return BoundSyntax(std::move(tokens));
  }
  if (c.peek_group(GroupDelimiter::Parenthesis)) {
    const TokenNode& group = c.next();
    ParseCursor inner = c.enter(group);
    // The parentheses must hold exactly one trait bound. `(?Sized)` passes, while `(A + B)` fails
    // in parse_all because `+ B` is left over.
    KORVO_TRY(TraitBoundSyntax trait, parse_all(inner, parse_trait_bound));
    trait.paren = Delim::of(group);
    return BoundSyntax(std::move(trait));
  }
  // Checked before parsing so that the error asks for a bound, not for an identifier as the path
  // parser would.
  if (!begins_bound(c)) return c.error_expected("a bound");
  KORVO_TRY(TraitBoundSyntax trait, parse_trait_bound(c));
  return BoundSyntax(std::move(trait));
}

// `A + B +` gives two bounds and two separators. An empty result is not an error, so a caller that
// needs at least one bound must check for it. With allow_plus false, a `+` after the first bound
// stays unread for the caller.
Result<SeparatedList<BoundSyntax>> parse_bounds(ParseCursor& c, bool allow_plus) {
  SeparatedList<BoundSyntax> bounds;
  while (begins_bound(c)) {
    KORVO_TRY(BoundSyntax bound, parse_bound(c));
    bounds.push_value(std::move(bound));
    if (!allow_plus || !c.peek_punct('+')) break;
    Punct p;
    p.tokens.push_back(c.next());
    bounds.push_punct(std::move(p));
  }
  return bounds;
}

// `for` `<` 'a, 'b `>`
Result<BoundLifetimesSyntax> parse_bound_lifetimes(ParseCursor& c) {
  BoundLifetimesSyntax lifetimes;
  KORVO_TRY(lifetimes.for_kw, c.expect_ident("for"));
  KORVO_TRY(lifetimes.lt, c.expect_punct('<'));
  while (!c.peek_punct('>')) {
    KORVO_TRY(std::vector<AttributeSyntax> attrs, parse_outer_attrs(c));
    LifetimeParamSyntax param;
    param.attrs = std::move(attrs);
    KORVO_TRY(param.lifetime, c.parse_lifetime());
    lifetimes.lifetimes.push_value(GenericParamSyntax{std::move(param)});
    // Only bare lifetimes are read here. In `for<'a: 'b>` the colon is not a comma, so the loop
    // ends and the check for `>` fails.
    if (!c.peek_punct(',')) break;
    Punct p;
    p.tokens.push_back(c.next());
    lifetimes.lifetimes.push_punct(std::move(p));
  }
  KORVO_TRY(lifetimes.gt, c.expect_punct('>'));
  return lifetimes;
}

Result<GenericsSyntax> parse_generics(ParseCursor& c) {
  GenericsSyntax generics;
  // Without `<` nothing is consumed and empty generics are returned, so callers need no lookahead
  // of their own. `<>` differs from that: lt and gt are set, but there are no parameters.
  if (!c.peek_punct('<')) return generics;
  generics.lt = c.next();
  while (!c.peek_punct('>')) {
    KORVO_TRY(GenericParamSyntax param, parse_generic_param(c));
    generics.params.push_value(std::move(param));
    if (c.peek_punct('>')) break;
    if (!c.peek_punct(',')) return c.error_expected("`,` or `>`");
    Punct p;
    p.tokens.push_back(c.next());
    generics.params.push_punct(std::move(p));
  }
  // Both ways out of the loop have just peeked `>`, so next() needs no check.
  generics.gt = c.next();
  return generics;
}

// No `where` gives an empty optional, while `where {` gives a clause with no predicates, so the
// two cases stay distinct.
Result<std::optional<WhereClauseSyntax>> parse_where_clause(ParseCursor& c) {
  if (!c.peek_ident("where")) return std::optional<WhereClauseSyntax>();
  WhereClauseSyntax clause;
  clause.where_kw = c.next();
  KORVO_TRY(clause.predicates, parse_predicates_until_end(c));
  return std::optional<WhereClauseSyntax>(std::move(clause));
}

// Unlike parse_where_clause this runs to the end of the cursor: a brace or `;` does not stop it,
// and a missing comma is an error.
Result<SeparatedList<WherePredicateSyntax>> parse_where_predicates(ParseCursor& c) {
  return parse_terminated<WherePredicateSyntax>(c, ',', parse_where_predicate);
}

}  // namespace korvo::platform::grammar
