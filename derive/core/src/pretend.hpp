// Statements that mention every field and variant of a `remote` mirror so the
// compiler counts them as used. Each `match` scrutinises a constant `None`, so
// none of it runs.
#pragma once

#include "platform/token.hpp"
#include "src/internals/ast.hpp"

namespace korvo::pretend {

// The field markers followed by the variant markers.
platform::TokenList pretend_used(const internals::ast::Container& cont, bool is_packed);

platform::TokenList pretend_fields_used(const internals::ast::Container& cont, bool is_packed);
platform::TokenList pretend_variants_used(const internals::ast::Container& cont);

platform::TokenList pretend_fields_used_struct(const internals::ast::Container& cont,
                                               const std::vector<internals::ast::Field>& fields);
// A packed struct's fields may be unaligned: match them with wildcards and
// only take their addresses.
platform::TokenList pretend_fields_used_struct_packed(
    const internals::ast::Container& cont, const std::vector<internals::ast::Field>& fields);
platform::TokenList pretend_fields_used_enum(const internals::ast::Container& cont,
                                             const std::vector<internals::ast::Variant>& variants);

}  // namespace korvo::pretend
