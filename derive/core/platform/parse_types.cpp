// Types.
#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// Constructed, not assigned: assigning an alternative would also compile the
// destruction of every other one, in each function that does it.
TypeSyntax make_type(auto node) {
  return TypeSyntax(std::move(node));
}

// Bounds after `dyn` / `impl`, or after a first bound already read; at least one.
[[gnu::noinline]] Result<SeparatedList<BoundSyntax>> parse_object_bounds(ParseCursor& c,
                                                                         bool allow_plus) {
  // A missing first bound is reported here before parse_bounds runs. `allow_plus` is passed on, so
  // the caller decides whether a `+` may continue the list.
  if (!begins_bound(c)) return c.error_expected("a bound");
  return parse_bounds(c, allow_plus);
}

// The rest of a tuple type after its first element.
[[gnu::noinline]] Result<TypeSyntax> finish_tuple(ParseCursor& inner, const Delim& paren,
                                                  TypeSyntax first) {
  TypeTupleSyntax tuple{paren, {}};
  tuple.elems.push_value(std::move(first));
  // Callers get here only with tokens left after the first type, so `(A B)` fails at this comma.
  // For `(A,)` the comma is stored and the list after it is empty; for `(A, B)` that list brings
  // B.
  KORVO_TRY(TokenNode comma, inner.expect_punct(','));
  tuple.elems.push_punct(Punct{TokenList{comma}});
  KORVO_TRY(SeparatedList<TypeSyntax> rest,
            parse_terminated<TypeSyntax>(inner, ',', [](ParseCursor& i) { return parse_type(i); }));
  tuple.elems.extend(rest);
  return make_type(std::move(tuple));
}

// `(` `)` | `(` type `)` | `(` type `,` ... `)`
[[gnu::noinline]] Result<TypeSyntax> parse_paren_or_tuple(ParseCursor& c) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  // `()` is the empty tuple, so it must be settled before a type is demanded below.
  if (inner.at_end()) return make_type(TypeTupleSyntax{Delim::of(group), {}});
  auto first = parse_type(inner);
  if (!first.ok()) return first;
  // What follows the first type decides the form: `(A)` leaves nothing and becomes a parenthesised
  // type, while `(A,)` leaves a comma and becomes a tuple of one.
  if (!inner.at_end()) return finish_tuple(inner, Delim::of(group), std::move(*first));
  return make_type(TypeParenSyntax{Delim::of(group), std::move(*first)});
}

// `[` type `]` | `[` type `;` expr `]`
[[gnu::noinline]] Result<TypeSyntax> parse_slice_or_array(ParseCursor& c) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  KORVO_TRY(TypeSyntax elem, parse_type(inner));
  if (auto semi = inner.eat_punct(';')) {
    TypeArraySyntax array{Delim::of(group), std::move(elem), *semi, {}};
    // parse_all takes everything up to the closing bracket as the length, so this branch needs no
    // end check of its own.
    KORVO_TRY(array.len, parse_all(inner, [](ParseCursor& i) { return parse_expr(i); }));
    return make_type(std::move(array));
  }
  // Without a `;` the element must fill the brackets, which rejects `[A B]`.
  KORVO_CHECK(inner.expect_end());
  return make_type(TypeSliceSyntax{Delim::of(group), std::move(elem)});
}

// `&` 'a? `mut`? type
[[gnu::noinline]] Result<TypeSyntax> parse_reference(ParseCursor& c) {
  TypeReferenceSyntax ref;
  ref.and_token = c.next();
  if (c.peek_lifetime()) {
    KORVO_TRY(ref.lifetime, c.parse_lifetime());
  }
  ref.mut_kw = c.eat_ident("mut");
  // `+` is not allowed in the referent: in `&A + B` the reference ends after A and the `+` stays
  // unread for the caller.
  KORVO_TRY(ref.elem, parse_type(c, false));
  return make_type(std::move(ref));
}

