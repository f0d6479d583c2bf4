// The templates every Deserialize generator that declares a visitor type
// builds it from.
#pragma once

#include <string_view>
#include <vector>

#include "platform/token.hpp"
#include "src/de/parameters.hpp"

namespace korvo::de {

// `#[doc(hidden)] struct «name» «de_impl_generics» «where_clause» { marker, lifetime }`
platform::TokenList visitor_decl(const Parameters& params, std::string_view name);
// The declaration followed by `#[automatically_derived] impl … _korvo::de::Visitor<«delife»>
// for «name» … { type Value = …; «methods» }`, the methods one after another.
platform::TokenList visitor_skeleton(const Parameters& params, std::string_view name,
                                     std::vector<platform::TokenList> methods);
platform::TokenList visitor_skeleton(const Parameters& params, std::string_view name,
                                     platform::TokenList methods);
// `«name» { marker: …, lifetime: …, }`, the expression that creates the visitor.
platform::TokenList visitor_value(const Parameters& params, std::string_view name);
// `fn expecting(&self, __formatter: …) -> … { … write_str(__formatter, «expecting») }`
platform::TokenList expecting_method(std::string_view expecting);

}  // namespace korvo::de
