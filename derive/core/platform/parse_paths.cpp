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

// A const argument that no type begins with: a literal, a block or a `-`
// literal. A path is read as a type, `::a::B` too, as rustc reads it; one that
// names a const is told apart only by name resolution.
bool begins_value_arg(const ParseCursor& c) {
  return !c.peek_any_ident() && !c.peek_colon2() && begins_const_arg(c);
}

// `Item = T`, `N = 3`, `Item: Bound` (the identifier and its generics read).
[[gnu::noinline]] Result<GenericArgumentSyntax> parse_assoc_arg(
    ParseCursor& c, TokenNode ident, std::optional<Box<AngleBracketedArgsSyntax>> generics) {
  if (c.peek_punct('=')) {
    TokenNode eq = c.next();
    if (begins_value_arg(c)) {
      AssocConstSyntax a{std::move(ident), std::move(generics), std::move(eq), {}};
      KORVO_TRY(a.value, parse_const_arg(c));
      return GenericArgumentSyntax(std::move(a));
    }
    AssocTypeSyntax a{std::move(ident), std::move(generics), std::move(eq), {}};
    KORVO_TRY(a.ty, parse_type(c));
    return GenericArgumentSyntax(std::move(a));
  }
  ConstraintSyntax a{std::move(ident), std::move(generics), c.next(), {}};
  KORVO_TRY(a.bounds, parse_bounds(c));
  return GenericArgumentSyntax(std::move(a));
}

bool peek_assoc_follow(const ParseCursor& c, size_t ahead) {
  return (c.peek_punct('=', ahead) && !c.peek_op("==", ahead)) ||
         (c.peek_punct(':', ahead) && !c.peek_colon2(ahead));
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
  if (!c.peek_any_ident()) return false;
  size_t ahead = 1;
  if (c.peek_punct('<', 1)) {
    auto end = skip_angle_brackets(c, c.position() + 1);
    if (!end) return false;
    ahead = *end - c.position();
  }
  // The word is checked last: most arguments are settled by what follows it.
  return peek_assoc_follow(c, ahead) && is_path_word(*c.peek());
}

[[gnu::noinline]] Result<GenericArgumentSyntax> parse_assoc(ParseCursor& c) {
  TokenNode ident = c.next();
  std::optional<Box<AngleBracketedArgsSyntax>> generics;
  if (c.peek_punct('<')) {
    Box<AngleBracketedArgsSyntax> args{AngleBracketedArgsSyntax()};
    KORVO_CHECK(parse_angle_args_into(c, *args));
    generics = std::move(args);
  }
  return parse_assoc_arg(c, std::move(ident), std::move(generics));
}

[[gnu::noinline]] Status parse_lifetime_arg(ParseCursor& c,
                                            SeparatedList<GenericArgumentSyntax>& list) {
  KORVO_TRY(LifetimeSyntax lt, c.parse_lifetime());
  list.emplace_value(std::move(lt));
  return ok_status();
}

[[gnu::noinline]] Status parse_const_generic_arg(ParseCursor& c,
                                                 SeparatedList<GenericArgumentSyntax>& list) {
  KORVO_TRY(ExprSyntax e, parse_const_arg(c));
  list.emplace_value(Box<ExprSyntax>(std::move(e)));
  return ok_status();
}

[[gnu::noinline]] Status parse_assoc_generic_arg(ParseCursor& c,
                                                 SeparatedList<GenericArgumentSyntax>& list) {
  KORVO_TRY(GenericArgumentSyntax arg, parse_assoc(c));
  list.emplace_value(std::move(arg));
  return ok_status();
}

// The type is parsed where the list keeps it.
[[gnu::noinline]] Status parse_type_arg(ParseCursor& c,
                                        SeparatedList<GenericArgumentSyntax>& list) {
  GenericArgumentSyntax& arg = list.emplace_value(Box<TypeSyntax>::make_default());
  TypeSyntax& ty = **get_if<Box<TypeSyntax>>(&arg.arg);
  return parse_type_into(c, ty);
}

// One argument, appended to `list`. Types recurse through here, so each form
// is parsed out of line.
Status parse_generic_arg(ParseCursor& c, SeparatedList<GenericArgumentSyntax>& list) {
  if (c.peek_lifetime()) return parse_lifetime_arg(c, list);
  if (c.peek_ident("true") || c.peek_ident("false") || begins_value_arg(c)) {
    return parse_const_generic_arg(c, list);
  }
  if (begins_assoc(c)) return parse_assoc_generic_arg(c, list);
  return parse_type_arg(c, list);
}

// `(` types `)` (`->` type)?
[[gnu::noinline]] Status parse_paren_args(ParseCursor& c, ParenthesizedArgsSyntax& args) {
  const TokenNode& group = c.next();
  args.paren = Delim::of(group);
  ParseCursor inner = c.enter(group);
  KORVO_CHECK(parse_terminated_into(inner, ',', args.inputs, [](ParseCursor& i, TypeSyntax& ty) {
    return parse_type_into(i, ty);
  }));
  KORVO_TRY(args.output, parse_return_type(c));
  return ok_status();
}

// `::` as one separator.
void take_colon2(ParseCursor& c, Punct& out) {
  out.tokens.push_back(c.next());
  out.tokens.push_back(c.next());
}

// `::<..>`
[[gnu::noinline]] Status parse_turbofish(ParseCursor& c, PathArgumentsSyntax& out) {
  auto& angle = out.args.emplace<AngleBracketedArgsSyntax>();
  take_colon2(c, angle.colon2.emplace());
  return parse_angle_args_into(c, angle);
}

