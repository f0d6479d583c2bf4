/*
 * Runs the Serialize derive on item text and cuts its output down to the part a test wants to
 * compare. Each step inward takes the last brace group at its level: the constant's block, then
 * the impl body, then the function body. This depends on the wanted braces coming last at each
 * level.
 */
#include "support/ser_expansion.hpp"

#include <gtest/gtest.h>

#include "platform/parser.hpp"
#include "src/ser/ser.hpp"
#include "support/expansion.hpp"

namespace korvo::testing {

using platform::TokenList;
using platform::TokenNode;

platform::Result<TokenList> expand_serialize(std::string_view item) {
  // Text that does not parse throws here; only the derive's own errors come back in the Result.
  platform::ItemSyntax parsed = parse_item_text(item);
  return ser::expand_derive_serialize(parsed);
}

TokenList expand_serialize_ok(std::string_view item) {
  auto out = expand_serialize(item);
  if (!out.ok()) {
    ADD_FAILURE() << "expansion failed: " << out.error().text();
    return {};
  }
  return std::move(out).value();
}

std::vector<std::string> serialize_errors(std::string_view item) {
  auto out = expand_serialize(item);
  std::vector<std::string> messages;
  if (out.ok()) return messages;
  for (const auto& m : out.error().messages()) messages.push_back(m.message);
  return messages;
}

namespace {

// Looks at this level only, not inside groups. The index runs one above the element, so the
// unsigned counter can stop at 0.
const TokenNode* last_brace(const TokenList& list) {
  for (size_t i = list.size(); i > 0; --i) {
    if (list[i - 1].is_group(platform::GroupDelimiter::Brace)) return &list[i - 1];
  }
  return nullptr;
}

}  // namespace

TokenList wrapped_code(const TokenList& output) {
  const TokenNode* block = last_brace(output);
  if (block == nullptr) {
    ADD_FAILURE() << "no constant block in " << platform::to_string(output);
    return {};
  }
  TokenList code;
  bool after_import = false;
  for (const TokenNode& node : block->children) {
    // Appending is tested before the flag is set, so the first `;`, which ends the import, is left
    // out and later ones are kept.
    if (after_import) code.push_back(node);
    if (!after_import && node.is_punct(';')) after_import = true;
  }
  return code;
}

TokenList serialize_fn_body(const TokenList& output) {
  TokenList code = wrapped_code(output);
  const TokenNode* impl_body = last_brace(code);
  // A missing impl body is passed on as null, so one failure below covers both levels.
  const TokenNode* fn_body = impl_body ? last_brace(impl_body->children) : nullptr;
  if (fn_body == nullptr) {
    ADD_FAILURE() << "no serialize function in " << platform::to_string(code);
    return {};
  }
  return fn_body->children;
}

}  // namespace korvo::testing
