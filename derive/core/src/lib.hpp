// The two derive entry points, in C++ form. The C ABI wrappers in lib.cpp call
// them; each takes the tokens of the item under the derive and returns the
// tokens the compiler inserts after it.
#pragma once

#include "platform/token.hpp"

namespace korvo {

platform::TokenList derive_serialize(const platform::TokenList& input);
platform::TokenList derive_deserialize(const platform::TokenList& input);

}  // namespace korvo
