// The Deserialize expansion.
#pragma once

#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"
#include "platform/token.hpp"

namespace korvo::de {

// Replaces `Self`, builds the model for deserializing and returns every
// recorded error. The Deserialize implementation itself is not generated
// yet: a clean item yields the anonymous constant with the runtime import and
// nothing else in it.
platform::Result<platform::TokenList> expand_derive_deserialize(platform::ItemSyntax& item);

}  // namespace korvo::de
