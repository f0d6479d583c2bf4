// Types.
#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// The type `out` becomes, empty, to be filled in place. Replacing a node goes
// through its out-of-line assignment: assigning an alternative directly would
// also compile the destruction of every other one, in each function that does it.
template <class T>
T& emplace_type(TypeSyntax& out) {
  out = TypeSyntax(T{});
  return *out.as<T>();
}

// A boxed type to parse into.
Box<TypeSyntax> empty_box() {
  return Box<TypeSyntax>::make_default();
}

// Bounds after `dyn` / `impl`, or after a first bound already read; at least one.
[[gnu::noinline]] Result<SeparatedList<BoundSyntax>> parse_object_bounds(ParseCursor& c,
                                                                         bool allow_plus) {
  // A missing first bound is reported here before parse_bounds runs. `allow_plus` is passed on, so
  // the caller decides whether a `+` may continue the list.
  if (!begins_bound(c)) return c.error_expected("a bound");
  return parse_bounds(c, allow_plus);
}

Status parse_type_elem(ParseCursor& c, TypeSyntax& ty) {
  return parse_type_into(c, ty);
}

// The rest of a tuple type after its first element.
[[gnu::noinline]] Status finish_tuple(ParseCursor& inner, const Delim& paren, Box<TypeSyntax> first,
                                      TypeSyntax& out) {
  auto& tuple = emplace_type<TypeTupleSyntax>(out);
  tuple.paren = paren;
  tuple.elems.emplace_value(std::move(*first));
  KORVO_TRY(const TokenNode* comma, inner.expect_punct(','));
  tuple.elems.emplace_punct().tokens.push_back(*comma);
  return parse_terminated_into(inner, ',', tuple.elems, parse_type_elem);
}

// `(` `)` | `(` type `)` | `(` type `,` ... `)`
[[gnu::noinline]] Status parse_paren_or_tuple(ParseCursor& c, TypeSyntax& out) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  if (inner.at_end()) {
    emplace_type<TypeTupleSyntax>(out).paren = Delim::of(group);
    return ok_status();
  }
  Box<TypeSyntax> first = empty_box();
  KORVO_CHECK(parse_type_into(inner, *first));
  if (!inner.at_end()) return finish_tuple(inner, Delim::of(group), std::move(first), out);
  auto& paren = emplace_type<TypeParenSyntax>(out);
  paren.paren = Delim::of(group);
  paren.elem = std::move(first);
  return ok_status();
}

// `[` type `]` | `[` type `;` expr `]`
[[gnu::noinline]] Status parse_slice_or_array(ParseCursor& c, TypeSyntax& out) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  Box<TypeSyntax> elem = empty_box();
  KORVO_CHECK(parse_type_into(inner, *elem));
  if (const TokenNode* semi = inner.eat_punct(';')) {
    auto& array = emplace_type<TypeArraySyntax>(out);
    array.bracket = Delim::of(group);
    array.elem = std::move(elem);
    array.semi = *semi;
    KORVO_TRY(array.len, parse_all(inner, [](ParseCursor& i) { return parse_expr(i); }));
    return ok_status();
  }
  KORVO_CHECK(inner.expect_end());
  auto& slice = emplace_type<TypeSliceSyntax>(out);
  slice.bracket = Delim::of(group);
  slice.elem = std::move(elem);
  return ok_status();
}

// `&` 'a? `mut`? type
[[gnu::noinline]] Status parse_reference(ParseCursor& c, TypeSyntax& out) {
  auto& ref = emplace_type<TypeReferenceSyntax>(out);
  ref.and_token = c.next();
  if (c.peek_lifetime()) {
    KORVO_TRY(ref.lifetime, c.parse_lifetime());
  }
  if (const TokenNode* mut_kw = c.eat_ident("mut")) ref.mut_kw = *mut_kw;
  ref.elem = empty_box();
  return parse_type_into(c, *ref.elem, false);
}

// `*` (`const` | `mut`) type
[[gnu::noinline]] Status parse_pointer(ParseCursor& c, TypeSyntax& out) {
  auto& ptr = emplace_type<TypePtrSyntax>(out);
  ptr.star = c.next();
  if (!c.peek_ident("const") && !c.peek_ident("mut")) return c.error_expected("`const` or `mut`");
  ptr.const_or_mut = c.next();
  ptr.elem = empty_box();
  return parse_type_into(c, *ptr.elem, false);
}

bool peek_arg_name(const ParseCursor& c) {
  const TokenNode* t = c.peek();
  return t != nullptr && t->is_ident() && (t->text == "_" || !is_reserved_word(t->text)) &&
         c.peek_punct(':', 1) && !c.peek_colon2(1);
}

