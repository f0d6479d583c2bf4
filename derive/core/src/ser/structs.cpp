/*
 * Builds the generated `serialize` bodies for containers that are not enums, as token lists
 * wrapped in a Fragment. The simple shapes become one call on `__serializer`. The others share a
 * form in three steps: a head binds `__korvo_state`, the field visitor appends its statements, and
 * an `end` call without a semicolon becomes the block's value. serialize_struct chooses between
 * the struct and map forms, and a skipped newtype field falls back to the empty tuple struct.
 * Head, visitor and `end` must name matching serializer traits, because all three work on the same
 * state value.
 */
#include "src/ser/structs.hpp"

#include <cstdint>
#include <string>

#include "platform/internal_error.hpp"
#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/fragment.hpp"
#include "src/internals/respan.hpp"

namespace korvo::ser {

using fragment::Fragment;
using internals::ast::Field;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// For the functions that receive attributes but no Parameters; the others that announce a name
// take `params.type_name_literal`.
platform::TokenNode type_name_tokens(const internals::attr::Container& attrs) {
  return attrs.name().serialize_name().to_token();
}

}  // namespace

// Hands the serializer straight to one field, so neither the container's name nor a wrapper call
// appears in the generated code.
Fragment serialize_transparent(const internals::ast::Container& cont, const Parameters& params) {
  static const TokenTemplate k_body{"«path»(«value», __serializer)"};
  static const TokenTemplate k_serialize{"_korvo::Serialize::serialize"};
  static const TokenTemplate k_borrow{"&«self».«member»"};
  static const TokenTemplate k_borrow_packed{"&{«self».«member»}"};

  // Null when the container is not a struct. Both throws here mean a broken precondition, not a
  // mistake to report to the user as a syntax error.
  const auto* data = cont.data.as_struct();
  if (data == nullptr) throw platform::InternalError("internal error: entered unreachable code");
  const Field* field = nullptr;
  // The first field marked transparent wins; later ones are not looked at.
  for (const Field& f : data->fields) {
    if (f.attrs.transparent()) {
      field = &f;
      break;
    }
  }
  if (field == nullptr) throw platform::InternalError("internal error: entered unreachable code");

  // A `serialize_with` path replaces the trait call and receives the same two arguments, value
  // then serializer. The default path carries the field's span, so a missing `Serialize` impl is
  // reported at the field.
  const auto* with = field->attrs.serialize_with();
  TokenList path =
      with != nullptr ? platform::to_tokens(*with) : k_serialize.expand({}, span_of(field->syntax));
  // The field is read directly, except where that would not compile: a
  // reference into a packed struct may be unaligned, and a remote field with
  // a getter is private to its crate.
  TokenList value;
  if (field->attrs.getter() != nullptr) {
    value = get_member(params, *field, field->member);
  } else {
    // For a member `x` on `self` this gives `&self.x`, or `&{self.x}` when packed. The braces copy
    // the value into an aligned temporary, which requires the field's type to be `Copy`.
    const TokenTemplate& borrow = params.is_packed ? k_borrow_packed : k_borrow;
    value =
        borrow.expand({{"self", params.self_ident}, {"member", platform::to_token(field->member)}});
  }
  return Fragment::Block(k_body.expand({{"path", std::move(path)}, {"value", std::move(value)}}));
}

// `Into::into` consumes its argument while the body has only a borrowed value, hence the clone.
// The derived type therefore needs `Clone` and `Into` of the target, and the target needs
// `Serialize`.
Fragment serialize_into(const Parameters& params, const platform::TypeSyntax& into) {
  static const TokenTemplate k_body{
      "_korvo::Serialize::serialize(&_korvo::__private::Into::<«into»>::into("
      "_korvo::__private::Clone::clone(«self»)), __serializer)"};
  return Fragment::Block(
      k_body.expand({{"into", platform::to_tokens(into)}, {"self", params.self_ident}}));
}

Fragment serialize_unit_struct(const internals::attr::Container& attrs) {
  static const TokenTemplate k_body{
      "_korvo::Serializer::serialize_unit_struct(__serializer, «type_name»)"};
  return Fragment::Expr(k_body.expand({{"type_name", type_name_tokens(attrs)}}));
}

Fragment serialize_newtype_struct(const Parameters& params, const Field& field) {
  static const TokenTemplate k_body{
      "_korvo::Serializer::serialize_newtype_struct(__serializer, «type_name», «expr»)"};

  // A skipped only field must not be written: announce an empty tuple
  // struct, which the newtype visitor's sequence form reads back.
  if (field.attrs.skip_serializing()) return serialize_tuple_struct(params, {});

  // The only field of a newtype struct is always member 0, so the position is fixed here rather
  // than read from the field.
  TokenList expr = get_member(params, field, platform::MemberSyntax{0u, {}});
  // Wraps the expression already built by get_member, so the custom function sees the same value
  // the plain call would.
  if (const auto* with = field.attrs.serialize_with()) {
    expr = wrap_serialize_field_with(params, field.ty, *with, std::move(expr));
  }
  TokenList call =
      k_body.expand({{"type_name", params.type_name_literal}, {"expr", std::move(expr)}});
  // Moves the call path to the field's location, so that a trait error in the generated call
  // points at the field instead of the derive.
  internals::respan::respan_call_path(call, span_of(field.syntax));
  return Fragment::Expr(std::move(call));
}

