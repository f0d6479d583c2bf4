// A container model built from an item written as Rust text, for tests of
// the pieces generators call.
#pragma once

#include <optional>
#include <string_view>

#include "platform/syntax.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/ctxt.hpp"

namespace korvo::testing {

class Model {
 public:
  // Fails the test when building records an error.
  explicit Model(std::string_view item, internals::Derive derive = internals::Derive::Serialize);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  const internals::ast::Container& cont() const { return *cont_; }

 private:
  platform::ItemSyntax item_;
  internals::ctxt::Ctxt cx_;
  std::optional<internals::ast::Container> cont_;
};

}  // namespace korvo::testing
