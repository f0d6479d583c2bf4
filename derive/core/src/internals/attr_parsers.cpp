#include "src/internals/attr_parsers.hpp"

#include <string>
#include <utility>

#include "platform/literal.hpp"
#include "platform/parse_cursor.hpp"
#include "platform/printer.hpp"

namespace korvo::internals::attr {

using platform::ExprSyntax;
using platform::Status;
using platform::SyntaxError;
using platform::TokenList;
namespace sym = symbol;

namespace {

std::string word(symbol::Symbol s) {
  return std::string(s.text());
}

// Unwraps nested groups to any depth, so a grouped literal is still recognized. The result refers
// into `e`, which must outlive it.
const ExprSyntax& strip_expr_groups(const ExprSyntax& e) {
  const ExprSyntax* x = &e;
  while (const auto* g = x->as<platform::ExprGroupSyntax>()) x = &*g->expr;
  return *x;
}

// Reads one string literal; records the not-a-string message otherwise.
// `what()` begins the failure message, built only on failure.
template <class T, class What, class Parse>
Result<std::optional<T>> parse_lit_value(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                         MetaItemCursor& meta, What what, Parse parse) {
  auto lit = get_lit_str(cx, attr_name, meta);
  if (!lit.ok()) return std::move(lit).error();
  if (!lit.value()) return std::optional<T>();
  auto parsed = parse(**lit);
  if (!parsed.ok()) {
    cx.error_spanned_by(**lit, what() + platform::escape_debug((*lit)->value));
    return std::optional<T>();
  }
  return std::optional<T>(std::move(parsed).value());
}

}  // namespace

Result<std::optional<StringLitSyntax>> get_lit_str2(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                                    symbol::Symbol meta_item_name,
                                                    MetaItemCursor& meta) {
  // The usual `key = "text"` needs no expression parsed around the literal.
  if (const platform::TokenNode* t = meta.peek_lone_literal()) {
    if (auto s = platform::string_lit_from_token(*t)) {
      meta.skip_lone_literal();
      if (!s->suffix.empty()) {
        cx.error_spanned_by(*s, "unexpected suffix `" + s->suffix + "` on string literal");
      }
      return s;
    }
  }
  auto value = meta.parse_value();
  if (!value.ok()) return std::move(value).error();
  const ExprSyntax& expr = strip_expr_groups(*value);
  if (const auto* lit = expr.as<platform::ExprLitSyntax>()) {
    if (auto s = platform::string_lit_from_token(lit->lit)) {
      if (!s->suffix.empty()) {
        cx.error_spanned_by(*s, "unexpected suffix `" + s->suffix + "` on string literal");
      }
      return s;
    }
  }
  cx.error_spanned_by(*value, "expected korvo " + word(attr_name) + " attribute to be a string: `" +
                                  word(meta_item_name) + " = \"...\"`");
  return std::optional<StringLitSyntax>();
}

Result<std::optional<StringLitSyntax>> get_lit_str(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                                   MetaItemCursor& meta) {
  return get_lit_str2(cx, attr_name, attr_name, meta);
}

Result<std::optional<platform::PathSyntax>> parse_lit_into_path(const ctxt::Ctxt& cx,
                                                                symbol::Symbol attr_name,
                                                                MetaItemCursor& meta) {
  return parse_lit_value<platform::PathSyntax>(
      cx, attr_name, meta, [] { return std::string("failed to parse path: "); },
      platform::lit_parse_path);
}

Result<std::optional<platform::ExprPathSyntax>> parse_lit_into_expr_path(const ctxt::Ctxt& cx,
                                                                         symbol::Symbol attr_name,
                                                                         MetaItemCursor& meta) {
  return parse_lit_value<platform::ExprPathSyntax>(
      cx, attr_name, meta, [] { return std::string("failed to parse path: "); },
      platform::lit_parse_expr_path);
}

Result<std::optional<platform::TypeSyntax>> parse_lit_into_ty(const ctxt::Ctxt& cx,
                                                              symbol::Symbol attr_name,
                                                              MetaItemCursor& meta) {
  return parse_lit_value<platform::TypeSyntax>(
      cx, attr_name, meta,
      [attr_name] { return "failed to parse type: " + word(attr_name) + " = "; },
      platform::lit_parse_type);
}

Result<WherePredicates> parse_lit_into_where(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                             symbol::Symbol meta_item_name, MetaItemCursor& meta) {
  auto lit = get_lit_str2(cx, attr_name, meta_item_name, meta);
  if (!lit.ok()) return std::move(lit).error();
  // Unlike the optional-returning parsers, this one cannot tell its caller that the literal was
  // bad: failure and a literal without predicates both look like an empty list.
  if (!lit.value()) return WherePredicates();
  auto parsed = platform::lit_parse_where_predicates(**lit);
  if (!parsed.ok()) {
    // At the literal, not where the parser stopped: every token carries the
    // literal's span anyway.
    cx.error_spanned_by(**lit, parsed.error().text());
    return WherePredicates();
  }
  return std::move(parsed).value();
}

namespace {

// `'a + 'b`, a trailing `+` allowed. False when the tokens are not that.
bool parse_lifetime_list(const ctxt::Ctxt& cx, const StringLitSyntax& lit, const TokenList& tokens,
                         LifetimeSet& set) {
  platform::ParseCursor c(tokens, lit.span());
  while (!c.at_end()) {
    if (!c.peek_lifetime()) return false;
    auto lt = c.parse_lifetime();
    if (!lt.ok()) return false;
    // A repeat is recorded but does not end the parse; inserting it again leaves the set
    // unchanged.
    if (set.count(*lt)) {
      cx.error_spanned_by(lit, "duplicate borrowed lifetime `'" + lt->name() + "`");
    }
    set.insert(*lt);
    // For `'a + 'b` the first pass eats the `+` and the second stops here. For `'a +` the loop
    // condition ends the parse after the `+`, which is how a trailing one is allowed. No tokens at
    // all also gives true, with an empty set, which the caller must check.
    if (c.at_end()) break;
    if (!c.eat_punct('+')) return false;
  }
  return true;
}

}  // namespace

Result<LifetimeSet> parse_lit_into_lifetimes(const ctxt::Ctxt& cx, MetaItemCursor& meta) {
  auto lit = get_lit_str(cx, sym::BORROW, meta);
  if (!lit.ok()) return std::move(lit).error();
  if (!lit.value()) return LifetimeSet();
  const StringLitSyntax& s = **lit;
  LifetimeSet set;
  auto tokens = platform::lit_tokens(s);
  // The token check must come first, since `tokens` is dereferenced next. A suffix, already
  // reported while fetching the literal, also counts as failure here. A set left partly filled by
  // a failed parse is discarded in favour of a new empty one.
  if (tokens.ok() && parse_lifetime_list(cx, s, *tokens, set) && s.suffix.empty()) {
    if (set.empty()) cx.error_spanned_by(s, "at least one lifetime must be borrowed");
    return set;
  }
  cx.error_spanned_by(s, "failed to parse borrowed lifetimes: " + platform::escape_debug(s.value));
  return LifetimeSet();
}

// Gathers values without limiting them: each side may end up with none, one or several, and the
// caller decides whether repeats are allowed. A bare key, with neither `=` nor parentheses, is a
// syntax error.
template <class T>
Result<SerAndDe<T>> get_ser_and_de(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                   MetaItemCursor& meta, const SideParser<T>& f) {
  SerAndDe<T> out{VecAttr<T>(cx, attr_name), VecAttr<T>(cx, attr_name)};
  if (meta.peek_eq()) {
    auto v = f(cx, attr_name, attr_name, meta);
    if (!v.ok()) return std::move(v).error();
    if (v.value()) {
      // One value serves both sides, so it is copied here and moved only on the next line;
      // swapping the two kinds of transfer would leave one side with a moved-from value.
      out.ser.insert(meta.path(), **v);
      out.de.insert(meta.path(), std::move(**v));
    }
    return out;
  }
  if (meta.peek_paren()) {
    Status st = meta.parse_nested([&](MetaItemCursor& nested) -> Status {
      const bool ser = nested.path() == sym::SERIALIZE;
      if (!ser && nested.path() != sym::DESERIALIZE) {
        return nested.error("malformed " + word(attr_name) + " attribute, expected `" +
                            word(attr_name) + "(serialize = ..., deserialize = ...)`");
      }
      // The side's own word is passed as the item name so that a message about a bad literal shows
      // `serialize` or `deserialize`, not the outer key.
      auto v = f(cx, attr_name, ser ? sym::SERIALIZE : sym::DESERIALIZE, nested);
      if (!v.ok()) return std::move(v).error();
      if (v.value()) (ser ? out.ser : out.de).insert(nested.path(), std::move(**v));
      return platform::ok_status();
    });
    if (!st.ok()) return std::move(st).error();
    return out;
  }
  return meta.error_at_next("expected `=` or parentheses");
}

// The template body is visible only in this source file, so callers elsewhere link against these
// instantiations. Using get_ser_and_de with another value type there needs another line here.
template Result<SerAndDe<StringLitSyntax>> get_ser_and_de(const ctxt::Ctxt&, symbol::Symbol,
                                                          MetaItemCursor&,
                                                          const SideParser<StringLitSyntax>&);
template Result<SerAndDe<WherePredicates>> get_ser_and_de(const ctxt::Ctxt&, symbol::Symbol,
                                                          MetaItemCursor&,
                                                          const SideParser<WherePredicates>&);

Result<LitPair> get_renames(const ctxt::Ctxt& cx, symbol::Symbol attr_name, MetaItemCursor& meta) {
  if (meta.peek_eq()) {
    // One literal for both sides: no side lists to collect.
    auto lit = get_lit_str2(cx, attr_name, attr_name, meta);
    if (!lit.ok()) return std::move(lit).error();
    std::optional<StringLitSyntax> ser = *lit;
    return LitPair(std::move(ser), std::move(*lit));
  }
  auto sides = get_ser_and_de<StringLitSyntax>(cx, attr_name, meta, get_lit_str2);
  if (!sides.ok()) return std::move(sides).error();
  auto ser = sides->ser.at_most_one();
  auto de = sides->de.at_most_one();
  return LitPair(std::move(ser), std::move(de));
}

Result<std::pair<std::optional<StringLitSyntax>, std::vector<StringLitSyntax>>>
get_multiple_renames(const ctxt::Ctxt& cx, MetaItemCursor& meta) {
  auto sides = get_ser_and_de<StringLitSyntax>(cx, sym::RENAME, meta, get_lit_str2);
  if (!sides.ok()) return std::move(sides).error();
  auto ser = sides->ser.at_most_one();
  // Deserialize literals skip the at_most_one check because several are legal: `rename(deserialize
  // = "a", deserialize = "b")` returns both in order.
  return std::make_pair(std::move(ser), sides->de.get());
}

Result<std::pair<std::optional<WherePredicates>, std::optional<WherePredicates>>>
get_where_predicates(const ctxt::Ctxt& cx, MetaItemCursor& meta) {
  auto f = [](const ctxt::Ctxt& c, symbol::Symbol a, symbol::Symbol m,
              MetaItemCursor& item) -> Result<std::optional<WherePredicates>> {
    auto v = parse_lit_into_where(c, a, m, item);
    if (!v.ok()) return std::move(v).error();
    // Always holds a value, even after a bad literal, so a failed bound still counts as an
    // occurrence and a second one for the same side is a duplicate.
    return std::optional<WherePredicates>(std::move(v).value());
  };
  auto sides = get_ser_and_de<WherePredicates>(cx, sym::BOUND, meta, f);
  if (!sides.ok()) return std::move(sides).error();
  auto ser = sides->ser.at_most_one();
  auto de = sides->de.at_most_one();
  return std::make_pair(std::move(ser), std::move(de));
}

std::string path_text(const platform::PathSyntax& path) {
  std::string s = platform::to_string(platform::to_tokens(path));
  std::string out;
  for (char c : s) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

void read_korvo_attribute(const ctxt::Ctxt& cx, const platform::AttributeSyntax& attr,
                          platform::FunctionRef<Status(MetaItemCursor&)> routine) {
  if (attr.path != sym::KORVO) return;
  // Passes over only a list that is present and empty; an attribute with no list still goes to
  // parse_meta_list.
  if (const auto* list = attr.list(); list && list->group.children.empty()) return;
  Status st = platform::parse_meta_list(attr, routine);
  // At most one ending error is recorded per attribute. Values that `routine` stored for earlier
  // items stay in their holders.
  if (!st.ok()) cx.syntax_error(std::move(st).error());
}

namespace {

// `path` with a last segment `word`: the identifier at the path's first
// token's span (the literal's), the `::` before it at the call site.
platform::ExprPathSyntax with_last_segment(const platform::ExprPathSyntax& path,
                                           std::string_view word) {
  TokenList printed = platform::to_tokens(path);
  // The fallback covers a path that prints no tokens, where there is no first token to index.
  platform::SourceSpan span = printed.empty() ? platform::SourceSpan::call_site() : printed[0].span;
  // Works on a copy, so the same path can be extended once for each side.
  platform::ExprPathSyntax out = path;
  out.path.segments.push(platform::PathSegmentSyntax{platform::make_ident(word, span), {}}, "::");
  return out;
}

// An unknown rule name is recorded at its literal and gives nothing.
std::optional<case_::RenameRule> lookup_rule(const ctxt::Ctxt& cx, const StringLitSyntax& lit,
                                             bool report) {
  auto rule = case_::RenameRule::from_str(lit.value);
  if (const auto* error = platform::get_if<case_::ParseError>(&rule)) {
    if (report) cx.error_spanned_by(lit, *error);
    return std::nullopt;
  }
  return platform::get<case_::RenameRule>(rule);
}

}  // namespace

Status read_multiple_renames(const ctxt::Ctxt& cx, MetaItemCursor& meta, Attr<name::Name>& ser,
                             Attr<name::Name>& de, VecAttr<name::Name>& accepted) {
  if (meta.peek_eq()) {
    // `rename = "x"` names both sides once: no side lists to collect.
    auto lit = get_lit_str(cx, sym::RENAME, meta);
    if (!lit.ok()) return std::move(lit).error();
    if (!*lit) return platform::ok_status();
    name::Name name = name::Name::from(**lit);
    ser.set(meta.path(), name);
    de.set_if_none(name);
    accepted.insert(meta.path(), std::move(name));
    return platform::ok_status();
  }
  auto lits = get_multiple_renames(cx, meta);
  if (!lits.ok()) return std::move(lits).error();
  if (lits->first) ser.set(meta.path(), name::Name::from(*lits->first));
  for (const auto& lit : lits->second) {
    de.set_if_none(name::Name::from(lit));
    accepted.insert(meta.path(), name::Name::from(lit));
  }
  return platform::ok_status();
}

Status read_alias(const ctxt::Ctxt& cx, MetaItemCursor& meta, VecAttr<name::Name>& accepted) {
  auto lit = get_lit_str(cx, sym::ALIAS, meta);
  if (!lit.ok()) return std::move(lit).error();
  // Leaves the deserialize holder alone, so an alias by itself never replaces the primary name.
  if (*lit) accepted.insert(meta.path(), name::Name::from(**lit));
  return platform::ok_status();
}

void set_rename_rules(const ctxt::Ctxt& cx, const platform::PathSyntax& key, const LitPair& lits,
                      bool string_form, Attr<case_::RenameRule>& ser, Attr<case_::RenameRule>& de) {
  if (lits.first) {
    if (auto rule = lookup_rule(cx, *lits.first, true)) ser.set(key, *rule);
  }
  if (lits.second) {
    // `string_form` should be true only when both literals come from one `key = v`; with separate
    // literals, a bad deserialize rule would go unreported.
    if (auto rule = lookup_rule(cx, *lits.second, !string_form)) de.set(key, *rule);
  }
}

Status read_bound(const ctxt::Ctxt& cx, MetaItemCursor& meta, Attr<WherePredicates>& ser,
                  Attr<WherePredicates>& de) {
  auto preds = get_where_predicates(cx, meta);
  if (!preds.ok()) return std::move(preds).error();
  // An absent side is skipped, so `bound(serialize = ...)` and a later `bound(deserialize = ...)`
  // combine without a duplicate.
  ser.set_opt(meta.path(), std::move(preds->first));
  de.set_opt(meta.path(), std::move(preds->second));
  return platform::ok_status();
}

Status read_with(const ctxt::Ctxt& cx, MetaItemCursor& meta, Attr<platform::ExprPathSyntax>& ser,
                 Attr<platform::ExprPathSyntax>& de) {
  auto p = parse_lit_into_expr_path(cx, sym::WITH, meta);
  if (!p.ok()) return std::move(p).error();
  // A literal that failed to parse leaves both holders untouched, so a later key can still fill
  // them.
  if (*p) {
    ser.set(meta.path(), with_last_segment(**p, "serialize"));
    de.set(meta.path(), with_last_segment(**p, "deserialize"));
  }
  return platform::ok_status();
}

// `word` is used for messages about the literal, while duplicates are reported under the holder's
// own name, so callers must pass a matching pair. The parameter also hides the helper function
// word() in this body.
Status read_expr_path(const ctxt::Ctxt& cx, MetaItemCursor& meta, symbol::Symbol word,
                      Attr<platform::ExprPathSyntax>& holder) {
  auto p = parse_lit_into_expr_path(cx, word, meta);
  if (!p.ok()) return std::move(p).error();
  holder.set_opt(meta.path(), std::move(*p));
  return platform::ok_status();
}

}  // namespace korvo::internals::attr
