// Paths, generic arguments and qualified selves.
#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// Mod style takes any identifier as a segment, so reserved words can appear in attribute paths.
// The other styles need a word that is_path_word accepts.
bool is_segment_word(const TokenNode& t, PathStyle style) {
  if (!t.is_ident()) return false;
  return style == PathStyle::Mod || is_path_word(t);
}

// `Item = T`, `N = 3`, `Item: Bound` (the identifier and its generics read).
[[gnu::noinline]] Result<GenericArgumentSyntax> parse_assoc_arg(
    ParseCursor& c, TokenNode ident, std::optional<Box<AngleBracketedArgsSyntax>> generics) {
  if (c.peek_punct('=')) {
    TokenNode eq = c.next();
    // An identifier after `=` could name a type or a constant, and the syntax cannot tell which.
    // It is parsed as a type, so `N = 3` gives an associated constant but `N = MAX` an associated
    // type.
    if (begins_const_arg(c) && !c.peek_any_ident()) {
      AssocConstSyntax a{std::move(ident), std::move(generics), std::move(eq), {}};
      KORVO_TRY(a.value, parse_const_arg(c));
      return GenericArgumentSyntax(std::move(a));
    }
    AssocTypeSyntax a{std::move(ident), std::move(generics), std::move(eq), {}};
    KORVO_TRY(a.ty, parse_type(c));
    return GenericArgumentSyntax(std::move(a));
  }
  // begins_assoc let only `=` or `:` through, so the token taken here is the colon.
  ConstraintSyntax a{std::move(ident), std::move(generics), c.next(), {}};
  KORVO_TRY(a.bounds, parse_bounds(c));
  return GenericArgumentSyntax(std::move(a));
}

// The longer operators are excluded because they begin with the same character: `Item: A` is a
// constraint, while `Item::A` is a path.
bool peek_assoc_follow(const ParseCursor& c) {
  return (c.peek_punct('=') && !c.peek_op("==")) || (c.peek_punct(':') && !c.peek_op("::"));
}

// The position after the `>` matching the `<` at `pos`, or nothing when the
// list ends first. An arrow's `>` does not count.
std::optional<size_t> skip_angle_brackets(const ParseCursor& c, size_t pos) {
  // pos must be on a `<`, so depth is at least 1 when the first `>` is met and cannot wrap. For
  // `Item<Vec<u8>> = X` with pos 1, depth goes 1, 2, 1, 0 and the result is 7, the index of `=`.
  // Brackets inside a parenthesized group are not seen, as the group is one token.
  const TokenList& tokens = c.tokens();
  size_t depth = 0;
  for (size_t i = pos; i < tokens.size(); ++i) {
    const TokenNode& t = tokens[i];
    bool arrow =
        i > 0 && tokens[i - 1].is_punct('-') && tokens[i - 1].spacing == PunctSpacing::Joint;
    if (t.is_punct('<')) ++depth;
    if (t.is_punct('>') && !arrow && --depth == 0) return i + 1;
  }
  return std::nullopt;
}

// True when the argument at the position is `Item = ..`, `Item<..> = ..` or
// `Item: ..`. Looking ahead by counting brackets keeps this linear.
bool begins_assoc(const ParseCursor& c) {
  if (!c.peek_any_ident() || !is_path_word(*c.peek())) return false;
  size_t after = c.position() + 1;
  if (c.peek_punct('<', 1)) {
    auto end = skip_angle_brackets(c, after);
    // Unmatched brackets are not reported here. The argument is then parsed as a type, and the
    // error comes from there.
    if (!end) return false;
    after = *end;
  }
  // A second cursor looks past the brackets, so c itself does not move.
  ParseCursor rest(c.tokens(), c.end_span(), after);
  return peek_assoc_follow(rest);
}

// Call only when begins_assoc is true. The generics skipped during that lookahead are now parsed
// properly.
[[gnu::noinline]] Result<GenericArgumentSyntax> parse_assoc(ParseCursor& c) {
  TokenNode ident = c.next();
  std::optional<Box<AngleBracketedArgsSyntax>> generics;
  if (c.peek_punct('<')) {
    KORVO_TRY(AngleBracketedArgsSyntax args, parse_angle_args(c));
    generics = Box<AngleBracketedArgsSyntax>(std::move(args));
  }
  return parse_assoc_arg(c, std::move(ident), std::move(generics));
}

