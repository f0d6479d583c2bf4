/*
 * Parses item text and builds its container model, with the messages located in that text.
 */
#include "support/built_model.hpp"

#include "platform/internal_error.hpp"
#include "platform/parser.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/receiver.hpp"

namespace korvo::testing {

std::unique_ptr<BuiltModel> build_model(std::string_view text, internals::Derive derive) {
  auto out = std::make_unique<BuiltModel>();
  out->text = std::string(text);
  out->source = spanned(text);
  auto parsed = platform::parse_item(out->source.tokens);
  if (!parsed.ok()) {
    throw platform::InternalError("test item does not parse: " + parsed.error().text());
  }
  out->item = std::make_unique<platform::ItemSyntax>(std::move(parsed).value());
  // Must come before from_ast, since the model borrows from the item and should see Self already
  // replaced.
  internals::receiver::replace_receiver(*out->item);
  internals::ctxt::Ctxt cx;
  // The model holds references, so it is constructed in place, never assigned.
  if (auto cont = internals::ast::Container::from_ast(cx, *out->item, derive)) {
    out->cont.emplace(std::move(*cont));
  }
  // Runs even when no container was built, so the messages explaining its absence are still
  // returned.
  out->messages = locate(cx.check(), out->source, out->text);
  return out;
}

std::vector<Located> model_messages(std::string_view text, internals::Derive derive) {
  return build_model(text, derive)->messages;
}

}  // namespace korvo::testing
