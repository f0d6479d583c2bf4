// The special members declared out of line in syntax.hpp, generated here once
// for the whole core. Assignment builds the new value first and then replaces
// the node: it never reads from a part of the node it has destroyed (a child
// assigned to its parent), and it needs only the constructors, not the
// assignments of every alternative, which halves this file's compile time.
#include "platform/syntax.hpp"

#include <new>
#include <utility>

namespace korvo::platform {

#define KORVO_SYNTAX_DEFAULT_MEMBERS(Node)                     \
  Node::Node() = default;                                      \
  Node::Node(const Node&) = default;                           \
  Node::Node(Node&&) noexcept = default;                       \
  Node& Node::operator=(const Node& other) {                   \
    if (this != &other) *this = Node(other);                   \
    return *this;                                              \
  }                                                            \
  Node& Node::operator=(Node&& other) noexcept {               \
    if (this != &other) {                                      \
      Node taken(std::move(other));                            \
      this->~Node();                                           \
      ::new (static_cast<void*>(this)) Node(std::move(taken)); \
    }                                                          \
    return *this;                                              \
  }                                                            \
  Node::~Node() = default;

KORVO_SYNTAX_DEFAULT_MEMBERS(GenericArgumentSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(PathArgumentsSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(BoundSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(GenericParamSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(WherePredicateSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(TypeSyntax)
KORVO_SYNTAX_DEFAULT_MEMBERS(ExprSyntax)

#undef KORVO_SYNTAX_DEFAULT_MEMBERS

TraitBoundSyntax::TraitBoundSyntax() {}
TraitBoundSyntax::TraitBoundSyntax(std::optional<Delim> d, std::optional<TokenList> m,
                                   std::optional<Box<BoundLifetimesSyntax>> l, PathSyntax p)
    : paren(d), modifier(std::move(m)), lifetimes(std::move(l)), path(std::move(p)) {}

}  // namespace korvo::platform
