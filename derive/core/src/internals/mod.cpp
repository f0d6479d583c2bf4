/*
 * Peels nested groups in a loop and returns a reference into the caller's tree, not a copy.
 */
#include "src/internals/mod.hpp"

namespace korvo::internals {

const platform::TypeSyntax& ungroup(const platform::TypeSyntax& ty) {
  const platform::TypeSyntax* current = &ty;
  while (const auto* group = current->as<platform::TypeGroupSyntax>()) current = &*group->elem;
  return *current;
}

}  // namespace korvo::internals
