// Small pieces shared across the front end.
#pragma once

#include <cstdint>

#include "platform/syntax.hpp"

namespace korvo::internals {

// The direction of one expansion.
enum class Derive : uint8_t { Serialize, Deserialize };

// The type inside any invisible groups (types pasted in by a declarative
// macro); the type itself when it is no group.
const platform::TypeSyntax& ungroup(const platform::TypeSyntax& ty);

}  // namespace korvo::internals
