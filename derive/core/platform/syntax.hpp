// The syntax tree of a derive input: what the declaration parser produces and
// the printer turns back into tokens.
//
// Every token of the input is kept (keywords, punctuation with its spacing,
// delimiter spans), so printing a parsed node gives back the source tokens
// with their spans. Nodes are plain values; recursion goes through Box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/box.hpp"
#include "platform/one_of.hpp"
#include "platform/separated_list.hpp"
#include "platform/token.hpp"

// Copy, move and destruction of the nodes that hold a variant are declared here
// and defined once in syntax.cpp: generated inline, they cost every file that
// includes this header more compile time than its own code. A node is built
// from any of its alternatives, `TypeSyntax{TypePathSyntax{...}}`.
#define KORVO_SYNTAX_VARIANT_MEMBERS(Node, member)                                    \
  Node();                                                                             \
  template <class Alt>                                                                \
  requires(!std::is_same_v<std::remove_cvref_t<Alt>, Node> &&                         \
           std::is_constructible_v<decltype(member), Alt&&>) explicit Node(Alt&& alt) \
      : member(std::forward<Alt>(alt)) {}                                             \
  Node(const Node&);                                                                  \
  Node(Node&&) noexcept;                                                              \
  Node& operator=(const Node&);                                                       \
  Node& operator=(Node&&) noexcept;                                                   \
  ~Node()

namespace korvo::platform {

struct TypeSyntax;
struct ExprSyntax;
struct PathSyntax;
struct BoundSyntax;
struct GenericParamSyntax;

// The delimiters of a group whose inside was parsed into nodes.
struct Delim {
  GroupDelimiter delimiter = GroupDelimiter::Parenthesis;
  SourceSpan span;  // whole group
  SourceSpan open;
  SourceSpan close;

  static Delim of(const TokenNode& group) {
    return Delim{group.delimiter, group.span, group.span_open, group.span_close};
  }
  static Delim make(GroupDelimiter d, SourceSpan s = SourceSpan::call_site()) {
    return Delim{d, s, s, s};
  }
  // A group node with these delimiters around `children`.
  TokenNode wrap(TokenList children) const {
    TokenNode n = make_group(delimiter, std::move(children), span);
    n.span_open = open;
    n.span_close = close;
    return n;
  }
};

// `'a`: the apostrophe (joint) and the identifier.
struct LifetimeSyntax {
  TokenNode apostrophe;
  TokenNode ident;

  // Name without the apostrophe; lifetimes kept in ordered sets order by it.
  const TokenText& name() const { return ident.text; }
  SourceSpan span() const { return apostrophe.span; }
  friend bool operator<(const LifetimeSyntax& a, const LifetimeSyntax& b) {
    return a.ident.text < b.ident.text;
  }
  friend bool operator==(const LifetimeSyntax& a, const LifetimeSyntax& b) {
    return a.ident.text == b.ident.text;
  }
  static LifetimeSyntax make(std::string_view name, SourceSpan span = SourceSpan::call_site());
};

// ---- Paths --------------------------------------------------------------------

struct ReturnTypeSyntax {
  std::optional<Punct> arrow;  // `->`; absent for the default return type
  std::optional<Box<TypeSyntax>> ty;
};

struct AngleBracketedArgsSyntax;

// `Item = T`, `Item<'a> = T`
struct AssocTypeSyntax {
  TokenNode ident;
  std::optional<Box<AngleBracketedArgsSyntax>> generics;
  TokenNode eq;
  Box<TypeSyntax> ty;
};
// `N = 3`
struct AssocConstSyntax {
  TokenNode ident;
  std::optional<Box<AngleBracketedArgsSyntax>> generics;
  TokenNode eq;
  Box<ExprSyntax> value;
};
// `Item: Bound + Other`
struct ConstraintSyntax {
  TokenNode ident;
  std::optional<Box<AngleBracketedArgsSyntax>> generics;
  TokenNode colon;
  SeparatedList<BoundSyntax> bounds;  // separated by `+`
};

struct GenericArgumentSyntax {
  // Lifetime, Type, Const (a literal, a block or a `-` literal), AssocType,
  // AssocConst, Constraint.
  OneOf<LifetimeSyntax, Box<TypeSyntax>, Box<ExprSyntax>, AssocTypeSyntax, AssocConstSyntax,
        ConstraintSyntax>
      arg;
  KORVO_SYNTAX_VARIANT_MEMBERS(GenericArgumentSyntax, arg);
};

struct AngleBracketedArgsSyntax {
  std::optional<Punct> colon2;  // turbofish `::` before `<`
  TokenNode lt;
  SeparatedList<GenericArgumentSyntax> args;
  TokenNode gt;
};

// `Fn(A, B) -> R`
struct ParenthesizedArgsSyntax {
  Delim paren;
  SeparatedList<TypeSyntax> inputs;
  ReturnTypeSyntax output;
};

struct PathArgumentsSyntax {
  struct None {};
  OneOf<None, AngleBracketedArgsSyntax, ParenthesizedArgsSyntax> args;
  KORVO_SYNTAX_VARIANT_MEMBERS(PathArgumentsSyntax, args);

