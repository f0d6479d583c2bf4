// The generics of a generated impl, built from the item's own: defaults
// removed, `bound` predicates added, bounds inferred from field types, a bound
// on the item's own type, and a new lifetime every parameter outlives. Every
// operation returns a changed copy; the ones that take their generics by value
// change them in place when they are moved in.
#pragma once

#include <string_view>
#include <vector>

#include "platform/function_ref.hpp"
#include "platform/syntax.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/attr.hpp"

namespace korvo::bound {

using platform::GenericsSyntax;
using platform::PathSyntax;
using platform::TypeSyntax;
using platform::WherePredicateSyntax;

// The predicates a field's or a variant's `bound` gives for one side, or null.
using FieldPredicates =
    platform::FunctionRef<const internals::attr::WherePredicates*(const internals::attr::Field&)>;
using VariantPredicates =
    platform::FunctionRef<const internals::attr::WherePredicates*(const internals::attr::Variant&)>;
// Whether a field's type takes part in inference; the variant is null for a
// struct's own fields.
using FieldFilter =
    platform::FunctionRef<bool(const internals::attr::Field&, const internals::attr::Variant*)>;

// Type and const parameters lose their defaults: the generics are printed in
// full for wrapper structs, where a default may not precede a parameter
// without one. Lifetimes and the where clause are copied as they are.
GenericsSyntax without_defaults(const GenericsSyntax& generics);

GenericsSyntax with_where_predicates(GenericsSyntax generics,
                                     const std::vector<WherePredicateSyntax>& predicates);

GenericsSyntax with_where_predicates_from_fields(const internals::ast::Container& cont,
                                                 GenericsSyntax generics,
                                                 const FieldPredicates& from_field);

// Unchanged copy for a struct.
GenericsSyntax with_where_predicates_from_variants(const internals::ast::Container& cont,
                                                   GenericsSyntax generics,
                                                   const VariantPredicates& from_variant);

// `T: «bound»` for every type parameter the selected fields use, in
// declaration order, then `«path type»: «bound»` for every associated-type path
// (`T::Item`) a selected field's type is, in field order.
GenericsSyntax with_bound(const internals::ast::Container& cont, GenericsSyntax generics,
                          const FieldFilter& filter, const PathSyntax& bound);

// `«item type»: «bound»`.
GenericsSyntax with_self_bound(const internals::ast::Container& cont, GenericsSyntax generics,
                               const PathSyntax& bound);

// `lifetime` is written with its apostrophe (`'__a`); it becomes the first
// parameter and every lifetime and type parameter must outlive it.
GenericsSyntax with_lifetime_bound(const GenericsSyntax& generics, std::string_view lifetime);

// `«name»<«args»>`, angle brackets always present. A const parameter throws
// InternalError: such a type cannot be named here.
TypeSyntax type_of_item(const internals::ast::Container& cont);

}  // namespace korvo::bound