// `*` (`const` | `mut`) type
[[gnu::noinline]] Result<TypeSyntax> parse_pointer(ParseCursor& c) {
  TypePtrSyntax ptr;
  ptr.star = c.next();
  // The qualifier is mandatory, so `*T` is an error. It is only peeked at here, which leaves the
  // token in place for the error and for the `next` below.
  if (!c.peek_ident("const") && !c.peek_ident("mut")) return c.error_expected("`const` or `mut`");
  ptr.const_or_mut = c.next();
  KORVO_TRY(ptr.elem, parse_type(c, false));
  return make_type(std::move(ptr));
}

// Tells `a: T` from `a::T`: the name must be followed by a `:` that does not start `::`, or the
// first segment of a path would be taken for a name. `_` is accepted ahead of the reserved word
// test.
bool peek_arg_name(const ParseCursor& c) {
  const TokenNode* t = c.peek();
  return t != nullptr && t->is_ident() && (t->text == "_" || !is_reserved_word(t->text)) &&
         c.peek_punct(':', 1) && !c.peek_op("::", 1);
}

// The inside of a bare function's parentheses.
Status parse_bare_fn_args(ParseCursor& inner, TypeBareFnSyntax& fn) {
  while (!inner.at_end()) {
    // Taken before the attributes and the name, so that a variadic slice can reach back over them.
    size_t start = inner.position();
    BareFnArgSyntax arg;
    KORVO_TRY(arg.attrs, parse_outer_attrs(inner));
    if (peek_arg_name(inner)) {
      arg.name = inner.next();
      arg.colon = inner.next();
    }
    // `...` ends the list. The optional comma is eaten before slicing, so `args: ...,` is kept as
    // one run of tokens, and the pieces gathered in `arg` are dropped. Anything after it is an
    // error.
    if (inner.eat_op("...")) {
      inner.eat_punct(',');
      fn.variadic = inner.slice(start);
      return inner.expect_end();
    }
    KORVO_TRY(arg.ty, parse_type(inner));
    fn.inputs.push_value(std::move(arg));
    // The last argument needs no comma. After `A,` the comma is stored and the loop condition ends
    // the list instead.
    if (inner.at_end()) break;
    KORVO_TRY(TokenNode comma, inner.expect_punct(','));
    fn.inputs.push_punct(Punct{TokenList{comma}});
  }
  return ok_status();
}

// for<..>? `unsafe`? (`extern` "abi"?)? `fn` `(` args `)` (`->` type)?
[[gnu::noinline]] Result<TypeSyntax> parse_bare_fn(ParseCursor& c,
                                                   std::optional<BoundLifetimesSyntax> lifetimes) {
  TypeBareFnSyntax fn;
  fn.lifetimes = std::move(lifetimes);
  fn.unsafe_kw = c.eat_ident("unsafe");
  // The ABI string is optional: `extern fn()` stores just the keyword, `extern "C" fn()` stores
  // two tokens.
  if (c.peek_ident("extern")) {
    TokenList abi{c.next()};
    if (c.peek_literal()) abi.push_back(c.next());
    fn.abi = std::move(abi);
  }
  // The dispatcher commits to this function on `unsafe` or `extern` alone, so `unsafe T` is
  // rejected at this point.
  KORVO_TRY(fn.fn_kw, c.expect_ident("fn"));
  KORVO_TRY(TokenNode group, c.expect_group(GroupDelimiter::Parenthesis));
  fn.paren = Delim::of(group);
  ParseCursor inner = c.enter(group);
  KORVO_CHECK(parse_bare_fn_args(inner, fn));
  KORVO_TRY(fn.output, parse_return_type(c));
  return make_type(std::move(fn));
}

// Looks at one token without consuming it. A leading `for<..>` is not covered, because
// parse_higher_ranked reads it first and then asks this question.
bool begins_bare_fn(const ParseCursor& c) {
  return c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern");
}

