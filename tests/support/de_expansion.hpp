// Running the Deserialize derive on an item written as Rust text, and picking
// parts out of its output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/syntax_error.hpp"
#include "platform/token.hpp"

namespace korvo::testing {

// The derive's whole output for `item`; spans count up from 1 in the item.
platform::Result<platform::TokenList> expand_deserialize(std::string_view item);
// The output, failing the test on errors.
platform::TokenList expand_deserialize_ok(std::string_view item);
// The messages of a failed expansion (empty when it succeeded).
std::vector<std::string> deserialize_errors(std::string_view item);

// The statements of the generated `deserialize` function (after the remote
// markers, if any, which stay in).
platform::TokenList deserialize_fn_body(const platform::TokenList& output);

}  // namespace korvo::testing