[[gnu::noinline]] Status parse_angle_arguments(ParseCursor& c, PathArgumentsSyntax& out) {
  return parse_angle_args_into(c, out.args.emplace<AngleBracketedArgsSyntax>());
}

[[gnu::noinline]] Status parse_paren_arguments(ParseCursor& c, PathArgumentsSyntax& out) {
  return parse_paren_args(c, out.args.emplace<ParenthesizedArgsSyntax>());
}

// Arguments after a segment, into `out` (which has none); nothing to do for
// a segment without any.
Status parse_path_arguments(ParseCursor& c, PathStyle style, PathArgumentsSyntax& out) {
  if (style == PathStyle::Mod) return ok_status();
  if (c.peek_colon2() && c.peek_punct('<', 2)) return parse_turbofish(c, out);
  if (style == PathStyle::Type && c.peek_punct('<') && !c.peek_op("<=")) {
    return parse_angle_arguments(c, out);
  }
  if (style == PathStyle::Type && c.peek_group(GroupDelimiter::Parenthesis)) {
    return parse_paren_arguments(c, out);
  }
  return ok_status();
}

// segment (`::` segment)*, appended to `path`, from a segment word at the
// position; each segment is built where the path keeps it.
Status parse_checked_segments(ParseCursor& c, PathStyle style, PathSyntax& path) {
  // Room for the segments up to the first arguments, the whole path as a rule.
  size_t words = 1;
  while (c.peek_colon2(3 * words - 2) && c.peek_any_ident(3 * words)) ++words;
  path.segments.reserve(path.segments.size() + words);
  for (;;) {
    PathSegmentSyntax& segment = path.segments.emplace_value(c.next(), PathArgumentsSyntax());
    KORVO_CHECK(parse_path_arguments(c, style, segment.arguments));
    if (!c.peek_colon2()) return ok_status();
    const TokenNode* t = c.peek(2);
    if (t == nullptr || !is_segment_word(*t, style)) return ok_status();
    take_colon2(c, path.segments.emplace_punct());
  }
}

Status parse_segments(ParseCursor& c, PathStyle style, PathSyntax& path) {
  const TokenNode* t = c.peek();
  if (t == nullptr || !is_segment_word(*t, style)) return c.error_expected("identifier");
  return parse_checked_segments(c, style, path);
}

// `<` type (`as` path)? `>` `::` segments
[[gnu::noinline]] Status parse_qself_path(ParseCursor& c, PathStyle style, TypePathSyntax& out) {
  QualifiedSelfSyntax& qself = out.qself.emplace();
  qself.lt = c.next();
  qself.ty = Box<TypeSyntax>::make_default();
  KORVO_CHECK(parse_type_into(c, *qself.ty));
  if (const TokenNode* as_kw = c.eat_ident("as")) {
    qself.as_kw = *as_kw;
    KORVO_CHECK(parse_path_into(c, PathStyle::Type, out.path));
    qself.position = out.path.segments.size();
  }
  KORVO_TRY(const TokenNode* gt, c.expect_punct('>'));
  qself.gt = *gt;
  KORVO_TRY(Punct colon2, c.expect_op("::"));
  if (qself.as_kw) {
    out.path.segments.push_punct(std::move(colon2));
  } else {
    out.path.leading_colon = std::move(colon2);
  }
  return parse_segments(c, style, out.path);
}

}  // namespace

// The path keywords are keywords, so most words are settled by one lookup.
bool is_path_word(const TokenNode& t) {
  if (!t.is_ident()) return false;
  std::string_view text = t.text;
  if (!is_keyword(text)) return text != "_";
  return text == "self" || text == "Self" || text == "super" || text == "crate" ||
         !is_reserved_word(text);
}

bool begins_path(const ParseCursor& c) {
  if (c.peek_colon2()) return true;
  const TokenNode* t = c.peek();
  return t != nullptr && is_path_word(*t);
}

Status parse_angle_args_into(ParseCursor& c, AngleBracketedArgsSyntax& args) {
  KORVO_TRY(const TokenNode* lt, c.expect_punct('<'));
  args.lt = *lt;
  while (!c.peek_punct('>')) {
    KORVO_CHECK(parse_generic_arg(c, args.args));
    if (c.peek_punct('>')) break;
    if (!c.peek_punct(',')) return c.error_expected("`,` or `>`");
    args.args.emplace_punct().tokens.push_back(c.next());
  }
  args.gt = c.next();
  return ok_status();
}

Result<AngleBracketedArgsSyntax> parse_angle_args(ParseCursor& c) {
  AngleBracketedArgsSyntax args;
  KORVO_CHECK(parse_angle_args_into(c, args));
  return args;
}

Status parse_path_into(ParseCursor& c, PathStyle style, PathSyntax& path) {
  if (c.peek_colon2()) take_colon2(c, path.leading_colon.emplace());
  return parse_segments(c, style, path);
}

Status parse_word_path_into(ParseCursor& c, PathStyle style, PathSyntax& path) {
  return parse_checked_segments(c, style, path);
}

Result<PathSyntax> parse_path(ParseCursor& c, PathStyle style) {
  PathSyntax path;
  KORVO_CHECK(parse_path_into(c, style, path));
  return path;
}

Status parse_qualified_path_into(ParseCursor& c, PathStyle style, TypePathSyntax& out) {
  if (c.peek_punct('<')) return parse_qself_path(c, style, out);
  return parse_path_into(c, style, out.path);
}

Result<TypePathSyntax> parse_qualified_path(ParseCursor& c, PathStyle style) {
  TypePathSyntax out;
  KORVO_CHECK(parse_qualified_path_into(c, style, out));
  return out;
}

}  // namespace korvo::platform::grammar
