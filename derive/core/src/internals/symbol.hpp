// The fixed words of the attribute syntax.
#pragma once

#include <string_view>

#include "platform/syntax.hpp"

namespace korvo::internals::symbol {

// One attribute word. It equals a path that is exactly that identifier: no
// leading `::`, one segment, no arguments, and the identifier as written (so
// `r#rename` is not `rename`).
class Symbol {
 public:
  // Only a view is kept, so the characters must outlive the Symbol; the constants below use string
  // literals, which last for the whole program. Being explicit, it stops a plain string from
  // silently becoming a Symbol.
  constexpr explicit Symbol(std::string_view word) : word_(word) {}

  constexpr std::string_view text() const { return word_; }
  // Compares the characters and not their addresses, so symbols built separately from equal text
  // are equal.
  friend constexpr bool operator==(Symbol a, Symbol b) { return a.word_ == b.word_; }

 private:
  std::string_view word_;
};

// Argument-dependent lookup finds this through Symbol, so callers in other namespaces need no
// using declaration. C++20 also derives `word == path` and `!=` from it.
bool operator==(const platform::PathSyntax& path, Symbol word);

// Each text is the exact spelling that a path is compared with, so changing one changes which
// attribute is recognised. `inline` makes each constant a single object across all files that
// include this header, and `constexpr` has it ready before any dynamic initialisation.
inline constexpr Symbol ALIAS{"alias"};
inline constexpr Symbol BORROW{"borrow"};
inline constexpr Symbol BOUND{"bound"};
inline constexpr Symbol CONTENT{"content"};
inline constexpr Symbol CRATE{"crate"};
inline constexpr Symbol DEFAULT{"default"};
inline constexpr Symbol DENY_UNKNOWN_FIELDS{"deny_unknown_fields"};
inline constexpr Symbol DESERIALIZE{"deserialize"};
inline constexpr Symbol DESERIALIZE_WITH{"deserialize_with"};
inline constexpr Symbol EXPECTING{"expecting"};
inline constexpr Symbol FIELD_IDENTIFIER{"field_identifier"};
inline constexpr Symbol FLATTEN{"flatten"};
inline constexpr Symbol FROM{"from"};
inline constexpr Symbol GETTER{"getter"};
inline constexpr Symbol INTO{"into"};
inline constexpr Symbol KORVO{"korvo"};
inline constexpr Symbol NON_EXHAUSTIVE{"non_exhaustive"};
inline constexpr Symbol OTHER{"other"};
inline constexpr Symbol REMOTE{"remote"};
inline constexpr Symbol RENAME{"rename"};
inline constexpr Symbol RENAME_ALL{"rename_all"};
inline constexpr Symbol RENAME_ALL_FIELDS{"rename_all_fields"};
inline constexpr Symbol REPR{"repr"};
inline constexpr Symbol SERIALIZE{"serialize"};
inline constexpr Symbol SERIALIZE_WITH{"serialize_with"};
inline constexpr Symbol SKIP{"skip"};
inline constexpr Symbol SKIP_DESERIALIZING{"skip_deserializing"};
inline constexpr Symbol SKIP_SERIALIZING{"skip_serializing"};
inline constexpr Symbol SKIP_SERIALIZING_IF{"skip_serializing_if"};
inline constexpr Symbol TAG{"tag"};
inline constexpr Symbol TRANSPARENT{"transparent"};
inline constexpr Symbol TRY_FROM{"try_from"};
inline constexpr Symbol UNTAGGED{"untagged"};
inline constexpr Symbol VARIANT_IDENTIFIER{"variant_identifier"};
inline constexpr Symbol WITH{"with"};

}  // namespace korvo::internals::symbol