// Kept out of line so that its locals do not enlarge the frame of parse_generic_arg, which is on
// the stack once for each level of nested types.
[[gnu::noinline]] Result<GenericArgumentSyntax> parse_lifetime_arg(ParseCursor& c) {
  KORVO_TRY(LifetimeSyntax lt, c.parse_lifetime());
  return GenericArgumentSyntax{std::move(lt)};
}

[[gnu::noinline]] Result<GenericArgumentSyntax> parse_const_generic_arg(ParseCursor& c) {
  KORVO_TRY(ExprSyntax e, parse_const_arg(c));
  return GenericArgumentSyntax{Box<ExprSyntax>(std::move(e))};
}

[[gnu::noinline]] Result<GenericArgumentSyntax> parse_type_arg(ParseCursor& c) {
  // Written without KORVO_TRY, which would keep a second TypeSyntax next to the Result. This frame
  // is repeated for each nested type argument.
  auto ty = parse_type(c);
  if (!ty.ok()) return std::move(ty).error();
  return GenericArgumentSyntax{Box<TypeSyntax>(std::move(*ty))};
}

// Types recurse through here, so each other form is parsed out of line.
Result<GenericArgumentSyntax> parse_generic_arg(ParseCursor& c) {
  if (c.peek_lifetime()) return parse_lifetime_arg(c);
  // `true` and `false` are identifiers, so they are named explicitly; other identifiers are left
  // to the branches below. A bare `N` is therefore read as a type even if it names a constant.
  if (c.peek_ident("true") || c.peek_ident("false") ||
      (begins_const_arg(c) && !c.peek_any_ident())) {
    return parse_const_generic_arg(c);
  }
  // Must precede the type branch: otherwise `Item = u8` would be read as the type `Item`, and the
  // `=` would fail the check for `,` or `>`.
  if (begins_assoc(c)) return parse_assoc(c);
  return parse_type_arg(c);
}

// `(` types `)` (`->` type)?
[[gnu::noinline]] Result<ParenthesizedArgsSyntax> parse_paren_args(ParseCursor& c) {
  ParenthesizedArgsSyntax args;
  const TokenNode& group = c.next();
  args.paren = Delim::of(group);
  ParseCursor inner = c.enter(group);
  // The lambda supplies the default for allow_plus; a plain function pointer to parse_type would
  // lose it and need two arguments.
  KORVO_TRY(args.inputs,
            parse_terminated<TypeSyntax>(inner, ',', [](ParseCursor& i) { return parse_type(i); }));
  // The arrow stands after the group, so it is read from c and not from inner.
  KORVO_TRY(args.output, parse_return_type(c));
  return args;
}

// `::<..>`
[[gnu::noinline]] Result<PathArgumentsSyntax> parse_turbofish(ParseCursor& c) {
  Punct colon2;
  colon2.tokens.push_back(c.next());
  colon2.tokens.push_back(c.next());
  KORVO_TRY(AngleBracketedArgsSyntax angle, parse_angle_args(c));
  // Set after parsing, because parse_angle_args starts at `<` and builds the object without the
  // colons.
  angle.colon2 = std::move(colon2);
  return PathArgumentsSyntax{std::move(angle)};
}

[[gnu::noinline]] Result<PathArgumentsSyntax> parse_angle_arguments(ParseCursor& c) {
  KORVO_TRY(AngleBracketedArgsSyntax angle, parse_angle_args(c));
  return PathArgumentsSyntax{std::move(angle)};
}

[[gnu::noinline]] Result<PathArgumentsSyntax> parse_paren_arguments(ParseCursor& c) {
  KORVO_TRY(ParenthesizedArgsSyntax paren, parse_paren_args(c));
  return PathArgumentsSyntax{std::move(paren)};
}

// Finding no arguments is not an error and consumes nothing. A bare `<` or a parenthesis group is
// taken only in Type style; in Expr style `a < b` and `f(x)` leave them for the expression parser,
// so generics there need `::<`.
Result<PathArgumentsSyntax> parse_path_arguments(ParseCursor& c, PathStyle style) {
  if (style == PathStyle::Mod) return PathArgumentsSyntax{};
  if (c.peek_op("::") && c.peek_punct('<', 2)) return parse_turbofish(c);
  if (style == PathStyle::Type && c.peek_punct('<') && !c.peek_op("<=")) {
    return parse_angle_arguments(c);
  }
  if (style == PathStyle::Type && c.peek_group(GroupDelimiter::Parenthesis)) {
    return parse_paren_arguments(c);
  }
  return PathArgumentsSyntax{};
}

