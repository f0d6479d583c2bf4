// Building the container model of an item written as Rust text, as an
// expansion does (`Self` replaced, one error context, checked once), keeping
// every recorded message with the source text it underlines.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/syntax.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/mod.hpp"
#include "support/attr_reading.hpp"
#include "support/expansion.hpp"

namespace korvo::testing {

struct BuiltModel {
  std::string text;
  SpannedSource source;
  // On the heap: the model borrows from it.
  std::unique_ptr<platform::ItemSyntax> item;
  // Absent for a union.
  std::optional<internals::ast::Container> cont;
  std::vector<Located> messages;
};

std::unique_ptr<BuiltModel> build_model(std::string_view text,
                                        internals::Derive derive = internals::Derive::Serialize);

// Only the messages of building `text`.
std::vector<Located> model_messages(std::string_view text,
                                    internals::Derive derive = internals::Derive::Serialize);

}  // namespace korvo::testing
