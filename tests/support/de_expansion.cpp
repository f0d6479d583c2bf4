#include "support/de_expansion.hpp"

#include <gtest/gtest.h>

#include "platform/parser.hpp"
#include "src/de/de.hpp"
#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::testing {

using platform::TokenList;
using platform::TokenNode;

platform::Result<TokenList> expand_deserialize(std::string_view item) {
  platform::ItemSyntax parsed = parse_item_text(item);
  return de::expand_derive_deserialize(parsed);
}

TokenList expand_deserialize_ok(std::string_view item) {
  auto out = expand_deserialize(item);
  if (!out.ok()) {
    ADD_FAILURE() << "expansion failed: " << out.error().text();
    return {};
  }
  return std::move(out).value();
}

std::vector<std::string> deserialize_errors(std::string_view item) {
  auto out = expand_deserialize(item);
  std::vector<std::string> messages;
  if (out.ok()) return messages;
  for (const auto& m : out.error().messages()) messages.push_back(m.message);
  return messages;
}

TokenList deserialize_fn_body(const TokenList& output) {
  // Same frame shape as the Serialize side: the impl's last brace group holds
  // the function, whose last brace group is its body.
  return serialize_fn_body(output);
}

}  // namespace korvo::testing