// `for<'a>` then a bare function or a trait bound of a bare trait object.
[[gnu::noinline]] Result<TypeSyntax> parse_higher_ranked(ParseCursor& c, bool allow_plus) {
  KORVO_TRY(BoundLifetimesSyntax lifetimes, parse_bound_lifetimes(c));
  // Both forms share the `for<..>` prefix, so the choice can be made only once the lifetimes are
  // read; they then move into whichever node is built.
  if (begins_bare_fn(c)) return parse_bare_fn(c, std::move(lifetimes));
  TraitBoundSyntax first;
  first.lifetimes = std::move(lifetimes);
  KORVO_TRY(first.path, parse_path(c, PathStyle::Type));
  TypeTraitObjectSyntax object;
  object.bounds.push_value(BoundSyntax{std::move(first)});
  // With `allow_plus`, `for<'a> A<'a> + B` becomes one object with two bounds. Without it, the
  // object ends after the first bound and the `+` is left to the caller.
  if (allow_plus && c.peek_punct('+')) {
    object.bounds.push_punct(Punct{TokenList{c.next()}});
    KORVO_TRY(SeparatedList<BoundSyntax> rest, parse_bounds(c));
    object.bounds.extend(rest, "+");
  }
  return make_type(std::move(object));
}

// `m!(..)` after its path.
[[gnu::noinline]] Result<TypeSyntax> finish_macro(ParseCursor& c, PathSyntax path) {
  // Takes the bang and the group unchecked, so peek_macro_bang must have held at this position.
  MacroSyntax mac;
  mac.path = std::move(path);
  mac.bang = c.next();
  mac.group = c.next();
  return make_type(std::move(mac));
}

// `Trait + ..` after the first bound's path.
[[gnu::noinline]] Result<TypeSyntax> finish_bare_object(ParseCursor& c, PathSyntax path) {
  // `dyn_kw` stays unset, which is how the printer knows to write no `dyn`. The caller has already
  // seen the `+` that is consumed here.
  TypeTraitObjectSyntax object;
  object.bounds.push_value(BoundSyntax{TraitBoundSyntax{{}, {}, {}, std::move(path)}});
  object.bounds.push_punct(Punct{TokenList{c.next()}});
  KORVO_TRY(SeparatedList<BoundSyntax> rest, parse_bounds(c));
  object.bounds.extend(rest, "+");
  return make_type(std::move(object));
}

// `!=` is an operator, not a macro call, and the group after the bang must have visible
// delimiters.
bool peek_macro_bang(const ParseCursor& c) {
  return c.peek_punct('!') && !c.peek_op("!=") && c.peek(1) != nullptr && c.peek(1)->is_group() &&
         !c.peek(1)->is_group(GroupDelimiter::None);
}

// A path type, a macro `m!(..)`, or a bare trait object `Trait + Send`.
// Nested generic arguments recurse through here, so the frame stays small.
Result<TypeSyntax> parse_path_type(ParseCursor& c, bool allow_plus) {
  // Noted before parsing, since the `<` is consumed with the path. A qualified path such as `<T as
  // A>::B` becomes neither a macro nor a bare trait object.
  bool qualified = c.peek_punct('<');
  auto path = parse_qualified_path(c, PathStyle::Type);
  if (!path.ok()) return std::move(path).error();
  if (!qualified && peek_macro_bang(c)) return finish_macro(c, std::move(path->path));
  if (!qualified && allow_plus && c.peek_punct('+')) {
    return finish_bare_object(c, std::move(path->path));
  }
  return make_type(std::move(*path));
}

// An invisible group must hold exactly one type. It stays a node of its own, so printing puts the
// group back around the type.
[[gnu::noinline]] Result<TypeSyntax> parse_group_type(ParseCursor& c) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  KORVO_TRY(TypeSyntax elem, parse_all(inner, [](ParseCursor& i) { return parse_type(i); }));
  return make_type(TypeGroupSyntax{Delim::of(group), std::move(elem)});
}

// The dispatcher has already seen that a bound follows `dyn`.
[[gnu::noinline]] Result<TypeSyntax> parse_dyn(ParseCursor& c, bool allow_plus) {
  TypeTraitObjectSyntax object;
  object.dyn_kw = c.next();
  KORVO_TRY(object.bounds, parse_object_bounds(c, allow_plus));
  return make_type(std::move(object));
}

