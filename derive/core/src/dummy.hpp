// The anonymous constant around generated code, importing the runtime as
// `_korvo`.
#pragma once

#include "platform/syntax.hpp"
#include "platform/token.hpp"

namespace korvo::dummy {

// `runtime_path` is the item's `crate` path, null when not given.
platform::TokenList wrap_in_const(const platform::PathSyntax* runtime_path,
                                  platform::TokenList code);

}  // namespace korvo::dummy
