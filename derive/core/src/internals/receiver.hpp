// Rewrites every `Self` in an item's generic bounds, where clause and field
// types into the item's own type written out, so generated code can copy
// those types to places where `Self` means something else.
#pragma once

#include "platform/syntax.hpp"

namespace korvo::internals::receiver {

// In place; the replacing tokens carry the span of the `Self` they replace.
// Attributes, discriminants, macro invocations, blocks, type-parameter
// defaults and const-parameter types are left as written.
void replace_receiver(platform::ItemSyntax& item);

}  // namespace korvo::internals::receiver
