// The road of one derive call: parse the item, expand it, and turn an error
// result into compile-error invocations.
#include <utility>

#include "platform/nesting.hpp"
#include "platform/parser.hpp"
#include "src/de/de.hpp"
#include "src/lib.hpp"
#include "src/ser/ser.hpp"

namespace korvo {
namespace {

using Expand = platform::Result<platform::TokenList> (*)(platform::ItemSyntax&);

platform::TokenList run(const platform::TokenList& input, Expand expand) {
  // Held below the transport's limit, so that the output always fits it.
  if (const auto* deep = platform::first_group_deeper_than(input, platform::k_max_input_depth)) {
    return platform::SyntaxError(deep->span_open, "nesting too deep").to_compile_error();
  }
  platform::Result<platform::ItemSyntax> item = platform::parse_item(input);
  if (!item.ok()) return item.error().to_compile_error();
  platform::Result<platform::TokenList> out = expand(*item);
  if (!out.ok()) return out.error().to_compile_error();
  return std::move(out).value();
}

}  // namespace

platform::TokenList derive_serialize(const platform::TokenList& input) {
  return run(input, ser::expand_derive_serialize);
}

platform::TokenList derive_deserialize(const platform::TokenList& input) {
  return run(input, de::expand_derive_deserialize);
}

}  // namespace korvo
