// The grammar rules of the declaration parser, one function per rule, shared
// by the parse_*.cpp files. Each rule parses from the cursor's position and
// leaves it after what it consumed; on error the position is unspecified.
// A rule named `*_into` fills a node the caller holds (default-constructed
// unless it says otherwise) instead of returning one, so that a node is built
// where it stays rather than moved up through every level; on error the node
// is left partly filled, to be discarded with the rest.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/parse_cursor.hpp"
#include "platform/syntax.hpp"

// Evaluates `expr` (a Result); on error returns the error from the enclosing
// function, otherwise moves the value into `lhs` (a declaration or an lvalue).
#define KORVO_CONCAT_INNER(a, b) a##b
#define KORVO_CONCAT(a, b) KORVO_CONCAT_INNER(a, b)
#define KORVO_TRY(lhs, expr)                                      \
  auto KORVO_CONCAT(korvo_try_, __LINE__) = (expr);               \
  if (!KORVO_CONCAT(korvo_try_, __LINE__).ok())                   \
    return std::move(KORVO_CONCAT(korvo_try_, __LINE__)).error(); \
  lhs = std::move(KORVO_CONCAT(korvo_try_, __LINE__)).value()
// Evaluates `expr` (a Status, or a Result whose value is not needed) and
// returns its error, if any.
#define KORVO_CHECK(expr)                                                       \
  do {                                                                          \
    auto korvo_check_status = (expr);                                           \
    if (!korvo_check_status.ok()) return std::move(korvo_check_status).error(); \
  } while (false)

namespace korvo::platform::grammar {

// Where a path stands: a type (`Vec<T>`, `Fn(A) -> B`), an expression
// (arguments only after `::`), or a plain module path (attributes,
// visibility restrictions: no arguments, any word as a segment).
enum class PathStyle { Type, Expr, Mod };

// ---- Items (parse_items.cpp) ----
Result<ItemSyntax> parse_item(ParseCursor& c);
Result<std::vector<AttributeSyntax>> parse_outer_attrs(ParseCursor& c);
Status parse_outer_attrs_into(ParseCursor& c, std::vector<AttributeSyntax>& attrs);
Status parse_visibility_into(ParseCursor& c, VisibilitySyntax& vis);

// ---- Generics (parse_generics.cpp) ----
// `<...>` when present; the where clause is parsed separately.
Result<GenericsSyntax> parse_generics(ParseCursor& c);
// `where` and its predicates, up to a brace group, a `;` or the end.
Result<std::optional<WhereClauseSyntax>> parse_where_clause(ParseCursor& c);
// Predicates separated by `,` up to the end; a trailing comma is allowed.
Result<SeparatedList<WherePredicateSyntax>> parse_where_predicates(ParseCursor& c);
// Bounds joined by `+` (trailing `+` allowed, possibly none); with
// `allow_plus` false, at most one.
Result<SeparatedList<BoundSyntax>> parse_bounds(ParseCursor& c, bool allow_plus = true);
Status parse_bounds_into(ParseCursor& c, SeparatedList<BoundSyntax>& bounds,
                         bool allow_plus = true);
Result<BoundLifetimesSyntax> parse_bound_lifetimes(ParseCursor& c);
Result<SeparatedList<LifetimeSyntax>> parse_lifetime_bounds(ParseCursor& c);
bool begins_bound(const ParseCursor& c);

// ---- Types (parse_types.cpp) ----
// `allow_plus` false where `+` cannot continue the type (after `&`, `*`,
// `as`, `->`).
Result<TypeSyntax> parse_type(ParseCursor& c, bool allow_plus = true);
// `out` may hold any type; it is replaced.
Status parse_type_into(ParseCursor& c, TypeSyntax& out, bool allow_plus = true);
Result<ReturnTypeSyntax> parse_return_type(ParseCursor& c);

// ---- Paths (parse_paths.cpp) ----
Result<PathSyntax> parse_path(ParseCursor& c, PathStyle style);
Status parse_path_into(ParseCursor& c, PathStyle style, PathSyntax& path);
// The same when the caller has checked that a path word is next.
Status parse_word_path_into(ParseCursor& c, PathStyle style, PathSyntax& path);
// A path that may begin with a qualified self `<T as Trait>::`.
Result<TypePathSyntax> parse_qualified_path(ParseCursor& c, PathStyle style);
Status parse_qualified_path_into(ParseCursor& c, PathStyle style, TypePathSyntax& out);
Result<AngleBracketedArgsSyntax> parse_angle_args(ParseCursor& c);
Status parse_angle_args_into(ParseCursor& c, AngleBracketedArgsSyntax& args);
// A word that may begin or continue a path in type or expression position.
bool is_path_word(const TokenNode& t);
bool begins_path(const ParseCursor& c);

// ---- Expressions (parse_exprs.cpp) ----
// `allow_struct` false in the head of `if`, `while`, `match` and `for`,
// where a brace group begins the body rather than a struct literal.
Result<ExprSyntax> parse_expr(ParseCursor& c, bool allow_struct = true);
// A const generic argument or default: literal, `-` literal, block or path.
Result<ExprSyntax> parse_const_arg(ParseCursor& c);
bool begins_const_arg(const ParseCursor& c);

// ---- Lists ----
// `item (sep item)* sep?` up to the end of the cursor.
template <class T, class F>
Result<SeparatedList<T>> parse_terminated(ParseCursor& c, char sep, F&& parse_one) {
  SeparatedList<T> list;
  while (!c.at_end()) {
    KORVO_TRY(T value, parse_one(c));
    list.emplace_value(std::move(value));
    if (c.at_end()) break;
    if (!c.peek_punct(sep)) return c.error_expected(std::string("`") + sep + "`");
    list.emplace_punct().tokens.push_back(c.next());
  }
  return list;
}

// The same, appending to `list`: `parse_one(c, item)` fills each item
// in place. Room for one item per separator left at this level is made first,
// so items are never moved when the list grows.
template <class T, class F>
Status parse_terminated_into(ParseCursor& c, char sep, SeparatedList<T>& list, F&& parse_one) {
  list.reserve(list.size() + c.count_punct(sep) + 1);
  while (!c.at_end()) {
    KORVO_CHECK(parse_one(c, list.emplace_value()));
    if (c.at_end()) break;
    if (!c.peek_punct(sep)) return c.error_expected(std::string("`") + sep + "`");
    list.emplace_punct().tokens.push_back(c.next());
  }
  return ok_status();
}

// Parses the whole of `c` with `rule`: leftovers are an error.
template <class F>
auto parse_all(ParseCursor& c, F&& rule) -> decltype(rule(c)) {
  auto r = rule(c);
  if (!r.ok()) return r;
  KORVO_CHECK(c.expect_end());
  return r;
}

}  // namespace korvo::platform::grammar
