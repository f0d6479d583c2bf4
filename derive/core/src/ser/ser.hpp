// The Serialize derive: from the parsed item to the wrapped implementation.
#pragma once

#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/ctxt.hpp"
#include "src/ser/parameters.hpp"

namespace korvo::ser {

// Replaces `Self` in `item`, builds the model and generates; every recorded
// error comes back together, in recording order.
platform::Result<platform::TokenList> expand_derive_serialize(platform::ItemSyntax& item);

// Identifier enums only deserialize.
void precondition(const internals::ctxt::Ctxt& cx, const internals::ast::Container& cont);

fragment::Fragment serialize_body(const internals::ast::Container& cont, const Parameters& params);

}  // namespace korvo::ser
