// Running the Serialize derive on an item written as Rust text, and picking
// parts out of its output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/syntax_error.hpp"
#include "platform/token.hpp"

namespace korvo::testing {

// The derive's whole output for `item`; spans count up from 1 in the item.
platform::Result<platform::TokenList> expand_serialize(std::string_view item);
// The output, failing the test on errors.
platform::TokenList expand_serialize_ok(std::string_view item);
// The messages of a failed expansion (empty when it succeeded).
std::vector<std::string> serialize_errors(std::string_view item);

// What the anonymous constant holds after the runtime import.
platform::TokenList wrapped_code(const platform::TokenList& output);
// The statements of the generated `serialize` function.
platform::TokenList serialize_fn_body(const platform::TokenList& output);

}  // namespace korvo::testing
