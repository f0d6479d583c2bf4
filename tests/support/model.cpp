/*
 * Builds a container model from item text by parsing it, replacing the receiver and handing the
 * result to the container builder.
 */
#include "support/model.hpp"

#include <gtest/gtest.h>

#include "platform/internal_error.hpp"
#include "src/internals/receiver.hpp"
#include "support/expansion.hpp"

namespace korvo::testing {

namespace {

platform::ItemSyntax prepared(std::string_view text) {
  platform::ItemSyntax item = parse_item_text(text);
  internals::receiver::replace_receiver(item);
  return item;
}

}  // namespace

// Members are initialised in the order the class declares them, so `item_` and `cx_` are ready
// when from_ast uses them.
Model::Model(std::string_view item, internals::Derive derive)
    : item_(prepared(item)), cont_(internals::ast::Container::from_ast(cx_, item_, derive)) {
  // Checked before `cont_`, so recorded errors are reported even when the throw follows.
  platform::Status status = cx_.check();
  if (!status.ok()) ADD_FAILURE() << "model of `" << item << "`: " << status.error().text();
  if (!cont_) throw platform::InternalError("test item builds no model");
}

}  // namespace korvo::testing
