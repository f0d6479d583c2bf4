// Pieces the struct, tuple, sequence and map bodies share: where a field's
// spanned tokens point, the path a body builds its value through, and the
// container-default and remote-conversion wrappers around that value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/one_of.hpp"
#include "platform/printer.hpp"
#include "platform/token.hpp"
#include "src/de/parameters.hpp"
#include "src/internals/ast.hpp"

namespace korvo::de::struct_parts {

using platform::span_of;

// The container's deserialize name as a string literal with its span.
platform::TokenList type_name_literal(const internals::attr::Container& attrs);

// The local identifier when a getter makes the value go through `Into`,
// else the value path.
platform::TokenList construct_path(const Parameters& params);

// `«construct»::«variant»`, or the construct path alone without a variant.
platform::TokenList type_path(const Parameters& params, const platform::TokenNode* variant);

// The container's `expecting` text, else `fallback`.
std::string expecting_or(const internals::attr::Container& attrs, std::string fallback);

// `let __default: Self::Value = …;` for a container default; empty without one.
// `fields` are all the body's fields, for `default_through_getters`.
platform::TokenList let_default(const Parameters& params,
                                std::span<const internals::ast::Field> fields,
                                const internals::attr::Container& attrs);

// A remote type keeps the fields it has getters for private, so its default
// value cannot give them by `__default.«member»`. When some field would read
// it so, `let_remote` (which declares `__default` as the remote type) becomes
// `let __default = { «let_remote» «local» { … } };`: the local mirror built
// from that value, getter fields first, before the others are moved out. A
// getter may return the field's type or a reference to it, which is cloned.
platform::TokenList default_through_getters(const Parameters& params,
                                            std::span<const internals::ast::Field> fields,
                                            platform::TokenList let_remote);

// A field's value: most are the one token of a binding.
using MemberValue = platform::OneOf<platform::TokenNode, platform::TokenList>;

// `«path» { «member»: «value», … }`, or `«path»(«value», …)` when not `braced`:
// the value a body builds from one value per field.
platform::TokenList struct_value(const platform::TokenList& path,
                                 std::span<const internals::ast::Field> fields,
                                 std::vector<MemberValue> values, bool braced);

// `value` converted to the remote type when the container has a getter.
platform::TokenList into_this_type(const Parameters& params, platform::TokenList value);

// The number of fields read from the input.
uint64_t count_read(std::span<const internals::ast::Field> fields);

}  // namespace korvo::de::struct_parts