  bool is_none() const { return args.index() == 0; }
  AngleBracketedArgsSyntax* angle() { return get_if<AngleBracketedArgsSyntax>(&args); }
  const AngleBracketedArgsSyntax* angle() const { return get_if<AngleBracketedArgsSyntax>(&args); }
  ParenthesizedArgsSyntax* paren() { return get_if<ParenthesizedArgsSyntax>(&args); }
  const ParenthesizedArgsSyntax* paren() const { return get_if<ParenthesizedArgsSyntax>(&args); }
};

struct PathSegmentSyntax {
  TokenNode ident;  // an identifier or a path keyword (`self`, `super`, `crate`, `Self`)
  PathArgumentsSyntax arguments;
};

// Most paths are one word: their segment needs no allocation.
template <>
struct SeparatedListInline<PathSegmentSyntax> {
  static constexpr size_t value = 1;
};

struct PathSyntax {
  // Empty. User-provided, as in the nodes that hold a path below: value
  // initialization would otherwise zero the whole node, inline storage
  // included, before constructing it.
  PathSyntax() {}

  std::optional<Punct> leading_colon;
  SeparatedList<PathSegmentSyntax> segments;  // separated by `::`

  // True when the path is exactly one identifier, no leading `::`, no arguments.
  bool is_ident(std::string_view name) const;
  const TokenNode* get_ident() const;
  // One segment made of `ident`.
  static PathSyntax from_ident(TokenNode ident);
};

// `<T as Trait>::Assoc`: the qualified self. `position` counts the segments of
// the path that belong to the trait (0 without `as`); the `::` after `>` is the
// path's leading colon.
struct QualifiedSelfSyntax {
  TokenNode lt;
  Box<TypeSyntax> ty;
  size_t position = 0;
  std::optional<TokenNode> as_kw;
  TokenNode gt;
};

struct TypePathSyntax {
  TypePathSyntax() {}
  TypePathSyntax(std::optional<QualifiedSelfSyntax> q, PathSyntax p)
      : qself(std::move(q)), path(std::move(p)) {}

  std::optional<QualifiedSelfSyntax> qself;
  PathSyntax path;
};

// A path in expression position (`a::b`, `<T as Trait>::f`, `Vec::<u8>::new`).
struct ExprPathSyntax {
  ExprPathSyntax() {}
  ExprPathSyntax(std::optional<QualifiedSelfSyntax> q, PathSyntax p)
      : qself(std::move(q)), path(std::move(p)) {}

  std::optional<QualifiedSelfSyntax> qself;
  PathSyntax path;
};

// ---- Bounds and generics --------------------------------------------------------

// `for<'a, 'b>`
struct BoundLifetimesSyntax {
  TokenNode for_kw;
  TokenNode lt;
  SeparatedList<GenericParamSyntax> lifetimes;
  TokenNode gt;
};

struct TraitBoundSyntax {
  // Out of line: the generic parameters in `lifetimes` are not complete here.
  TraitBoundSyntax();
  TraitBoundSyntax(std::optional<Delim> d, std::optional<TokenList> m,
                   std::optional<Box<BoundLifetimesSyntax>> l, PathSyntax p);

