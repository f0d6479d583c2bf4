// The special members declared out of line in syntax.hpp, generated here once
// for the whole core.
#include "platform/syntax.hpp"

namespace korvo::platform {

#define KORVO_SYNTAX_DEFAULT_MEMBERS(Node)          \
  Node::Node() = default;                           \
  Node::Node(const Node&) = default;                \
  Node::Node(Node&&) noexcept = default;            \
  Node& Node::operator=(const Node&) = default;     \
  Node& Node::operator=(Node&&) noexcept = default; \
  Node::~Node() = default;

KORVO_SYNTAX_DEFAULT_MEMBERS(GenericArgumentSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(PathArgumentsSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(BoundSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(GenericParamSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(WherePredicateSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(TypeSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(ExprSyntax)

#undef KORVO_SYNTAX_DEFAULT_MEMBERS

}  // namespace korvo::platform
