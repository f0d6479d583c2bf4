// Printing syntax nodes back into the tokens they were parsed from.
#include "platform/printer.hpp"

#include "platform/internal_error.hpp"

namespace korvo::platform {

namespace {

void print(TokenList& out, const Punct& p) {
  // One `Punct` may hold several tokens, as an operator like `::` can, so this may add more than
  // one entry to `out`.
  p.tokens.append_to(out);
}

void print(TokenList& out, const std::vector<AttributeSyntax>& attrs) {
  for (const auto& a : attrs) print(out, a);
}

template <class T>
void print_opt(TokenList& out, const std::optional<T>& node) {
  if (node) print(out, *node);
}

template <class T>
TokenNode wrap(const Delim& d, const T& inside) {
  // The contents go into a list of their own first, because a delimited group is a single token in
  // the outer list. Empty contents still give a group, so `()` and `[]` survive.
  return d.wrap(to_tokens(inside));
}

// `<T as Trait>::Rest`: the qualified self encloses the first `position`
// segments; the separator after them is the `::` that follows `>`.
void print_qualified(TokenList& out, const std::optional<QualifiedSelfSyntax>& qself,
                     const PathSyntax& path) {
  // Without a qualified self the path prints in its usual order, leading `::` included.
  if (!qself) {
    print(out, path);
    return;
  }
  out.push_back(qself->lt);
  print(out, qself->ty);
  const auto& pairs = path.segments.pairs();
  size_t split = qself->position;
  // Take `<T as A::B>::C`, with segments A, B, C and position 2. This branch prints `T as`, then A
  // with its `::`, then B without its separator, then `>`, then B's separator. The last loop
  // starts at index 2 and prints C.
  if (split > 0 && qself->as_kw) {
    out.push_back(*qself->as_kw);
    print_opt(out, path.leading_colon);
    for (size_t i = 0; i < split && i < pairs.size(); ++i) {
      print(out, pairs[i].value);
      // The separator of the last trait segment is held back here, since it belongs after the
      // closing `>`.
      if (i + 1 < split && pairs[i].punct) print(out, *pairs[i].punct);
    }
    out.push_back(qself->gt);
    // `split` is above zero in this branch, so `split - 1` cannot wrap around.
    if (split - 1 < pairs.size() && pairs[split - 1].punct) print(out, *pairs[split - 1].punct);
  } else {
    out.push_back(qself->gt);
    // In `<T>::Rest` there is no trait, so the `::` after `>` is stored as the path's leading
    // colon and must be printed after the bracket.
    print_opt(out, path.leading_colon);
  }
  for (size_t i = split; i < pairs.size(); ++i) {
    print(out, pairs[i].value);
    print_opt(out, pairs[i].punct);
  }
}

struct TypePrinter {
  TokenList& out;
  void operator()(const TypePathSyntax& t) { print(out, t); }
  void operator()(const TypeReferenceSyntax& t) {
    out.push_back(t.and_token);
    print_opt(out, t.lifetime);
    print_opt(out, t.mut_kw);
    print(out, t.elem);
  }
  void operator()(const TypeSliceSyntax& t) { out.push_back(wrap(t.bracket, t.elem)); }
  void operator()(const TypeArraySyntax& t) {
    // Element, semicolon and length share one bracket group, so they are collected in `inside`
    // before being wrapped.
    TokenList inside = to_tokens(t.elem);
    inside.push_back(t.semi);
    print(inside, t.len);
    out.push_back(t.bracket.wrap(std::move(inside)));
  }
  void operator()(const TypeTupleSyntax& t) { out.push_back(wrap(t.paren, t.elems)); }
  void operator()(const TypePtrSyntax& t) {
    out.push_back(t.star);
    out.push_back(t.const_or_mut);
    print(out, t.elem);
  }
  // The order is fixed by Rust's grammar: `for<'a> unsafe extern "C" fn(..) -> R`. Each optional
  // part that is absent adds nothing.
  void operator()(const TypeBareFnSyntax& t) {
    print_opt(out, t.lifetimes);
    print_opt(out, t.unsafe_kw);
    print_opt(out, t.abi);
    out.push_back(t.fn_kw);
    TokenList inside;
    for (const auto& pair : t.inputs.pairs()) {
      print(inside, pair.value.attrs);
      print_opt(inside, pair.value.name);
      print_opt(inside, pair.value.colon);
      print(inside, pair.value.ty);
      print_opt(inside, pair.punct);
    }
    // The comma before the variadic part comes from the last input's own separator, printed in the
    // loop above; none is added here.
    print_opt(inside, t.variadic);
    out.push_back(t.paren.wrap(std::move(inside)));
    print(out, t.output);
  }
  void operator()(const TypeGroupSyntax& t) { out.push_back(wrap(t.group, t.elem)); }
  void operator()(const TypeParenSyntax& t) { out.push_back(wrap(t.paren, t.elem)); }
  void operator()(const TypeTraitObjectSyntax& t) {
    print_opt(out, t.dyn_kw);
    print(out, t.bounds);
  }
  void operator()(const TypeImplTraitSyntax& t) {
    out.push_back(t.impl_kw);
    print(out, t.bounds);
  }
  void operator()(const MacroSyntax& t) {
    print(out, t.path);
    out.push_back(t.bang);
    // The macro's arguments are already held as one group token, so they are copied as they are
    // and not wrapped again.
    out.push_back(t.group);
  }
  void operator()(const TypeInferSyntax& t) { out.push_back(t.underscore); }
  void operator()(const TypeNeverSyntax& t) { out.push_back(t.bang); }
  void operator()(const TypeVerbatimSyntax& t) { out.append(t.tokens); }
};

struct ExprPrinter {
  TokenList& out;
  void operator()(const ExprPathSyntax& e) { print(out, e); }
  void operator()(const ExprLitSyntax& e) { out.push_back(e.lit); }
  // Operands are printed flat and no parentheses are added for precedence. A tree for `(a + b) *
  // c` keeps its meaning only if the left operand is a paren or group node; a bare sum there would
  // read back as `a + (b * c)`.
  void operator()(const ExprBinarySyntax& e) {
    print(out, e.left);
    print(out, e.op);
    print(out, e.right);
  }
  void operator()(const ExprCallSyntax& e) {
    print(out, e.func);
    out.push_back(wrap(e.paren, e.args));
  }
  void operator()(const ExprCastSyntax& e) {
    print(out, e.expr);
    out.push_back(e.as_kw);
    print(out, e.ty);
  }
  void operator()(const ExprFieldSyntax& e) {
    print(out, e.base);
    out.push_back(e.dot);
    out.push_back(e.member);
  }
  void operator()(const ExprIndexSyntax& e) {
    print(out, e.expr);
    out.push_back(wrap(e.bracket, e.index));
  }
  void operator()(const ExprParenSyntax& e) { out.push_back(wrap(e.paren, e.expr)); }
  void operator()(const ExprUnarySyntax& e) {
    out.push_back(e.op);
    print(out, e.expr);
  }
  // The group is put back around the expression, so an operand that arrived as a unit stays one
  // when the tokens are read again.
  void operator()(const ExprGroupSyntax& e) { out.push_back(wrap(e.group, e.expr)); }
  void operator()(const ExprOpaqueSyntax& e) { out.append(e.tokens); }
};

}  // namespace

// The overloads for single tokens and token lists let `print_opt` and `wrap` treat raw tokens and
// syntax nodes alike.
void print(TokenList& out, const TokenNode& node) {
  out.push_back(node);
}

void print(TokenList& out, const TokenList& node) {
  out.append(node);
}

void print(TokenList& out, const LifetimeSyntax& node) {
  out.push_back(node.apostrophe);
  out.push_back(node.ident);
}

void print(TokenList& out, const PathSyntax& node) {
  print_opt(out, node.leading_colon);
  print(out, node.segments);
}

void print(TokenList& out, const PathSegmentSyntax& node) {
  out.push_back(node.ident);
  print(out, node.arguments);
}

// A segment with neither kind of argument prints nothing here, so a plain `Vec` is just its
// identifier. The parenthesised form covers `Fn(A, B) -> C`, where the inputs become one group and
// the return type follows it.
void print(TokenList& out, const PathArgumentsSyntax& node) {
  if (const auto* a = node.angle()) print(out, *a);
  if (const auto* p = node.paren()) {
    out.push_back(wrap(p->paren, p->inputs));
    print(out, p->output);
  }
}

void print(TokenList& out, const AngleBracketedArgsSyntax& node) {
  // The optional `::` before `<` is kept as parsed, since an expression path such as `Vec::<T>`
  // needs it.
  print_opt(out, node.colon2);
  out.push_back(node.lt);
  print(out, node.args);
  out.push_back(node.gt);
}

void print(TokenList& out, const GenericArgumentSyntax& node) {
  struct Printer {
    // A local struct cannot see the enclosing function's `out`, so it carries its own reference to
    // the same list.
    TokenList& out;
    void operator()(const LifetimeSyntax& a) { print(out, a); }
    void operator()(const Box<TypeSyntax>& a) { print(out, a); }
    void operator()(const Box<ExprSyntax>& a) { print(out, a); }
    void operator()(const AssocTypeSyntax& a) {
      out.push_back(a.ident);
      print_opt(out, a.generics);
      out.push_back(a.eq);
      print(out, a.ty);
    }
    void operator()(const AssocConstSyntax& a) {
      out.push_back(a.ident);
      print_opt(out, a.generics);
      out.push_back(a.eq);
      print(out, a.value);
    }
    void operator()(const ConstraintSyntax& a) {
      out.push_back(a.ident);
      print_opt(out, a.generics);
      out.push_back(a.colon);
      print(out, a.bounds);
    }
  };
  visit(Printer{out}, node.arg);
}

// When a function has no written return type, both parts are absent and nothing is printed.
void print(TokenList& out, const ReturnTypeSyntax& node) {
  print_opt(out, node.arrow);
  print_opt(out, node.ty);
}

void print(TokenList& out, const TypePathSyntax& node) {
  print_qualified(out, node.qself, node.path);
}

void print(TokenList& out, const ExprPathSyntax& node) {
  print_qualified(out, node.qself, node.path);
}

void print(TokenList& out, const BoundSyntax& node) {
  if (const auto* t = node.trait()) print(out, *t);
  if (const auto* l = node.lifetime()) print(out, *l);
  // A bound may also be kept as raw tokens, which are passed through unchanged.
  if (const auto* tokens = get_if<TokenList>(&node.bound)) out.append(*tokens);
}

void print(TokenList& out, const TraitBoundSyntax& node) {
  // In `(?Trait)` the parentheses enclose the modifier, the lifetimes and the path together. All
  // three are therefore gathered first, then either wrapped as one group or appended directly.
  TokenList inside;
  print_opt(inside, node.modifier);
  print_opt(inside, node.lifetimes);
  print(inside, node.path);
  if (node.paren) {
    out.push_back(node.paren->wrap(std::move(inside)));
  } else {
    out.append(std::move(inside));
  }
}

void print(TokenList& out, const BoundLifetimesSyntax& node) {
  out.push_back(node.for_kw);
  out.push_back(node.lt);
  print(out, node.lifetimes);
  out.push_back(node.gt);
}

// Defaults are printed with the parameter, so this output suits a declaration. Code that needs
// only the names, as after `impl<T> Trait for Type`, cannot use it unchanged.
void print(TokenList& out, const GenericParamSyntax& node) {
  if (const auto* l = node.lifetime()) {
    print(out, l->attrs);
    print(out, l->lifetime);
    print_opt(out, l->colon);
    print(out, l->bounds);
  } else if (const auto* t = node.type()) {
    print(out, t->attrs);
    out.push_back(t->ident);
    print_opt(out, t->colon);
    print(out, t->bounds);
    print_opt(out, t->eq);
    print_opt(out, t->default_type);
  } else if (const auto* c = node.constant()) {
    print(out, c->attrs);
    out.push_back(c->const_kw);
    out.push_back(c->ident);
    out.push_back(c->colon);
    print(out, c->ty);
    print_opt(out, c->eq);
    print_opt(out, c->default_value);
  }
}

void print(TokenList& out, const WherePredicateSyntax& node) {
  if (const auto* t = node.type()) {
    print_opt(out, t->lifetimes);
    print(out, t->bounded_ty);
    out.push_back(t->colon);
    print(out, t->bounds);
  } else if (const auto* l = get_if<PredicateLifetimeSyntax>(&node.predicate)) {
    print(out, l->lifetime);
    out.push_back(l->colon);
    print(out, l->bounds);
  }
}

// An empty clause prints nothing, so a clause made on demand and left empty
// leaves no stray `where`.
void print(TokenList& out, const WhereClauseSyntax& node) {
  if (node.predicates.empty()) return;
  out.push_back(node.where_kw);
  print(out, node.predicates);
}

// Brackets as written, or made at the call site when parameters were added
// to generics that had none.
void print(TokenList& out, const GenericsSyntax& node) {
  // A written but empty `<>` is kept because `lt` is set. The where clause is not printed here:
  // its place depends on the shape of the item, so whoever prints the generics must print it
  // separately.
  if (node.params.empty() && !node.lt) return;
  // Each bracket is chosen separately. With `T` added to generics that had no brackets, both are
  // made here and the result is `<T>`.
  out.push_back(node.lt ? *node.lt : make_punct('<'));
  print(out, node.params);
  out.push_back(node.gt ? *node.gt : make_punct('>'));
}

void print(TokenList& out, const TypeSyntax& node) {
  visit(TypePrinter{out}, node.type);
}

void print(TokenList& out, const ExprSyntax& node) {
  visit(ExprPrinter{out}, node.expr);
}

void print(TokenList& out, const AttributeSyntax& node) {
  out.push_back(node.pound);
  // Everything after `#` sits inside one bracket group. For `#[korvo(x)]` the outer list receives
  // two tokens, `#` and the group, and the group holds `korvo` and the `(x)` group.
  TokenList inside = to_tokens(node.path);
  if (const auto* l = node.list()) inside.push_back(l->group);
  if (const auto* nv = node.name_value()) {
    inside.push_back(nv->eq);
    print(inside, nv->value);
  }
  out.push_back(node.bracket.wrap(std::move(inside)));
}

void print(TokenList& out, const VisibilitySyntax& node) {
  out.append(node.tokens);
}

void print(TokenList& out, const FieldSyntax& node) {
  print(out, node.attrs);
  print(out, node.vis);
  print_opt(out, node.ident);
  print_opt(out, node.colon);
  print(out, node.ty);
}

void print(TokenList& out, const FieldsSyntax& node) {
  // Only the unit kind prints nothing. A struct with empty braces or parentheses still prints its
  // empty group, as `S {}` and `S;` are different declarations.
  if (node.kind == FieldsSyntax::Kind::Unit) return;
  out.push_back(wrap(node.delim, node.fields));
}

void print(TokenList& out, const VariantSyntax& node) {
  print(out, node.attrs);
  out.push_back(node.ident);
  print(out, node.fields);
  // The discriminant follows the fields, as in `A = 1`; for a unit variant the fields add nothing
  // between the name and the `=`.
  print_opt(out, node.eq);
  print_opt(out, node.discriminant);
}

namespace {

// The item prints as written, so an empty `where` stays; generated code
// prints a clause only once it has predicates.
void print_item_where(TokenList& out, const std::optional<WhereClauseSyntax>& clause) {
  // The general where-clause overload drops an empty clause, so the keyword is pushed directly
  // here.
  if (clause && clause->predicates.empty()) {
    out.push_back(clause->where_kw);
    return;
  }
  print_opt(out, clause);
}

}  // namespace

void print(TokenList& out, const ItemSyntax& node) {
  print(out, node.attrs);
  print(out, node.vis);
  out.push_back(node.keyword);
  out.push_back(node.ident);
  print(out, node.generics);
  const ItemBodySyntax& body = node.body;
  // An enum's where clause comes before its braces, and no semicolon follows them, hence the early
  // return.
  if (body.kind == ItemBodySyntax::Kind::Enum) {
    print_item_where(out, node.generics.where_clause);
    out.push_back(wrap(body.brace, body.variants));
    return;
  }
  // The clause's position is recorded when the item is built. A tuple struct reads `struct S<T>(T)
  // where T: Copy;`, whereas a braced one has the clause before its fields. Printing in the wrong
  // order gives tokens Rust rejects.
  if (node.where_after_fields) {
    print(out, body.fields);
    print_item_where(out, node.generics.where_clause);
  } else {
    print_item_where(out, node.generics.where_clause);
    print(out, body.fields);
  }
  // It comes after both the fields and the clause, whichever was printed last.
  print_opt(out, body.semi);
}

void print(TokenList& out, const StringLitSyntax& node) {
  out.push_back(node.token);
}

void print(TokenList& out, const MemberSyntax& node) {
  // `to_token` throws for a member that is neither a name nor an index, so this test makes
  // printing such a member do nothing.
  if (node.named() != nullptr || node.index() != nullptr) out.push_back(to_token(node));
}

TokenNode to_token(const MemberSyntax& node) {
  if (const auto* n = node.named()) return *n;
  // A tuple field is accessed by number, so index 0 becomes the integer literal in `self.0`,
  // placed at the member's span.
  if (const auto* i = node.index()) return make_int_literal(*i, {}, node.span);
  throw InternalError("a member that is neither a name nor an index");
}

namespace {

// How many tokens a node prints at its own level, exact for the common
// shapes and a guess for the rest; only the capacity depends on it.
size_t count_tokens(const TypeSyntax& node);

size_t count_tokens(const std::optional<Punct>& punct) {
  return punct ? punct->tokens.size() : 0;
}

size_t count_tokens(const GenericArgumentSyntax& arg) {
  // A lifetime prints as two tokens, the apostrophe and the identifier.
  if (holds_alternative<LifetimeSyntax>(arg.arg)) return 2;
  if (const auto* ty = get_if<Box<TypeSyntax>>(&arg.arg)) return count_tokens(**ty);
  // Const expressions, associated items and constraints are not walked; one is a low guess, and a
  // list that outgrows it simply reallocates.
  return 1;
}

size_t count_tokens(const PathSyntax& path) {
  size_t n = count_tokens(path.leading_colon);
  for (const auto& pair : path.segments.pairs()) {
    // With `::` held as two tokens, `std::vec::Vec<T>` counts 3 for `std::`, 3 for `vec::`, 1 for
    // `Vec`, 2 for the angle brackets and 1 for `T`, which makes 10.
    n += 1 + count_tokens(pair.punct);
    if (const auto* angle = pair.value.arguments.angle()) {
      n += count_tokens(angle->colon2) + 2;
      for (const auto& arg : angle->args.pairs()) {
        n += count_tokens(arg.value) + count_tokens(arg.punct);
      }
    } else if (const auto* paren = pair.value.arguments.paren()) {
      // The inputs count as one token whatever their number, because they print as a single
      // parenthesised group; the arrow and return type sit outside it.
      n += 1 + count_tokens(paren->output.arrow) +
           (paren->output.ty ? count_tokens(**paren->output.ty) : 0);
    }
  }
  return n;
}

size_t count_tokens(const TypeSyntax& node) {
  if (const auto* t = get_if<TypePathSyntax>(&node.type)) {
    // The 3 stands for `<`, `as` and `>`. The form without `as`, such as `<T>::Rest`, is
    // overcounted by one, which costs only spare capacity.
    return count_tokens(t->path) + (t->qself ? 3 + count_tokens(*t->qself->ty) : 0);
  }
  if (const auto* t = get_if<TypeReferenceSyntax>(&node.type)) {
    // For `&'a mut T` this gives 1 + 2 + 1 + 1 = 5.
    return 1 + (t->lifetime ? 2 : 0) + (t->mut_kw ? 1 : 0) + count_tokens(*t->elem);
  }
  if (const auto* t = get_if<TypePtrSyntax>(&node.type)) return 2 + count_tokens(*t->elem);
  // Exact for slices, arrays, tuples and parenthesised types, which print as one group; low for
  // function pointers and trait objects.
  return 1;
}

}  // namespace

namespace {

// Counted first, so that the list is allocated once.
template <class Node>
TokenList counted_tokens(const Node& node) {
  TokenList out;
  // The count covers this level only. Lists built for the inside of a group are separate and make
  // their own allocations.
  out.reserve(count_tokens(node));
  print(out, node);
  return out;
}

}  // namespace

TokenList to_tokens(const TypeSyntax& node) {
  return counted_tokens(node);
}

TokenList to_tokens(const PathSyntax& node) {
  return counted_tokens(node);
}

SourceSpan span_of(const PathSyntax& node) {
  // A leading colon that holds no tokens has no span to offer, so the first segment is used
  // instead.
  if (node.leading_colon && !node.leading_colon->tokens.empty()) {
    return node.leading_colon->tokens.front().span;
  }
  return node.segments.empty() ? SourceSpan::call_site() : node.segments.first().ident.span;
}

SourceSpan span_of(const TypeSyntax& node) {
  // These shortcuts find the first token without printing the type, so they must agree with what
  // `print` emits first. A path with a qualified self starts with `<` and not with the path, so it
  // is left to the general route below.
  if (const auto* t = get_if<TypePathSyntax>(&node.type); t != nullptr && !t->qself) {
    return span_of(t->path);
  }
  if (const auto* t = get_if<TypeReferenceSyntax>(&node.type)) return t->and_token.span;
  // The remaining kinds are printed in full just to read their first token. A type that prints
  // nothing falls back to the call site.
  TokenList tokens = to_tokens(node);
  return tokens.empty() ? SourceSpan::call_site() : tokens.front().span;
}

SourceSpan span_of(const FieldSyntax& node) {
  // The tests follow the order in which `print` emits a field, so the first part present gives the
  // span. For `pub x: u8` without attributes that is `pub`; a private tuple field has no
  // visibility tokens, name or colon and ends at its type.
  if (!node.attrs.empty()) return node.attrs.front().pound.span;
  if (!node.vis.tokens.empty()) return node.vis.tokens.front().span;
  if (node.ident) return node.ident->span;
  if (node.colon) return node.colon->span;
  return span_of(node.ty);
}

}  // namespace korvo::platform
