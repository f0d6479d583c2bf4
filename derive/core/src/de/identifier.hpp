// Identifier deserializers: the generated `__Field` of braced bodies and
// tagged enums, and the `field_identifier` / `variant_identifier` enums.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/token.hpp"
#include "src/de/parameters.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/name.hpp"

namespace korvo::de {

struct FieldWithAliases {
  platform::TokenNode ident;
  // Borrowed from the attribute record; ordered bytewise.
  const std::set<internals::name::Name>* aliases;
  // Matched by its names only, never by an index: a key that names no field.
  bool by_name_only = false;
};

// `const FIELDS: &'static [&'static str] = &["a", "b"];` (`VARIANTS` for
// variants): every accepted name of every entry.
platform::TokenList names_const(const std::vector<FieldWithAliases>& fields, bool is_variant);

// `enum __Field { … }`, its visitor and its `Deserialize` impl.
fragment::Fragment deserialize_generated_identifier(
    const std::vector<FieldWithAliases>& fields, bool has_flatten, bool is_variant,
    std::optional<platform::TokenList> ignore_variant,
    std::optional<platform::TokenList> fallthrough);

// The identifier of a braced body, printed as statements. `own_tag`, the
// tag key a struct writes itself, is accepted as `__ignore` under
// `deny_unknown_fields`; the caller gives it only then, without flatten.
platform::TokenList deserialize_field_identifier(const std::vector<FieldWithAliases>& fields,
                                                 const internals::attr::Container& attrs,
                                                 bool has_flatten, const std::string* own_tag);

// The body of `deserialize` for a `field_identifier` / `variant_identifier` enum.
fragment::Fragment deserialize_custom_identifier(const Parameters& params,
                                                 std::span<const internals::ast::Variant> variants,
                                                 const internals::attr::Container& attrs);

// The visitor methods of an identifier visitor, one list each.
std::vector<platform::TokenList> deserialize_identifier(
    const platform::TokenList& this_value, const std::vector<FieldWithAliases>& fields,
    bool is_variant, std::optional<platform::TokenList> fallthrough,
    std::optional<platform::TokenList> fallthrough_borrowed, bool collect_other_fields,
    const std::string* expecting);
// The same, with the lifetime the borrowed methods name (`'de` above); an
// identifier enum in the static case has no `'de` to name.
std::vector<platform::TokenList> deserialize_identifier_for(
    const platform::TokenList& this_value, const std::vector<FieldWithAliases>& fields,
    bool is_variant, std::optional<platform::TokenList> fallthrough,
    std::optional<platform::TokenList> fallthrough_borrowed, bool collect_other_fields,
    const std::string* expecting, const platform::TokenList& delife);

}  // namespace korvo::de