  std::optional<Delim> paren;                          // `(?Sized)`
  std::optional<TokenList> modifier;                   // `?`, `~const`, `const`, `async`
  std::optional<Box<BoundLifetimesSyntax>> lifetimes;  // rare, and large
  PathSyntax path;
};

struct BoundSyntax {
  // A trait bound, a lifetime bound, or another form (`use<..>`) kept as tokens.
  OneOf<TraitBoundSyntax, LifetimeSyntax, TokenList> bound;
  KORVO_SYNTAX_VARIANT_MEMBERS(BoundSyntax, bound);

  TraitBoundSyntax* trait() { return get_if<TraitBoundSyntax>(&bound); }
  const TraitBoundSyntax* trait() const { return get_if<TraitBoundSyntax>(&bound); }
  const LifetimeSyntax* lifetime() const { return get_if<LifetimeSyntax>(&bound); }
};

struct AttributeSyntax;

struct LifetimeParamSyntax {
  std::vector<AttributeSyntax> attrs;
  LifetimeSyntax lifetime;
  std::optional<TokenNode> colon;
  SeparatedList<LifetimeSyntax> bounds;  // separated by `+`
};

struct TypeParamSyntax {
  std::vector<AttributeSyntax> attrs;
  TokenNode ident;
  std::optional<TokenNode> colon;
  SeparatedList<BoundSyntax> bounds;  // separated by `+`
  std::optional<TokenNode> eq;
  std::optional<Box<TypeSyntax>> default_type;
};

struct ConstParamSyntax {
  std::vector<AttributeSyntax> attrs;
  TokenNode const_kw;
  TokenNode ident;
  TokenNode colon;
  Box<TypeSyntax> ty;
  std::optional<TokenNode> eq;
  std::optional<Box<ExprSyntax>> default_value;
};

struct GenericParamSyntax {
  OneOf<LifetimeParamSyntax, TypeParamSyntax, ConstParamSyntax> param;
  KORVO_SYNTAX_VARIANT_MEMBERS(GenericParamSyntax, param);

  LifetimeParamSyntax* lifetime() { return get_if<LifetimeParamSyntax>(&param); }
  const LifetimeParamSyntax* lifetime() const { return get_if<LifetimeParamSyntax>(&param); }
  TypeParamSyntax* type() { return get_if<TypeParamSyntax>(&param); }
  const TypeParamSyntax* type() const { return get_if<TypeParamSyntax>(&param); }
  ConstParamSyntax* constant() { return get_if<ConstParamSyntax>(&param); }
  const ConstParamSyntax* constant() const { return get_if<ConstParamSyntax>(&param); }
};

// `T: A + B`, `for<'a> &'a T: A`
struct PredicateTypeSyntax {
  std::optional<Box<BoundLifetimesSyntax>> lifetimes;  // rare, and large
  Box<TypeSyntax> bounded_ty;
  TokenNode colon;
  SeparatedList<BoundSyntax> bounds;  // separated by `+`
};
// `'a: 'b + 'c`
struct PredicateLifetimeSyntax {
  LifetimeSyntax lifetime;
  TokenNode colon;
  SeparatedList<LifetimeSyntax> bounds;  // separated by `+`
};

struct WherePredicateSyntax {
  OneOf<PredicateTypeSyntax, PredicateLifetimeSyntax> predicate;
  KORVO_SYNTAX_VARIANT_MEMBERS(WherePredicateSyntax, predicate);

  PredicateTypeSyntax* type() { return get_if<PredicateTypeSyntax>(&predicate); }
  const PredicateTypeSyntax* type() const { return get_if<PredicateTypeSyntax>(&predicate); }
};

struct WhereClauseSyntax {
  TokenNode where_kw;
  SeparatedList<WherePredicateSyntax> predicates;  // separated by `,`
};

struct GenericsSyntax {
  std::optional<TokenNode> lt;
  SeparatedList<GenericParamSyntax> params;  // separated by `,`
  std::optional<TokenNode> gt;
  std::optional<WhereClauseSyntax> where_clause;

