#include "src/ser/ser.hpp"

#include <optional>
#include <utility>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/dummy.hpp"
#include "src/internals/receiver.hpp"
#include "src/pretend.hpp"
#include "src/ser/enums.hpp"
#include "src/ser/structs.hpp"

namespace korvo::ser {

using internals::ast::Container;
using internals::ast::Style;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

TokenList where_clause_of(const platform::GenericsSyntax& generics) {
  // An empty list makes the template slot expand to nothing, so an item without a where clause
  // gets none.
  if (!generics.where_clause) return {};
  return platform::to_tokens(*generics.where_clause);
}

// Appended to `out`, the constant's block.
void impl_frame(TokenList& out, const Container& cont, const Parameters& params, TokenList body) {
  static const TokenTemplate k_ordinary{
      "#[automatically_derived] impl «impl_generics» «korvo_path»::Serialize for «ident» "
      "«ty_generics» «where_clause» { fn serialize<__S>(&self, __serializer: __S) -> "
      "«korvo_path»::__private::Result<__S::Ok, __S::Error> where __S: «korvo_path»::Serializer, "
      "{ «body» } }"};
  static const TokenTemplate k_remote{
      "#[automatically_derived] impl «impl_generics» «ident» «ty_generics» «where_clause» { «vis» "
      "fn serialize<__S>(__self: &«remote» «ty_generics», __serializer: __S) -> "
      "«korvo_path»::__private::Result<__S::Ok, __S::Error> where __S: «korvo_path»::Serializer, "
      "{ «used» «body» } }"};

  TokenList impl_generics = platform::to_tokens(platform::ImplGenericsView{params.generics});
  TokenList ty_generics = platform::to_tokens(platform::TypeGenericsView{params.generics});
  TokenList korvo_path = platform::to_tokens(cont.attrs.korvo_path());
  if (const auto* remote = cont.attrs.remote()) {
    k_remote.expand_into(out, {{"impl_generics", std::move(impl_generics)},
                               {"ident", cont.ident},
                               {"ty_generics", std::move(ty_generics)},
                               {"where_clause", where_clause_of(params.generics)},
                               {"vis", platform::to_tokens(cont.syntax.vis)},
                               {"remote", platform::to_tokens(*remote)},
                               {"korvo_path", std::move(korvo_path)},
                               {"used", pretend::pretend_used(cont, params.is_packed)},
                               {"body", std::move(body)}});
    return;
  }
  k_ordinary.expand_into(out, {{"impl_generics", std::move(impl_generics)},
                               {"korvo_path", std::move(korvo_path)},
                               {"ident", cont.ident},
                               {"ty_generics", std::move(ty_generics)},
                               {"where_clause", where_clause_of(params.generics)},
                               {"body", std::move(body)}});
}

}  // namespace

platform::Result<TokenList> expand_derive_serialize(platform::ItemSyntax& item) {
  internals::receiver::replace_receiver(item);
  internals::ctxt::Ctxt cx;
  std::optional<Container> cont = Container::from_ast(cx, item, internals::Derive::Serialize);
  if (!cont) {
    platform::Status status = cx.check();
    if (!status.ok()) return std::move(status).error();
    throw platform::InternalError("no model was built, but no error was recorded");
  }
  precondition(cx, *cont);
  if (platform::Status status = cx.check(); !status.ok()) return std::move(status).error();

  const Parameters params = Parameters::new_(*cont);
  TokenList body = fragment::Stmts(serialize_body(*cont, params));
  // The impl frame is about 30 tokens at its top level.
  TokenList block = dummy::const_block(cont->attrs.custom_korvo_path(), 32);
  impl_frame(block, *cont, params, std::move(body));
  return dummy::wrap_block(std::move(block));
}

void precondition(const internals::ctxt::Ctxt& cx, const Container& cont) {
  // Only records errors and returns normally; the caller has to call check to stop the derive.
  switch (cont.attrs.identifier()) {
    case internals::attr::Identifier::No:
      break;
    case internals::attr::Identifier::Field:
      cx.error_spanned_by(cont.syntax, "field identifiers cannot be serialized");
      break;
    case internals::attr::Identifier::Variant:
      cx.error_spanned_by(cont.syntax, "variant identifiers cannot be serialized");
      break;
  }
}

fragment::Fragment serialize_body(const Container& cont, const Parameters& params) {
  if (cont.attrs.transparent()) return serialize_transparent(cont, params);
  if (const auto* into = cont.attrs.type_into()) return serialize_into(params, *into);
  if (const auto* data = cont.data.as_enum()) {
    return serialize_enum(params, data->variants, cont.attrs);
  }
  const auto& data = *cont.data.as_struct();
  switch (data.style) {
    case Style::Struct:
      return serialize_struct(params, data.fields, cont.attrs);
    case Style::Tuple:
      return serialize_tuple_struct(params, data.fields);
    case Style::Newtype:
      return serialize_newtype_struct(params, data.fields.front());
    case Style::Unit:
      break;
  }
  return serialize_unit_struct(cont.attrs);
}

}  // namespace korvo::ser
