/*
 * Turns one item into the tokens of its Deserialize impl. Mistakes in the user's code collect in a
 * Ctxt and come back as an error result, while states the model should have ruled out throw
 * InternalError. The body is generated first and then placed in the impl frame, which declares the
 * `__deserializer` that the body reads from. Bodies name the runtime `_korvo`, so that name has to
 * be in scope around the impl; the frame itself spells out the path from the attributes.
 */
#include "src/de/de.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/de/enums.hpp"
#include "src/de/fields.hpp"
#include "src/de/identifier.hpp"
#include "src/de/struct_parts.hpp"
#include "src/de/structs.hpp"
#include "src/dummy.hpp"
#include "src/internals/mod.hpp"
#include "src/internals/receiver.hpp"
#include "src/pretend.hpp"

namespace korvo::de {

using internals::ast::Container;
using internals::ast::Field;
using internals::ast::Style;
using platform::SourceSpan;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// Appended to `out`, the constant's block.
void impl_frame(TokenList& out, const Container& cont, const Parameters& params, TokenList body) {
  static const TokenTemplate k_ordinary{
      "#[automatically_derived] impl «de_impl_generics» «korvo_path»::Deserialize<«delife»> for "
      "«ident» «ty_generics» «where_clause» { fn deserialize<__D>(__deserializer: __D) -> "
      "«korvo_path»::__private::Result<Self, __D::Error> where __D: "
      "«korvo_path»::Deserializer<«delife»>, { «body» } }"};
  static const TokenTemplate k_remote{
      "#[automatically_derived] impl «de_impl_generics» «ident» «ty_generics» «where_clause» { "
      "«vis» fn deserialize<__D>(__deserializer: __D) -> "
      "«korvo_path»::__private::Result<«remote» «ty_generics», __D::Error> where __D: "
      "«korvo_path»::Deserializer<«delife»>, { «used» «body» } }"};

  const SplitGenerics& split = split_with_de_lifetime(params);
  TokenList korvo_path = platform::to_tokens(cont.attrs.korvo_path());
  // Rust forbids implementing a foreign trait for a foreign type, and a remote type may be one. So
  // this is an inherent impl on the local mirror, whose `deserialize` has the item's visibility
  // and returns the remote type.
  if (const auto* remote = cont.attrs.remote()) {
    k_remote.expand_into(out, {{"de_impl_generics", split.de_impl_generics},
                               {"ident", cont.ident},
                               {"ty_generics", split.ty_generics},
                               {"where_clause", split.where_clause},
                               {"vis", platform::to_tokens(cont.syntax.vis)},
                               {"korvo_path", std::move(korvo_path)},
                               {"remote", platform::to_tokens(*remote)},
                               {"delife", delife(params)},
                               {"used", pretend::pretend_used(cont, params.is_packed)},
                               {"body", std::move(body)}});
    // The body and the path have been moved into the template above, so control must not reach the
    // second expansion.
    return;
  }
  k_ordinary.expand_into(out, {{"de_impl_generics", split.de_impl_generics},
                               {"korvo_path", std::move(korvo_path)},
                               {"delife", delife(params)},
                               {"ident", cont.ident},
                               {"ty_generics", split.ty_generics},
                               {"where_clause", split.where_clause},
                               {"body", std::move(body)}});
}

}  // namespace

platform::Result<TokenList> expand_derive_deserialize(platform::ItemSyntax& item) {
  // This has to come before the model is built from the item. Generated code sits partly in impls
  // of helper types such as `__Seed`, where a `Self` copied from the item would name the helper.
  internals::receiver::replace_receiver(item);
  internals::ctxt::Ctxt cx;
  std::optional<Container> cont = Container::from_ast(cx, item, internals::Derive::Deserialize);
  if (!cont) {
    // Without a model, from_ast should have recorded the reason. If it did not, the generator is
    // at fault and not the user's code, hence the throw.
    platform::Status status = cx.check();
    if (!status.ok()) return std::move(status).error();
    throw platform::InternalError("no model was built, but no error was recorded");
  }
  // Runs before the check, so that an error recorded while the model was built is reported
  // together with those found here. Code is generated only when nothing was recorded.
  precondition(cx, *cont);
  if (platform::Status status = cx.check(); !status.ok()) return std::move(status).error();

  const Parameters params = Parameters::new_(*cont);
  TokenList body = fragment::Stmts(deserialize_body(*cont, params));
  // The impl frame is about 30 tokens at its top level.
  TokenList block = dummy::const_block(cont->attrs.custom_korvo_path(), 32);
  impl_frame(block, *cont, params, std::move(body));
  return dummy::wrap_block(std::move(block));
}

