// Small operations on syntax nodes declared with the tree.
#include "platform/syntax.hpp"

namespace korvo::platform {

const TokenNode* PathSyntax::get_ident() const {
  // `Foo` passes; `::Foo`, `a::Foo` and `Foo<T>` all give null.
  if (leading_colon || segments.size() != 1 || !segments[0].arguments.is_none()) return nullptr;
  // Points into this path, so it is valid only while `segments` stays unchanged.
  return &segments[0].ident;
}

bool PathSyntax::is_ident(std::string_view name) const {
  const TokenNode* ident = get_ident();
  return ident != nullptr && ident->text == name;
}

PathSyntax PathSyntax::from_ident(TokenNode ident) {
  PathSyntax path;
  path.segments.push_value(PathSegmentSyntax{std::move(ident), {}});
  return path;
}

WhereClauseSyntax& GenericsSyntax::make_where_clause() {
  // An existing clause is kept with its predicates; a new one starts with none.
  if (!where_clause) where_clause = WhereClauseSyntax{make_ident("where"), {}};
  return *where_clause;
}

LifetimeSyntax LifetimeSyntax::make(std::string_view name, SourceSpan span) {
  // `'a` and `a` give the same result, because the quote becomes its own token below.
  if (name.starts_with('\'')) name.remove_prefix(1);
  return LifetimeSyntax{make_punct('\'', PunctSpacing::Joint, span), make_ident(name, span)};
}

}  // namespace korvo::platform