  // The where clause, created empty (call-site `where`) when there is none.
  WhereClauseSyntax& make_where_clause();
  bool has_params() const { return !params.empty(); }
};

// Views that print generics after `impl`, after the type name, and in
// expression position (`::<..>`); see the printer.
struct ImplGenericsView {
  const GenericsSyntax& generics;
};
struct TypeGenericsView {
  const GenericsSyntax& generics;
};
struct ExprGenericsView {
  const GenericsSyntax& generics;
};

// ---- Types ----------------------------------------------------------------------

struct TypeReferenceSyntax {
  TokenNode and_token;
  std::optional<LifetimeSyntax> lifetime;
  std::optional<TokenNode> mut_kw;
  Box<TypeSyntax> elem;
};
struct TypeSliceSyntax {
  Delim bracket;
  Box<TypeSyntax> elem;
};
struct TypeArraySyntax {
  Delim bracket;
  Box<TypeSyntax> elem;
  TokenNode semi;
  Box<ExprSyntax> len;
};
struct TypeTupleSyntax {
  Delim paren;
  SeparatedList<TypeSyntax> elems;
};
struct TypePtrSyntax {
  TokenNode star;
  TokenNode const_or_mut;
  Box<TypeSyntax> elem;
};
struct BareFnArgSyntax {
  std::vector<AttributeSyntax> attrs;
  std::optional<TokenNode> name;  // `x` or `_`
  std::optional<TokenNode> colon;
  Box<TypeSyntax> ty;
};
struct TypeBareFnSyntax {
  std::optional<Box<BoundLifetimesSyntax>> lifetimes;  // rare, and large
  std::optional<TokenNode> unsafe_kw;
  std::optional<TokenList> abi;  // `extern` and an optional string literal
  TokenNode fn_kw;
  Delim paren;
  SeparatedList<BareFnArgSyntax> inputs;
  std::optional<TokenList> variadic;  // `...` with its attributes and name, if any
  ReturnTypeSyntax output;
};
struct TypeGroupSyntax {  // an invisible group from a macro substitution
  Delim group;
  Box<TypeSyntax> elem;
};
struct TypeParenSyntax {
  Delim paren;
  Box<TypeSyntax> elem;
};
struct TypeTraitObjectSyntax {
  std::optional<TokenNode> dyn_kw;
  SeparatedList<BoundSyntax> bounds;  // separated by `+`
};
struct TypeImplTraitSyntax {
  TokenNode impl_kw;
  SeparatedList<BoundSyntax> bounds;
};
struct MacroSyntax {
  PathSyntax path;
  TokenNode bang;
  TokenNode group;  // the delimited arguments, tokens as written
};
struct TypeInferSyntax {
  TokenNode underscore;
};
struct TypeNeverSyntax {
  TokenNode bang;
};
struct TypeVerbatimSyntax {
  TokenList tokens;
};

struct TypeSyntax {
  OneOf<TypePathSyntax, TypeReferenceSyntax, TypeSliceSyntax, TypeArraySyntax, TypeTupleSyntax,
        TypePtrSyntax, TypeBareFnSyntax, TypeGroupSyntax, TypeParenSyntax, TypeTraitObjectSyntax,
        TypeImplTraitSyntax, MacroSyntax, TypeInferSyntax, TypeNeverSyntax, TypeVerbatimSyntax>
      type;
  KORVO_SYNTAX_VARIANT_MEMBERS(TypeSyntax, type);

  template <class T>
  T* as() {
    return get_if<T>(&type);
  }
  template <class T>
  const T* as() const {
    return get_if<T>(&type);
  }
};

// ---- Expressions ----------------------------------------------------------------
// Structured only where something looks inside; every other form is kept as
// the tokens it was parsed from.

struct ExprLitSyntax {
  TokenNode lit;
};
struct ExprBinarySyntax {
  Box<ExprSyntax> left;
  Punct op;
  Box<ExprSyntax> right;
};
struct ExprCallSyntax {
  Box<ExprSyntax> func;
  Delim paren;
  SeparatedList<ExprSyntax> args;
};
struct ExprCastSyntax {
  Box<ExprSyntax> expr;
  TokenNode as_kw;
  Box<TypeSyntax> ty;
};
struct ExprFieldSyntax {
  Box<ExprSyntax> base;
  TokenNode dot;
  TokenNode member;  // identifier or unsuffixed integer
};
struct ExprIndexSyntax {
  Box<ExprSyntax> expr;
  Delim bracket;
  Box<ExprSyntax> index;
};
struct ExprParenSyntax {
  Delim paren;
  Box<ExprSyntax> expr;
};
struct ExprUnarySyntax {
  TokenNode op;  // `-`, `!` or `*`
  Box<ExprSyntax> expr;
};
struct ExprGroupSyntax {  // an invisible group from a macro substitution
  Delim group;
  Box<ExprSyntax> expr;
};
struct ExprOpaqueSyntax {
  TokenList tokens;
};

struct ExprSyntax {
  OneOf<ExprPathSyntax, ExprLitSyntax, ExprBinarySyntax, ExprCallSyntax, ExprCastSyntax,
        ExprFieldSyntax, ExprIndexSyntax, ExprParenSyntax, ExprUnarySyntax, ExprGroupSyntax,
        ExprOpaqueSyntax>
      expr;
  KORVO_SYNTAX_VARIANT_MEMBERS(ExprSyntax, expr);

