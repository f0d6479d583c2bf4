// How deep token groups may nest where tokens enter and leave the derive.
//
// The transport carries at most k_wire_max_depth levels. Generated code wraps
// what it copies from the input in groups of its own, so the input, and every
// token list split from an attribute string, is held to fewer levels: the
// difference is what the generators may add, with a margin to spare.
#pragma once

#include <cstddef>

#include "platform/token.hpp"

namespace korvo::platform {

// Deepest group nesting the token transport carries, in either direction.
inline constexpr size_t k_wire_max_depth = 256;

// Levels the generators may put around a copied token. Serialize adds at most
// 10 (anonymous constant, impl, `serialize`, match, arm, an adjacently tagged
// wrapper's impl and method, a `serialize_with` wrapper inside it and its
// field tuple); Deserialize (constant, impl, `deserialize`, block, visitor
// impl, method, match, arm, wrapper struct and impl ...) about twice that.
// Counted generously as 32, plus 32 to spare.
inline constexpr size_t k_generated_depth = 64;

// Deepest group nesting accepted in the item a derive receives and in the
// tokens of an attribute string: whatever either derive makes of them fits the
// transport.
inline constexpr size_t k_max_input_depth = k_wire_max_depth - k_generated_depth;

// The deepest group nesting in `tokens`: 0 without groups, 1 for `(a)`.
size_t group_depth(const TokenList& tokens);

// The first group of `tokens`, in source order, nested deeper than
// `max_depth`; null when there is none.
const TokenNode* first_group_deeper_than(const TokenList& tokens, size_t max_depth);

}  // namespace korvo::platform