// segment (`::` segment)*, appended to `path`.
Status parse_segments(ParseCursor& c, PathStyle style, PathSyntax& path) {
  for (;;) {
    const TokenNode* t = c.peek();
    // At least one segment is required, so an empty path is an error.
    if (t == nullptr || !is_segment_word(*t, style)) return c.error_expected("identifier");
    PathSegmentSyntax segment;
    segment.ident = c.next();
    KORVO_TRY(segment.arguments, parse_path_arguments(c, style));
    path.segments.push_value(std::move(segment));
    // The separator is taken only if a usable word follows at offset 2, past its two colons. In
    // `a::{` the path ends after `a` and the `::` stays unread for the caller to accept or reject.
    if (!c.peek_op("::") || c.peek(2) == nullptr || !is_segment_word(*c.peek(2), style)) {
      return ok_status();
    }
    Punct sep;
    sep.tokens.push_back(c.next());
    sep.tokens.push_back(c.next());
    path.segments.push_punct(std::move(sep));
  }
}

// `<` type (`as` path)? `>` `::` segments
[[gnu::noinline]] Result<TypePathSyntax> parse_qself_path(ParseCursor& c, PathStyle style) {
  TypePathSyntax out;
  QualifiedSelfSyntax qself;
  qself.lt = c.next();
  KORVO_TRY(qself.ty, parse_type(c));
  if (auto as_kw = c.eat_ident("as")) {
    qself.as_kw = *as_kw;
    KORVO_TRY(out.path, parse_path(c, PathStyle::Type));
    // Counts the segments that belong to the trait. In `<T as A::B>::C` position is 2 and the
    // final path is `A::B::C`, so only `C` lies outside the brackets.
    qself.position = out.path.segments.size();
  }
  KORVO_TRY(qself.gt, c.expect_punct('>'));
  KORVO_TRY(Punct colon2, c.expect_op("::"));
  // With a trait path the `::` joins its last segment to those parse_segments appends, so it must
  // be pushed before them. In `<T>::C` there is no earlier segment, and the `::` becomes the
  // leading colon.
  if (qself.as_kw) {
    out.path.segments.push_punct(std::move(colon2));
  } else {
    out.path.leading_colon = std::move(colon2);
  }
  KORVO_CHECK(parse_segments(c, style, out.path));
  out.qself = std::move(qself);
  return out;
}

}  // namespace

// The four path keywords are accepted before the reserved word test, so its answer does not matter
// for them. `_` is refused because it cannot name anything.
bool is_path_word(const TokenNode& t) {
  if (!t.is_ident()) return false;
  if (t.text == "self" || t.text == "Self" || t.text == "super" || t.text == "crate") return true;
  return t.text != "_" && !is_reserved_word(t.text);
}

bool begins_path(const ParseCursor& c) {
  if (c.peek_op("::")) return true;
  const TokenNode* t = c.peek();
  return t != nullptr && is_path_word(*t);
}

// Each `>` is a separate token, so in `Vec<Vec<u8>>` the inner call takes one and leaves the other
// for the outer call. Both `<>` and a trailing comma are accepted.
Result<AngleBracketedArgsSyntax> parse_angle_args(ParseCursor& c) {
  AngleBracketedArgsSyntax args;
  KORVO_TRY(args.lt, c.expect_punct('<'));
  while (!c.peek_punct('>')) {
    KORVO_TRY(GenericArgumentSyntax arg, parse_generic_arg(c));
    args.args.push_value(std::move(arg));
    if (c.peek_punct('>')) break;
    if (!c.peek_punct(',')) return c.error_expected("`,` or `>`");
    Punct p;
    p.tokens.push_back(c.next());
    args.args.push_punct(std::move(p));
  }
  args.gt = c.next();
  return args;
}

Result<PathSyntax> parse_path(ParseCursor& c, PathStyle style) {
  PathSyntax path;
  if (c.peek_op("::")) {
    Punct colon;
    colon.tokens.push_back(c.next());
    colon.tokens.push_back(c.next());
    path.leading_colon = std::move(colon);
  }
  // A segment must follow even after a leading `::`, so `::` alone is an error.
  KORVO_CHECK(parse_segments(c, style, path));
  return path;
}

// Only a `<` at the start leads to a qualified self. For every other path qself keeps its default,
// which is how the two forms differ in the result.
Result<TypePathSyntax> parse_qualified_path(ParseCursor& c, PathStyle style) {
  if (c.peek_punct('<')) return parse_qself_path(c, style);
  TypePathSyntax out;
  KORVO_TRY(out.path, parse_path(c, style));
  return out;
}

}  // namespace korvo::platform::grammar