  template <class T>
  T* as() {
    return get_if<T>(&expr);
  }
  template <class T>
  const T* as() const {
    return get_if<T>(&expr);
  }
};

// ---- Attributes and items -------------------------------------------------------

struct AttributeSyntax {
  AttributeSyntax() {}

  TokenNode pound;
  Delim bracket;
  PathSyntax path;
  // No arguments, a delimited token list (the group as written), or `= expr`.
  struct NoArgs {};
  struct List {
    TokenNode group;
  };
  struct NameValue {
    NameValue() {}

    TokenNode eq;
    ExprSyntax value;
  };
  OneOf<NoArgs, List, NameValue> args;

  const List* list() const { return get_if<List>(&args); }
  const NameValue* name_value() const { return get_if<NameValue>(&args); }
};

// `pub`, `pub(crate)`, `pub(in a::b)`, or nothing; kept as written. A `$vis`
// fragment is one invisible group around any of these, possibly empty.
struct VisibilitySyntax {
  TokenList tokens;
  bool is_inherited() const {
    return tokens.empty() || (tokens.size() == 1 && tokens[0].is_group(GroupDelimiter::None) &&
                              tokens[0].children.empty());
  }
};

struct FieldSyntax {
  std::vector<AttributeSyntax> attrs;
  VisibilitySyntax vis;
  std::optional<TokenNode> ident;  // absent for an unnamed field
  std::optional<TokenNode> colon;
  TypeSyntax ty;
};

struct FieldsSyntax {
  enum class Kind : uint8_t { Named, Unnamed, Unit };
  Kind kind = Kind::Unit;
  Delim delim;  // braces for named, parentheses for unnamed; unused for unit
  SeparatedList<FieldSyntax> fields;
};

struct VariantSyntax {
  std::vector<AttributeSyntax> attrs;
  TokenNode ident;
  FieldsSyntax fields;
  std::optional<TokenNode> eq;                  // `= discriminant`
  std::optional<Box<ExprSyntax>> discriminant;  // out of line: few variants have one
};

struct ItemBodySyntax {
  enum class Kind : uint8_t { Struct, Enum, Union };
  Kind kind = Kind::Struct;
  // Struct and union.
  FieldsSyntax fields;
  std::optional<TokenNode> semi;  // after a unit or tuple struct
  // Enum.
  Delim brace;
  SeparatedList<VariantSyntax> variants;
};

struct ItemSyntax {
  std::vector<AttributeSyntax> attrs;
  VisibilitySyntax vis;
  TokenNode keyword;  // `struct`, `enum` or `union`
  TokenNode ident;
  GenericsSyntax generics;
  // A tuple or unit struct writes its where clause after the field list.
  bool where_after_fields = false;
  ItemBodySyntax body;
};

// A string literal with its unescaped value and suffix.
struct StringLitSyntax {
  TokenNode token;
  std::string value;
  std::string suffix;

  SourceSpan span() const { return token.span; }
};

// How a field is reached: its name, or its position.
struct MemberSyntax {
  OneOf<TokenNode, uint32_t> member;
  SourceSpan span;  // the position's span for an unnamed field

  const TokenNode* named() const { return get_if<TokenNode>(&member); }
  const uint32_t* index() const { return get_if<uint32_t>(&member); }
};

}  // namespace korvo::platform

#undef KORVO_SYNTAX_VARIANT_MEMBERS