void precondition(const internals::ctxt::Ctxt& cx, const Container& cont) {
  precondition_sized(cx, cont);
  precondition_no_de_lifetime(cx, cont);
}

void precondition_sized(const internals::ctxt::Ctxt& cx, const Container& cont) {
  const auto* data = cont.data.as_struct();
  // An empty field list must be ruled out before back() is called. Looking at the last field is
  // enough, as Rust allows an unsized type nowhere else in a struct.
  if (data == nullptr || data->fields.empty()) return;
  const platform::TypeSyntax& last = internals::ungroup(data->fields.back().ty);
  if (last.as<platform::TypeSliceSyntax>() != nullptr) {
    cx.error_spanned_by(cont.syntax, "cannot deserialize a dynamically sized struct");
  }
}

void precondition_no_de_lifetime(const internals::ctxt::Ctxt& cx, const Container& cont) {
  // With a static borrow the impl needs no `'de` of its own, so the user's can stay.
  if (borrowed_lifetimes(cont).is_static()) return;
  for (const platform::GenericParamSyntax& param : cont.generics.params) {
    const auto* lifetime = param.lifetime();
    if (lifetime != nullptr && lifetime->lifetime.name() == "de") {
      cx.error_spanned_by(lifetime->lifetime,
                          "cannot deserialize when there is a lifetime parameter called 'de");
      return;
    }
  }
}

fragment::Fragment deserialize_body(const Container& cont, const Parameters& params) {
  // The order decides here. Being transparent or having a conversion type settles the body
  // whatever the item's shape, so these are tested before the shape is.
  if (cont.attrs.transparent()) return deserialize_transparent(cont, params);
  if (const auto* from = cont.attrs.type_from()) return deserialize_from(*from);
  if (const auto* try_from = cont.attrs.type_try_from()) return deserialize_try_from(*try_from);
  // An identifier enum is an enum as well, so it has to be caught before the test below sends it
  // to deserialize_enum.
  if (cont.attrs.identifier() != internals::attr::Identifier::No) {
    const auto* data = cont.data.as_enum();
    if (data == nullptr) {
      throw platform::InternalError(
          "internal error: entered unreachable code: checked in korvo_derive_internals");
    }
    return deserialize_custom_identifier(params, data->variants, cont.attrs);
  }
  if (const auto* data = cont.data.as_enum()) {
    return deserialize_enum(params, data->variants, cont.attrs);
  }
  const auto& data = *cont.data.as_struct();
  switch (data.style) {
    case Style::Struct:
      return deserialize_struct(params, data.fields, cont.attrs, StructBodyKind::plain());
    case Style::Tuple:
    case Style::Newtype:
      return deserialize_tuple(params, data.fields, cont.attrs, TupleBodyKind::plain());
    case Style::Unit:
      break;
  }
  return deserialize_unit_struct(params, cont.attrs);
}

