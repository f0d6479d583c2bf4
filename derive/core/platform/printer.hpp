// The syntax printer: every node back into tokens, in source order, with the
// spans it carries.
#pragma once

#include <utility>

#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"

namespace korvo::platform {

void print(TokenList& out, const LifetimeSyntax& node);
void print(TokenList& out, const PathSyntax& node);
void print(TokenList& out, const PathSegmentSyntax& node);
void print(TokenList& out, const PathArgumentsSyntax& node);
void print(TokenList& out, const AngleBracketedArgsSyntax& node);
void print(TokenList& out, const GenericArgumentSyntax& node);
void print(TokenList& out, const ReturnTypeSyntax& node);
void print(TokenList& out, const TypePathSyntax& node);
void print(TokenList& out, const ExprPathSyntax& node);
void print(TokenList& out, const BoundSyntax& node);
void print(TokenList& out, const TraitBoundSyntax& node);
void print(TokenList& out, const BoundLifetimesSyntax& node);
void print(TokenList& out, const GenericParamSyntax& node);
void print(TokenList& out, const WherePredicateSyntax& node);
// Nothing while the clause has no predicate.
void print(TokenList& out, const WhereClauseSyntax& node);
void print(TokenList& out, const GenericsSyntax& node);  // `<...>` only, no where clause
void print(TokenList& out, const TypeSyntax& node);
void print(TokenList& out, const ExprSyntax& node);
void print(TokenList& out, const AttributeSyntax& node);
void print(TokenList& out, const VisibilitySyntax& node);
void print(TokenList& out, const FieldSyntax& node);
void print(TokenList& out, const FieldsSyntax& node);
void print(TokenList& out, const VariantSyntax& node);
void print(TokenList& out, const ItemSyntax& node);
void print(TokenList& out, const StringLitSyntax& node);
void print(TokenList& out, const MemberSyntax& node);  // name, or unsuffixed index
void print(TokenList& out, const TokenNode& node);
void print(TokenList& out, const TokenList& node);

// The three views put lifetimes first, drop the parameters' attributes, never
// end in a comma, and print nothing for generics without parameters (even a
// written `<>`); see printer_generics.cpp.
//
// Lifetimes first, then type and const parameters without their defaults
// (bounds kept); nothing when there are no parameters.
void print(TokenList& out, const ImplGenericsView& view);
// Lifetimes first, then the names of the type and const parameters.
void print(TokenList& out, const TypeGenericsView& view);
// `::` then the type view; nothing when there are no parameters.
void print(TokenList& out, const ExprGenericsView& view);

template <class T>
TokenList to_tokens(const T& node) {
  TokenList out;
  print(out, node);
  return out;
}

// Types and paths, printed per field, are counted first so that the list is
// allocated once.
TokenList to_tokens(const TypeSyntax& node);
TokenList to_tokens(const PathSyntax& node);

// A list of the one node, moved in: `TokenList{node}` copies the node out of
// its initializer list.
inline TokenList to_tokens(TokenNode&& node) {
  TokenList out;
  out.push_back(std::move(node));
  return out;
}

// A member prints as one token; a template hole takes it without a list.
TokenNode to_token(const MemberSyntax& node);

template <class T>
void print(TokenList& out, const Box<T>& node) {
  print(out, *node);
}

template <class T>
void print(TokenList& out, const SeparatedList<T>& list) {
  for (const auto& pair : list.pairs()) {
    print(out, pair.value);
    if (pair.punct) pair.punct->tokens.append_to(out);
  }
}

// The span of the first token `node` prints as; the call site when it prints
// nothing. Paths, fields and types, which are asked for per field, find it
// without printing the node.
SourceSpan span_of(const PathSyntax& node);
SourceSpan span_of(const TypeSyntax& node);
SourceSpan span_of(const FieldSyntax& node);
template <class Node>
SourceSpan span_of(const Node& node) {
  TokenList tokens = to_tokens(node);
  return tokens.empty() ? SourceSpan::call_site() : tokens.front().span;
}

// A located error spanning the printed node.
template <class T>
SyntaxError error_spanned(const T& node, std::string message) {
  return SyntaxError::spanned(to_tokens(node), std::move(message));
}

}  // namespace korvo::platform
