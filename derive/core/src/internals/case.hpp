// Case conventions named by `rename_all` and `rename_all_fields`.
//
// `case` is a C++ keyword, hence the namespace `case_`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/one_of.hpp"

namespace korvo::internals::case_ {

// A rule name that names no rule.
struct ParseError {
  std::string unknown;

  // "unknown rename rule `rename_all = \"…\"`, expected one of \"lowercase\", …"
  std::string text() const;
};

class RenameRule {
 public:
  enum Kind : uint8_t {
    None,
    LowerCase,
    UpperCase,
    PascalCase,
    CamelCase,
    SnakeCase,
    ScreamingSnakeCase,
    KebabCase,
    ScreamingKebabCase,
  };

  constexpr RenameRule(Kind kind = None) : kind_(kind) {}
  constexpr Kind kind() const { return kind_; }
  friend constexpr bool operator==(RenameRule a, RenameRule b) { return a.kind_ == b.kind_; }

  // The rule whose name is exactly `text`; None cannot be named.
  static platform::OneOf<RenameRule, ParseError> from_str(std::string_view text);

  // `variant` is expected in PascalCase.
  std::string apply_to_variant(std::string_view variant) const;
  // `field` is expected in snake_case.
  std::string apply_to_field(std::string_view field) const;

  // Whether apply_to_field (resp. apply_to_variant) gives back every name as
  // it is, so callers may skip the call.
  constexpr bool keeps_fields() const {
    return kind_ == None || kind_ == LowerCase || kind_ == SnakeCase;
  }
  constexpr bool keeps_variants() const { return kind_ == None || kind_ == PascalCase; }

  // This rule unless it is None, else `other`.
  constexpr RenameRule or_(RenameRule other) const { return kind_ == None ? other : *this; }

 private:
  Kind kind_;
};

// The named rules in lookup (and message) order.
inline constexpr std::array<std::pair<std::string_view, RenameRule>, 8> RENAME_RULES{{
    {"lowercase", RenameRule::LowerCase},
    {"UPPERCASE", RenameRule::UpperCase},
    {"PascalCase", RenameRule::PascalCase},
    {"camelCase", RenameRule::CamelCase},
    {"snake_case", RenameRule::SnakeCase},
    {"SCREAMING_SNAKE_CASE", RenameRule::ScreamingSnakeCase},
    {"kebab-case", RenameRule::KebabCase},
    {"SCREAMING-KEBAB-CASE", RenameRule::ScreamingKebabCase},
}};

}  // namespace korvo::internals::case_
