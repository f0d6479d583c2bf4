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
// The same; `rust_support` is Rust code the item needs to compile on its own
// (functions named by its attributes, types of its fields), written beside it
// for the rustc check below.
platform::TokenList expand_deserialize_ok(std::string_view item, std::string_view rust_support);

// When KORVO_DE_RUSTC_DIR names a directory, every successful expansion is
// also written there as a standalone Rust file: the item without its `korvo`
// attributes, then the expansion (e2e/tests/deserialize_expansions.rs
// compiles them). Line 3 holds the support code, line 4 the item (and, in a
// comment, the item as written) and line 5
// the expansion, so rustc's locations tell whose code an error is in.
void write_for_rustc(std::string_view item, std::string_view rust_support,
                     const platform::TokenList& output);
// The messages of a failed expansion (empty when it succeeded).
std::vector<std::string> deserialize_errors(std::string_view item);

// The statements of the generated `deserialize` function (after the remote
// markers, if any, which stay in).
platform::TokenList deserialize_fn_body(const platform::TokenList& output);

}  // namespace korvo::testing
