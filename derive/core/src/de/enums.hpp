// Enum bodies in the four representations, enums that end in untagged
// variants, and the bodies of variants read from a given deserializer.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/token.hpp"
#include "src/de/parameters.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"

namespace korvo::de {

using Variants = std::span<const internals::ast::Variant>;

// `Variants` is a span, so these functions borrow the parsed enum and own nothing of it; the
// storage behind it must outlive the call.
fragment::Fragment deserialize_enum(const Parameters& params, Variants variants,
                                    const internals::attr::Container& attrs);
fragment::Fragment deserialize_homogeneous_enum(const Parameters& params, Variants variants,
                                                const internals::attr::Container& attrs);

// The constant and the identifier are returned apart, so a caller can place each on its own; the
// identifier names its variants, the constant lists the accepted names.
struct VariantEnum {
  platform::TokenList variants_const;     // `#[doc(hidden)] const VARIANTS: … = …;`
  fragment::Fragment variant_identifier;  // `__Field`, printed as statements
};
// Takes neither the parameters nor the container's attributes, so both pieces depend on the
// variants alone.
VariantEnum prepare_enum_variant_enum(Variants variants);

fragment::Fragment deserialize_externally_tagged_enum(const Parameters& params, Variants variants,
                                                      const internals::attr::Container& attrs);
fragment::Fragment deserialize_externally_tagged_variant(const Parameters& params,
                                                         const internals::ast::Variant& variant,
                                                         const internals::attr::Container& attrs);
// Takes the one field instead of the whole variant, so the caller must already have settled that
// the variant holds exactly one and picked it.
fragment::Fragment deserialize_externally_tagged_newtype_variant(
    const platform::TokenNode& variant_ident, const Parameters& params,
    const internals::ast::Field& field, const internals::attr::Container& attrs);

// The tag is borrowed text and not optional: the caller must have a key at hand and keep its
// characters alive during the call.
fragment::Fragment deserialize_internally_tagged_enum(const Parameters& params, Variants variants,
                                                      const internals::attr::Container& attrs,
                                                      std::string_view tag);
// `deserializer` holds the tokens of the expression to read from. It is taken by value, so a
// caller that needs it again has to pass a copy.
fragment::Fragment deserialize_internally_tagged_variant(const Parameters& params,
                                                         const internals::ast::Variant& variant,
                                                         const internals::attr::Container& attrs,
                                                         platform::TokenList deserializer);

// `tag` and `content` have the same type and stand side by side, so swapping them still compiles;
// the tag key comes first.
fragment::Fragment deserialize_adjacently_tagged_enum(const Parameters& params, Variants variants,
                                                      const internals::attr::Container& attrs,
                                                      std::string_view tag,
                                                      std::string_view content);

fragment::Fragment deserialize_untagged_enum(const Parameters& params, Variants variants,
                                             const internals::attr::Container& attrs);
// An empty `first_attempt` means that nothing is tried ahead of the variants; that differs from an
// optional that holds an empty fragment.
fragment::Fragment deserialize_untagged_enum_after(const Parameters& params, Variants variants,
                                                   const internals::attr::Container& attrs,
                                                   std::optional<fragment::Fragment> first_attempt);
// The deserializer tokens are consumed here, while the newtype function below only reads them
// through a reference.
fragment::Fragment deserialize_untagged_variant(const Parameters& params,
                                                const internals::ast::Variant& variant,
                                                const internals::attr::Container& attrs,
                                                platform::TokenList deserializer);
// A skipped field takes its missing value from `attrs`.
fragment::Fragment deserialize_untagged_newtype_variant(const platform::TokenNode& variant_ident,
                                                        const Parameters& params,
                                                        const internals::ast::Field& field,
                                                        const internals::attr::Container& attrs,
                                                        const platform::TokenList& deserializer);

}  // namespace korvo::de
