// The Deserialize expansion: preconditions, the impl frame, and the choice of
// body generator.
#pragma once

#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"
#include "platform/token.hpp"
#include "src/de/parameters.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/ctxt.hpp"

namespace korvo::de {

// Replaces `Self`, builds the model, runs the preconditions and returns the
// implementation inside its anonymous constant, or every recorded error.
platform::Result<platform::TokenList> expand_derive_deserialize(platform::ItemSyntax& item);

// Both checks, in this order; they record into `cx`.
void precondition(const internals::ctxt::Ctxt& cx, const internals::ast::Container& cont);
// A struct whose last field is a slice cannot be built by value.
void precondition_sized(const internals::ctxt::Ctxt& cx, const internals::ast::Container& cont);
// A lifetime parameter named `'de` would clash with the deserializer's.
void precondition_no_de_lifetime(const internals::ctxt::Ctxt& cx,
                                 const internals::ast::Container& cont);

// The body of the generated `deserialize` function.
fragment::Fragment deserialize_body(const internals::ast::Container& cont,
                                    const Parameters& params);

fragment::Fragment deserialize_transparent(const internals::ast::Container& cont,
                                           const Parameters& params);
fragment::Fragment deserialize_from(const platform::TypeSyntax& from_type);
fragment::Fragment deserialize_try_from(const platform::TypeSyntax& try_from_type);

}  // namespace korvo::de
