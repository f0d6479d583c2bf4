// The anonymous constant around generated code, importing the runtime as
// `_korvo`.
#pragma once

#include <cstddef>

#include "platform/syntax.hpp"
#include "platform/token.hpp"

namespace korvo::dummy {

// `runtime_path` is the item's `crate` path, null when not given.
platform::TokenList wrap_in_const(const platform::PathSyntax* runtime_path,
                                  platform::TokenList code);

// The same in two steps, so that the code is appended to the constant's block
// rather than built in a list of its own: the import, with room for `more`
// tokens after it, then the constant around the finished block.
platform::TokenList const_block(const platform::PathSyntax* runtime_path, size_t more);
platform::TokenList wrap_block(platform::TokenList block);

}  // namespace korvo::dummy
