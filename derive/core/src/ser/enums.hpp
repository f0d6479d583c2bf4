// The `match` over an enum's variants, one arm per variant in the enum's
// representation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/fragment.hpp"
#include "src/internals/ast.hpp"
#include "src/ser/parameters.hpp"

namespace korvo::ser {

// A variant's index is its position in `variants`, and skipped variants count too: if the second
// of three is skipped, the third still has index 2. More than UINT32_MAX variants raise an
// InternalError.
fragment::Fragment serialize_enum(const Parameters& params,
                                  const std::vector<internals::ast::Variant>& variants,
                                  const internals::attr::Container& attrs);
// Appends the variant's match arm to `arms`.
void serialize_variant(platform::TokenList& arms, const Parameters& params,
                       const internals::ast::Variant& variant, uint32_t index,
                       const internals::attr::Container& attrs);
// Returns an expression for a unit or newtype variant, or for one with `serialize_with`.
fragment::Fragment serialize_externally_tagged_variant(const Parameters& params,
                                                       const internals::ast::Variant& variant,
                                                       uint32_t index);
// Throws an InternalError for a tuple variant, unless it has `serialize_with`.
fragment::Fragment serialize_internally_tagged_variant(const Parameters& params,
                                                       const internals::ast::Variant& variant,
                                                       const std::string& tag);
// `tag` and `content` become the two field names of a generated struct; a unit variant uses only
// `tag`.
fragment::Fragment serialize_adjacently_tagged_variant(const Parameters& params,
                                                       const internals::ast::Variant& variant,
                                                       uint32_t index, const std::string& tag,
                                                       const std::string& content);
// Takes no index, since nothing in the output tells the variants apart.
fragment::Fragment serialize_untagged_variant(const Parameters& params,
                                              const internals::ast::Variant& variant);

}  // namespace korvo::ser