// The inside of a bare function's parentheses.
Status parse_bare_fn_args(ParseCursor& inner, TypeBareFnSyntax& fn) {
  while (!inner.at_end()) {
    size_t start = inner.position();
    BareFnArgSyntax arg;
    KORVO_CHECK(parse_outer_attrs_into(inner, arg.attrs));
    if (peek_arg_name(inner)) {
      arg.name = inner.next();
      arg.colon = inner.next();
    }
    if (inner.eat_op("...")) {
      inner.eat_punct(',');
      fn.variadic = inner.slice(start);
      return inner.expect_end();
    }
    arg.ty = empty_box();
    KORVO_CHECK(parse_type_into(inner, *arg.ty));
    fn.inputs.emplace_value(std::move(arg));
    if (inner.at_end()) break;
    KORVO_TRY(const TokenNode* comma, inner.expect_punct(','));
    fn.inputs.emplace_punct().tokens.push_back(*comma);
  }
  return ok_status();
}

// for<..>? `unsafe`? (`extern` "abi"?)? `fn` `(` args `)` (`->` type)?
[[gnu::noinline]] Status parse_bare_fn(ParseCursor& c,
                                       std::optional<BoundLifetimesSyntax> lifetimes,
                                       TypeSyntax& out) {
  auto& fn = emplace_type<TypeBareFnSyntax>(out);
  fn.lifetimes = std::move(lifetimes);
  if (const TokenNode* unsafe_kw = c.eat_ident("unsafe")) fn.unsafe_kw = *unsafe_kw;
  if (c.peek_ident("extern")) {
    TokenList abi{c.next()};
    if (c.peek_literal()) abi.push_back(c.next());
    fn.abi = std::move(abi);
  }
  KORVO_TRY(const TokenNode* fn_kw, c.expect_ident("fn"));
  fn.fn_kw = *fn_kw;
  KORVO_TRY(const TokenNode* group, c.expect_group(GroupDelimiter::Parenthesis));
  fn.paren = Delim::of(*group);
  ParseCursor inner = c.enter(*group);
  KORVO_CHECK(parse_bare_fn_args(inner, fn));
  KORVO_TRY(fn.output, parse_return_type(c));
  return ok_status();
}

// Looks at one token without consuming it. A leading `for<..>` is not covered, because
// parse_higher_ranked reads it first and then asks this question.
bool begins_bare_fn(const ParseCursor& c) {
  return c.peek_ident("fn") || c.peek_ident("unsafe") || c.peek_ident("extern");
}

// `for<'a>` then a bare function or a trait bound of a bare trait object.
[[gnu::noinline]] Status parse_higher_ranked(ParseCursor& c, bool allow_plus, TypeSyntax& out) {
  KORVO_TRY(BoundLifetimesSyntax lifetimes, parse_bound_lifetimes(c));
  if (begins_bare_fn(c)) return parse_bare_fn(c, std::move(lifetimes), out);
  auto& object = emplace_type<TypeTraitObjectSyntax>(out);
  BoundSyntax& first = object.bounds.emplace_value(TraitBoundSyntax{});
  TraitBoundSyntax& trait = *first.trait();
  trait.lifetimes = std::move(lifetimes);
  KORVO_CHECK(parse_path_into(c, PathStyle::Type, trait.path));
  if (allow_plus && c.peek_punct('+')) {
    object.bounds.emplace_punct().tokens.push_back(c.next());
    KORVO_TRY(SeparatedList<BoundSyntax> rest, parse_bounds(c));
    object.bounds.extend(rest, "+");
  }
  return ok_status();
}

// `m!(..)` after its path, which `out` holds.
[[gnu::noinline]] Status finish_macro(ParseCursor& c, TypeSyntax& out) {
  PathSyntax path = std::move(out.as<TypePathSyntax>()->path);
  auto& mac = emplace_type<MacroSyntax>(out);
  mac.path = std::move(path);
  mac.bang = c.next();
  mac.group = c.next();
  return ok_status();
}

// `Trait + ..` after the first bound's path, which `out` holds.
[[gnu::noinline]] Status finish_bare_object(ParseCursor& c, TypeSyntax& out) {
  PathSyntax path = std::move(out.as<TypePathSyntax>()->path);
  auto& object = emplace_type<TypeTraitObjectSyntax>(out);
  object.bounds.emplace_value(TraitBoundSyntax{{}, {}, {}, std::move(path)});
  object.bounds.emplace_punct().tokens.push_back(c.next());
  KORVO_TRY(SeparatedList<BoundSyntax> rest, parse_bounds(c));
  object.bounds.extend(rest, "+");
  return ok_status();
}

// `!=` is an operator, not a macro call, and the group after the bang must have visible
// delimiters.
bool peek_macro_bang(const ParseCursor& c) {
  return c.peek_punct('!') && !c.peek_op("!=") && c.peek(1) != nullptr && c.peek(1)->is_group() &&
         !c.peek(1)->is_group(GroupDelimiter::None);
}