Fragment serialize_tuple_struct(const Parameters& params, const Fields& fields) {
  static const TokenTemplate k_head{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_tuple_struct«args»?;"};
  static const TokenTemplate k_args{"__serializer, «type_name»,"};
  static const TokenList k_end =
      fragment::frozen("_korvo::ser::SerializeTupleStruct::end(__korvo_state)");
  static const TokenList k_zero{platform::make_int_literal(0)};

  // One list for the whole body: the statements go straight into it.
  TokenList body;
  body.reserve(16 + k_field_stmt_size * fields.size() + k_end.size());
  // `mut` appears only if some field is written. Without it the field statements could not borrow
  // the state mutably; with it on an untouched state, rustc would warn about an unused `mut`.
  k_head.expand_into(
      body, {{"let_mut", mut_if(any_serialized(fields))},
             {"args", len_args(k_args, {{"type_name", params.type_name_literal}}, k_zero, fields,
                               [&](const Field& field, uint32_t i) {
                                 // Tuple fields have no names, so the length expression reaches
                                 // each one by its position.
                                 return get_member(params, field, platform::MemberSyntax{i, {}});
                               },
                               {})}});
  serialize_tuple_struct_visitor(body, fields, params, false, TupleTrait::SerializeTupleStruct);
  body.append(k_end);
  return Fragment::Block(std::move(body));
}

Fragment serialize_struct(const Parameters& params, const Fields& fields,
                          const internals::attr::Container& attrs) {
  // Field positions are passed around as uint32_t, so a larger count would wrap. Exactly
  // UINT32_MAX fields still pass.
  constexpr uint64_t k_max = UINT32_MAX;
  if (fields.size() > k_max) {
    throw platform::InternalError("too many fields in " + attrs.name().serialize_name().value +
                                  ": " + std::to_string(fields.size()) +
                                  ", maximum supported count is " + std::to_string(k_max));
  }
  // One flattened field that is written turns the whole body into a map, because its entries are
  // not known when the code is generated. With fields `a` and a flattened `b` the map form is
  // used; if `b` is also skipped, the struct form stays.
  for (const Field& field : fields) {
    if (field.attrs.flatten() && !field.attrs.skip_serializing()) {
      return serialize_struct_as_map(params, fields, attrs);
    }
  }
  return serialize_struct_as_struct(params, fields, attrs);
}

// `kind` selects the trait whose method writes the entry, so the same tag works for both struct
// and map state. Callers test the result for emptiness to learn whether a tag exists, and must
// then declare the state `mut`, as the statement borrows it mutably.
TokenList serialize_struct_tag_field(const internals::attr::Container& attrs, StructTrait kind) {
  static const TokenTemplate k_tag{"«func»(&mut __korvo_state, «tag», «type_name»)?;"};
  if (!attrs.tag().is_internal()) return {};
  return k_tag.expand({{"func", serialize_field(kind, platform::SourceSpan::call_site())},
                       {"tag", platform::make_string_literal(attrs.tag().tag())},
                       {"type_name", type_name_tokens(attrs)}});
}

Fragment serialize_struct_as_struct(const Parameters& params, const Fields& fields,
                                    const internals::attr::Container& attrs) {
  static const TokenTemplate k_head{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_struct«args»?; «tag_stmt»"};
  static const TokenTemplate k_args{"__serializer, «type_name»,"};
  static const TokenList k_end =
      fragment::frozen("_korvo::ser::SerializeStruct::end(__korvo_state)");
  static const TokenTemplate k_init{"«tag_exists» as usize"};
  // The tag counts as one entry of the announced length: `true as usize` starts the sum at 1,
  // `false as usize` at 0.
  static const TokenList k_init_true =
      k_init.expand({{"tag_exists", platform::make_ident("true")}});
  static const TokenList k_init_false =
      k_init.expand({{"tag_exists", platform::make_ident("false")}});

  TokenList tag_stmt = serialize_struct_tag_field(attrs, StructTrait::SerializeStruct);
  // Has to be read before `tag_stmt` is moved into the head below.
  const bool has_tag = !tag_stmt.empty();
  // One list for the whole body: the statements go straight into it.
  TokenList body;
  body.reserve(16 + tag_stmt.size() + k_field_stmt_size * fields.size() + k_end.size());
  // The tag statement alone is enough to need `mut`, even when every field is skipped.
  k_head.expand_into(body, {{"let_mut", mut_if(any_serialized(fields) || has_tag)},
                            {"args", len_args(k_args, {{"type_name", params.type_name_literal}},
                                              has_tag ? k_init_true : k_init_false, fields,
                                              [&](const Field& field, uint32_t) {
                                                return get_member(params, field, field.member);
                                              },
                                              {})},
                            {"tag_stmt", std::move(tag_stmt)}});
  serialize_struct_visitor(body, fields, params, false, StructTrait::SerializeStruct);
  body.append(k_end);
  return Fragment::Block(std::move(body));
}

// Announces `None` as the length, since the number of entries a flattened field adds is known only
// at run time.
Fragment serialize_struct_as_map(const Parameters& params, const Fields& fields,
                                 const internals::attr::Container& attrs) {
  static const TokenTemplate k_head{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
      "_korvo::__private::None)?; «tag_stmt»"};
  static const TokenList k_end = fragment::frozen("_korvo::ser::SerializeMap::end(__korvo_state)");

  TokenList tag_stmt = serialize_struct_tag_field(attrs, StructTrait::SerializeMap);
  // Computed ahead of the expansion, which moves `tag_stmt` away.
  const bool is_mut = any_serialized(fields) || !tag_stmt.empty();
  TokenList body;
  body.reserve(24 + tag_stmt.size() + k_field_stmt_size * fields.size() + k_end.size());
  k_head.expand_into(body, {{"let_mut", mut_if(is_mut)}, {"tag_stmt", std::move(tag_stmt)}});
  // The same visitor as in the struct form; the SerializeMap trait makes it emit statements for a
  // map state.
  serialize_struct_visitor(body, fields, params, false, StructTrait::SerializeMap);
  body.append(k_end);
  return Fragment::Block(std::move(body));
}

}  // namespace korvo::ser
