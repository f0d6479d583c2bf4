// Bodies for containers that are not enums: transparent, `into`, and the four
// struct shapes.
#pragma once

#include "platform/syntax.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"
#include "src/ser/fields.hpp"
#include "src/ser/parameters.hpp"

namespace korvo::ser {

// Throws InternalError unless `cont` is a struct with a field marked transparent.
fragment::Fragment serialize_transparent(const internals::ast::Container& cont,
                                         const Parameters& params);
// Serializes a clone of the value, converted to the type `into`.
fragment::Fragment serialize_into(const Parameters& params, const platform::TypeSyntax& into);
fragment::Fragment serialize_unit_struct(const internals::attr::Container& attrs);
// A skipped `field` yields an empty tuple struct instead of a newtype.
fragment::Fragment serialize_newtype_struct(const Parameters& params,
                                            const internals::ast::Field& field);
fragment::Fragment serialize_tuple_struct(const Parameters& params, const Fields& fields);
// Entry point for structs with named fields: checks the field count, then picks one of the two
// forms below.
fragment::Fragment serialize_struct(const Parameters& params, const Fields& fields,
                                    const internals::attr::Container& attrs);
// The tag entry of a struct with `tag = "..."`; empty otherwise.
platform::TokenList serialize_struct_tag_field(const internals::attr::Container& attrs,
                                               StructTrait kind);
// Does not look for flattened fields itself, so go through serialize_struct.
fragment::Fragment serialize_struct_as_struct(const Parameters& params, const Fields& fields,
                                              const internals::attr::Container& attrs);
// Writes the tag, if any, as the first map entry.
fragment::Fragment serialize_struct_as_map(const Parameters& params, const Fields& fields,
                                           const internals::attr::Container& attrs);

}  // namespace korvo::ser