// A path type, a macro `m!(..)`, or a bare trait object `Trait + Send`;
// `word` when the caller has seen a path word next. Nested generic arguments
// recurse through here, so the frame stays small; the path is read into
// `out` where it stays.
Status parse_path_type(ParseCursor& c, bool allow_plus, bool word, TypeSyntax& out) {
  bool qualified = c.peek_punct('<');
  TypePathSyntax* path = out.as<TypePathSyntax>();
  if (path == nullptr || path->qself || path->path.leading_colon || !path->path.segments.empty()) {
    path = &emplace_type<TypePathSyntax>(out);
  }
  if (word) {
    KORVO_CHECK(parse_word_path_into(c, PathStyle::Type, path->path));
  } else {
    KORVO_CHECK(parse_qualified_path_into(c, PathStyle::Type, *path));
  }
  if (!qualified && peek_macro_bang(c)) return finish_macro(c, out);
  if (!qualified && allow_plus && c.peek_punct('+')) return finish_bare_object(c, out);
  return ok_status();
}

[[gnu::noinline]] Status parse_group_type(ParseCursor& c, TypeSyntax& out) {
  const TokenNode& group = c.next();
  ParseCursor inner = c.enter(group);
  Box<TypeSyntax> elem = empty_box();
  KORVO_CHECK(parse_type_into(inner, *elem));
  KORVO_CHECK(inner.expect_end());
  auto& node = emplace_type<TypeGroupSyntax>(out);
  node.group = Delim::of(group);
  node.elem = std::move(elem);
  return ok_status();
}

[[gnu::noinline]] Status parse_dyn(ParseCursor& c, bool allow_plus, TypeSyntax& out) {
  auto& object = emplace_type<TypeTraitObjectSyntax>(out);
  object.dyn_kw = c.next();
  KORVO_TRY(object.bounds, parse_object_bounds(c, allow_plus));
  return ok_status();
}

[[gnu::noinline]] Status parse_impl(ParseCursor& c, bool allow_plus, TypeSyntax& out) {
  auto& impl = emplace_type<TypeImplTraitSyntax>(out);
  impl.impl_kw = c.next();
  KORVO_TRY(impl.bounds, parse_object_bounds(c, allow_plus));
  return ok_status();
}

// Single-token forms and `typeof(..)`, kept as written.
[[gnu::noinline]] Status parse_token_type(ParseCursor& c, TypeSyntax& out) {
  if (c.peek_punct('!')) {
    emplace_type<TypeNeverSyntax>(out).bang = c.next();
  } else if (c.peek_ident("_")) {
    emplace_type<TypeInferSyntax>(out).underscore = c.next();
  } else {
    TokenList& tokens = emplace_type<TypeVerbatimSyntax>(out).tokens;
    tokens.reserve(2);
    tokens.push_back(c.next());
    tokens.push_back(c.next());
  }
  return ok_status();
}

// Dispatch on the first token; every form is parsed out of line so that the
// frames on the recursion path stay small.
Status parse_type_inner(ParseCursor& c, bool allow_plus, TypeSyntax& out) {
  const TokenNode* t = c.peek();
  if (t == nullptr) return c.error_expected("type");
  // Every word that begins another form is a keyword, so a word that is none
  // (nor `_`) begins a path: one lookup settles the common case.
  if (t->is_ident() && !is_keyword(t->text) && std::string_view(t->text) != "_") {
    return parse_path_type(c, allow_plus, true, out);
  }
  if (t->is_group(GroupDelimiter::None)) return parse_group_type(c, out);
  if (t->is_group(GroupDelimiter::Parenthesis)) return parse_paren_or_tuple(c, out);
  if (t->is_group(GroupDelimiter::Bracket)) return parse_slice_or_array(c, out);
  if (t->is_punct('&')) return parse_reference(c, out);
  if (t->is_punct('*')) return parse_pointer(c, out);
  if (t->is_punct('!') || t->is_ident("_")) return parse_token_type(c, out);
  if (t->is_ident("dyn") && !c.peek_colon2(1) && begins_bound(c.ahead(1))) {
    return parse_dyn(c, allow_plus, out);
  }
  if (t->is_ident("impl")) return parse_impl(c, allow_plus, out);
  if (t->is_ident("for")) return parse_higher_ranked(c, allow_plus, out);
  if (begins_bare_fn(c)) return parse_bare_fn(c, std::nullopt, out);
  if (t->is_ident("typeof") && c.peek_group(GroupDelimiter::Parenthesis, 1)) {
    return parse_token_type(c, out);
  }
  if (t->is_punct('<') || begins_path(c)) return parse_path_type(c, allow_plus, false, out);
  return c.error_expected("type");
}

}  // namespace

Status parse_type_into(ParseCursor& c, TypeSyntax& out, bool allow_plus) {
  ParseCursor::DepthGuard guard(c);
  if (guard.exceeded()) return c.too_deep();
  return parse_type_inner(c, allow_plus, out);
}

Result<TypeSyntax> parse_type(ParseCursor& c, bool allow_plus) {
  TypeSyntax out;
  KORVO_CHECK(parse_type_into(c, out, allow_plus));
  return out;
}

Result<ReturnTypeSyntax> parse_return_type(ParseCursor& c) {
  ReturnTypeSyntax out;
  if (auto arrow = c.eat_op("->")) {
    out.arrow = std::move(*arrow);
    out.ty = empty_box();
    KORVO_CHECK(parse_type_into(c, **out.ty, false));
  }
  return out;
}

}  // namespace korvo::platform::grammar
