#include "src/de/de.hpp"

#include <optional>
#include <utility>

#include "src/dummy.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/mod.hpp"
#include "src/internals/receiver.hpp"

namespace korvo::de {

platform::Result<platform::TokenList> expand_derive_deserialize(platform::ItemSyntax& item) {
  internals::receiver::replace_receiver(item);
  internals::ctxt::Ctxt cx;
  std::optional<internals::ast::Container> cont =
      internals::ast::Container::from_ast(cx, item, internals::Derive::Deserialize);
  if (platform::Status status = cx.check(); !status.ok()) return std::move(status).error();
  platform::internal_assert(cont.has_value(), "no model was built, but no error was recorded");
  return dummy::wrap_in_const(cont->attrs.custom_korvo_path(), platform::TokenList{});
}

}  // namespace korvo::de