// Gives the whole input to one field and fills the others without input. For `struct W<T> { inner:
// T, mark: PhantomData<T> }` with `inner` transparent the body is in essence
// `Result::map(Deserialize::deserialize(__deserializer), |__transparent| W { inner: __transparent,
// mark: PhantomData })`.
fragment::Fragment deserialize_transparent(const Container& cont, const Parameters& params) {
  static const TokenTemplate k_body{
      "«let_default» _korvo::__private::Result::map(«path»(__deserializer), |__transparent| "
      "«construct»)"};
  static const TokenTemplate k_let_default{"let __default: «this_type» «ty_generics» = «value»;"};
  static const TokenTemplate k_deserialize{"_korvo::Deserialize::deserialize"};
  static const TokenTemplate k_phantom{"_korvo::__private::PhantomData"};
  static const TokenTemplate k_default{"_korvo::__private::Default::default()"};
  static const TokenTemplate k_default_member{"__default.«member»"};

  const auto* data = cont.data.as_struct();
  if (data == nullptr) throw platform::InternalError("internal error: entered unreachable code");
  const Field* transparent = nullptr;
  for (const Field& field : data->fields) {
    if (field.attrs.transparent()) transparent = &field;
  }
  if (transparent == nullptr) {
    throw platform::InternalError("internal error: entered unreachable code");
  }

  // Under a container default the other fields have no default of their
  // own; they take theirs from the container's default value.
  const internals::attr::Default& container_default = cont.attrs.default_();
  bool reads_default = false;
  std::vector<struct_parts::MemberValue> values;
  values.reserve(data->fields.size());
  // Adds one value for each field, in field order, because struct_value takes the fields and the
  // values as parallel lists. The transparent field is recognised by its address.
  for (const Field& field : data->fields) {
    if (&field == transparent) {
      values.emplace_back(platform::make_ident("__transparent"));
      continue;
    }
    const internals::attr::Default& field_default = field.attrs.default_();
    // A default on the field itself wins over the container's. With neither, the value is
    // PhantomData, and the generated code compiles only if the field has that type.
    if (field_default.is_default()) {
      values.push_back(k_default.expand({}));
    } else if (const auto* path = field_default.path()) {
      values.push_back(call_path(*path));
    } else if (!container_default.is_none()) {
      reads_default = true;
      values.push_back(k_default_member.expand({{"member", platform::to_token(field.member)}}));
    } else {
      values.push_back(k_phantom.expand({}));
    }
  }

  const TokenList& this_type = params.printed.this_type;
  const TokenList& ty_generics = split_with_de_lifetime(params).ty_generics;
  TokenList let_default;
  // `__default` is declared just when a field reads a member of it; otherwise the container's
  // default would be built for nothing. It is evaluated before the input is read, and its type
  // annotation tells `Default::default()` what to build.
  if (reads_default) {
    const auto* path = container_default.path();
    let_default = struct_parts::default_through_getters(
        params, data->fields,
        k_let_default.expand(
            {{"this_type", this_type},
             {"ty_generics", ty_generics},
             {"value", path != nullptr ? call_path(*path) : k_default.expand({})}}));
  }
  // The call to Deserialize carries the field's span, so that a compile error about a type without
  // the trait points at the field. A user's function keeps its own tokens.
  TokenList path = transparent->attrs.deserialize_with() != nullptr
                       ? platform::to_tokens(*transparent->attrs.deserialize_with())
                       : k_deserialize.expand({}, platform::span_of(transparent->syntax));
  // A remote type with getters has private fields: build the local mirror
  // and convert it, as the struct bodies do.
  TokenList construct = struct_parts::into_this_type(
      params, struct_parts::struct_value(struct_parts::construct_path(params), data->fields,
                                         std::move(values), true));
  return fragment::Fragment::Block(k_body.expand({{"let_default", std::move(let_default)},
                                                  {"path", std::move(path)},
                                                  {"construct", std::move(construct)}}));
}

fragment::Fragment deserialize_from(const platform::TypeSyntax& from_type) {
  // The target of `From::from` is inferred from the return type of the enclosing function, so the
  // item's type is not named. Its fields play no part: the input must have the form of
  // `from_type`.
  static const TokenTemplate k_body{
      "_korvo::__private::Result::map(<«from_type» as "
      "_korvo::Deserialize>::deserialize(__deserializer), _korvo::__private::From::from)"};
  return fragment::Fragment::Block(k_body.expand({{"from_type", platform::to_tokens(from_type)}}));
}

fragment::Fragment deserialize_try_from(const platform::TypeSyntax& try_from_type) {
  // A failed conversion has to end as the deserializer's error type, so it goes through
  // `Error::custom`. With `map` in place of `and_then`, one Result would be nested in another.
  static const TokenTemplate k_body{
      "_korvo::__private::Result::and_then(<«try_from_type» as "
      "_korvo::Deserialize>::deserialize(__deserializer), |v| "
      "_korvo::__private::TryFrom::try_from(v).map_err(_korvo::de::Error::custom))"};
  return fragment::Fragment::Block(
      k_body.expand({{"try_from_type", platform::to_tokens(try_from_type)}}));
}

}  // namespace korvo::de
