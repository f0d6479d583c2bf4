// Reading the `korvo` attributes of an item written as Rust text, with every
// recorded message shown as the source text it underlines.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"
#include "src/internals/attr.hpp"
#include "support/expansion.hpp"

namespace korvo::testing {

// One message and the source text from its start span to its end span;
// "<call-site>" for the call-site span.
struct Located {
  std::string message;
  std::string covers;
  friend bool operator==(const Located&, const Located&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Located& m) {
    return os << "{\"" << m.message << "\" at `" << m.covers << "`}";
  }
};

// The located messages of `error` (none for success), against `source`.
std::vector<Located> locate(const platform::Status& status, const SpannedSource& source,
                            std::string_view text);

// Every attribute record of one item, read in model order: the container,
// then each variant followed by its fields (or the struct's fields); rename
// rules applied as the model applies them.
struct AttrsRead {
  std::optional<internals::attr::Container> container;
  std::vector<internals::attr::Variant> variants;
  std::vector<std::vector<internals::attr::Field>> fields;  // per variant; one list for a struct
  std::vector<Located> messages;
  std::vector<platform::SyntaxErrorMessage> raw;  // the same messages with their spans

  const internals::attr::Container& cont() const { return *container; }
  const internals::attr::Field& field(size_t i, size_t variant = 0) const {
    return fields.at(variant).at(i);
  }
};
AttrsRead read_attrs(std::string_view text);

// Only the messages of reading `text`.
std::vector<Located> attr_messages(std::string_view text);

// An item and every message reading it must record, in order.
struct MessageCase {
  const char* item;
  std::vector<Located> expected;
};
void expect_messages(const std::vector<MessageCase>& cases);

}  // namespace korvo::testing