// Unlike `dyn`, `impl` is dispatched without a look at what follows, so a missing bound surfaces
// as an error from parse_object_bounds.
[[gnu::noinline]] Result<TypeSyntax> parse_impl(ParseCursor& c, bool allow_plus) {
  TypeImplTraitSyntax impl;
  impl.impl_kw = c.next();
  KORVO_TRY(impl.bounds, parse_object_bounds(c, allow_plus));
  return make_type(std::move(impl));
}

// Single-token forms and `typeof(..)`, kept as written.
[[gnu::noinline]] Result<TypeSyntax> parse_token_type(ParseCursor& c) {
  if (c.peek_punct('!')) return make_type(TypeNeverSyntax{c.next()});
  if (c.peek_ident("_")) return make_type(TypeInferSyntax{c.next()});
  // The dispatcher has checked for `typeof` and a parenthesised group, so two tokens can be taken
  // blindly.
  TokenList tokens{c.next()};
  tokens.push_back(c.next());
  return make_type(TypeVerbatimSyntax{std::move(tokens)});
}

// Dispatch on the first token; every form is parsed out of line so that the
// frames on the recursion path stay small.
Result<TypeSyntax> parse_type_inner(ParseCursor& c, bool allow_plus) {
  const TokenNode* t = c.peek();
  if (t == nullptr) return c.error_expected("type");
  if (t->is_group(GroupDelimiter::None)) return parse_group_type(c);
  if (t->is_group(GroupDelimiter::Parenthesis)) return parse_paren_or_tuple(c);
  if (t->is_group(GroupDelimiter::Bracket)) return parse_slice_or_array(c);
  if (t->is_punct('&')) return parse_reference(c);
  if (t->is_punct('*')) return parse_pointer(c);
  if (t->is_punct('!') || t->is_ident("_")) return parse_token_type(c);
  // `dyn` counts as a keyword only if a bound follows. The probe is a separate cursor one token
  // ahead, so `c` does not move. `dyn::A`, or `dyn` with no bound after it, falls through to the
  // path test at the end.
  if (t->is_ident("dyn") && !c.peek_op("::", 1) &&
      begins_bound(ParseCursor(c.tokens(), c.end_span(), c.position() + 1))) {
    return parse_dyn(c, allow_plus);
  }
  if (t->is_ident("impl")) return parse_impl(c, allow_plus);
  if (t->is_ident("for")) return parse_higher_ranked(c, allow_plus);
  if (begins_bare_fn(c)) return parse_bare_fn(c, std::nullopt);
  if (t->is_ident("typeof") && c.peek_group(GroupDelimiter::Parenthesis, 1)) {
    return parse_token_type(c);
  }
  // Paths come last, after the keyword forms have had their chance at the token.
  if (t->is_punct('<') || begins_path(c)) return parse_path_type(c, allow_plus);
  return c.error_expected("type");
}

}  // namespace

Result<TypeSyntax> parse_type(ParseCursor& c, bool allow_plus) {
  // The guard has to live until the nested parse returns. The parsers above recurse through this
  // function and not through parse_type_inner, so `&*const [T]` counts a level each for the
  // reference, the pointer, the slice and T.
  ParseCursor::DepthGuard guard(c);
  if (guard.exceeded()) return c.too_deep();
  return parse_type_inner(c, allow_plus);
}

Result<ReturnTypeSyntax> parse_return_type(ParseCursor& c) {
  ReturnTypeSyntax out;
  // No arrow is a success with both fields empty. After an arrow, `+` is not allowed, so `-> A +
  // B` stops before the `+`.
  if (auto arrow = c.eat_op("->")) {
    out.arrow = std::move(*arrow);
    KORVO_TRY(out.ty, parse_type(c, false));
  }
  return out;
}

}  // namespace korvo::platform::grammar
