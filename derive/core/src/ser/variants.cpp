/*
 * Builds the generated bodies for tuple and struct enum variants, choosing head, length arguments
 * and `end` call by how the variant is tagged. As for plain structs, each body opens
 * `__korvo_state`, lets the field visitor append statements and closes the state. Fields are read
 * through pattern bindings rather than through `self`, so the visitors are called with `true` and
 * the names used here must match those the match arm binds. A struct variant with a flattened
 * field is passed on to a map form, which for external tagging is wrapped in a helper type.
 */
#include "src/ser/variants.hpp"

#include <utility>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/fragment.hpp"

namespace korvo::ser {

using fragment::Fragment;
using internals::ast::Field;
using internals::name::Name;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

platform::TokenNode name_literal(const Name& name) {
  return name.to_token();
}

// Starting term of the length sum. A function-local static is built on first use and shared by the
// callers.
const TokenList& zero() {
  static const TokenList k_zero{platform::make_int_literal(0)};
  return k_zero;
}

// Tuple fields are bound by position: index 1 is read as `__field1`. The match arm has to bind the
// same names.
platform::TokenList tuple_len_arg(const Field&, uint32_t i) {
  return platform::to_tokens(platform::format_ident("__field{}", i));
}

// Named fields are bound under their own member name, so the position is not needed.
platform::TokenList struct_len_arg(const Field& field, uint32_t) {
  return platform::to_tokens(field.member);
}

const TokenList& trailing_comma() {
  static const TokenList k_comma = fragment::frozen(",");
  return k_comma;
}

}  // namespace

// The suffix fixes the type: index 3 becomes `3u32`.
platform::TokenNode variant_index_literal(uint32_t index) {
  return platform::make_int_literal(index, "u32");
}

Fragment serialize_tuple_variant(const TupleVariantKind& context, const Parameters& params,
                                 const Fields& fields) {
  static const TokenTemplate k_external_head{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_tuple_variant«args»?;"};
  static const TokenTemplate k_external_args{"__serializer, «type_name», «index», «variant_name»,"};
  static const TokenList k_external_end =
      fragment::frozen("_korvo::ser::SerializeTupleVariant::end(__korvo_state)");
  static const TokenTemplate k_untagged_head{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_tuple«args»?;"};
  static const TokenTemplate k_untagged_args{"__serializer,"};
  static const TokenList k_untagged_end =
      fragment::frozen("_korvo::ser::SerializeTuple::end(__korvo_state)");

  // One list for the whole body: the statements go straight into it.
  const bool external = context.kind == TupleVariantKind::Kind::ExternallyTagged;
  // The closing trait has to match the head chosen below, since it consumes the state that head
  // creates.
  const TokenList& end = external ? k_external_end : k_untagged_end;
  TokenList body;
  body.reserve(16 + k_field_stmt_size * fields.size() + end.size());
  // Built once for both branches; only one of them runs, so moving it there is sound.
  platform::TemplateArg let_mut = mut_if(any_serialized(fields));
  if (external) {
    // `variant_name` is dereferenced, so it must be set. The ExternallyTagged factory takes a
    // reference and ensures that, while a default context leaves it null.
    k_external_head.expand_into(
        body, {{"let_mut", std::move(let_mut)},
               {"args", len_args(k_external_args,
                                 {{"type_name", params.type_name_literal},
                                  {"index", variant_index_literal(context.variant_index)},
                                  {"variant_name", name_literal(*context.variant_name)}},
                                 zero(), fields, tuple_len_arg, {})}});
    serialize_tuple_struct_visitor(body, fields, params, true, TupleTrait::SerializeTupleVariant);
  } else {
    // Nothing identifies the variant here: it is written as a plain tuple with no type name, index
    // or variant name.
    k_untagged_head.expand_into(
        body, {{"let_mut", std::move(let_mut)},
               {"args", len_args(k_untagged_args, {}, zero(), fields, tuple_len_arg, {})}});
    serialize_tuple_struct_visitor(body, fields, params, true, TupleTrait::SerializeTuple);
  }
  body.append(end);
  return Fragment::Block(std::move(body));
}

Fragment serialize_struct_variant(const StructVariantKind& context, const Parameters& params,
                                  const Fields& fields, platform::TokenNode name) {
  static const TokenTemplate k_external_head{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_struct_variant«args»?;"};
  static const TokenTemplate k_external_args{"__serializer, «name», «index», «variant_name»,"};
  static const TokenList k_external_end =
      fragment::frozen("_korvo::ser::SerializeStructVariant::end(__korvo_state)");
  // Always `mut`: the tag entry borrows the state mutably.
  static const TokenTemplate k_internal_head{
      "let mut __korvo_state = _korvo::Serializer::serialize_struct«args»?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, «tag», "
      "«variant_name»,)?;"};
  // Counts the tag entry on top of the fields, so two fields that are always written announce a
  // length of 3. It also brings the trailing comma that the other kinds get from trailing_comma().
  static const TokenList k_plus_one = fragment::frozen("+ 1,");
  static const TokenTemplate k_untagged_head{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_struct«args»?;"};
  static const TokenTemplate k_name_args{"__serializer, «name»,"};
  static const TokenList k_end =
      fragment::frozen("_korvo::ser::SerializeStruct::end(__korvo_state)");

  // Must come before any head is emitted, because the struct calls below announce a length and a
  // flattened field has none to give. A skipped flattened field also selects the map form.
  for (const Field& field : fields) {
    if (field.attrs.flatten()) {
      return serialize_struct_variant_with_flatten(context, params, fields, std::move(name));
    }
  }
  // One list for the whole body: the statements go straight into it.
  TokenList body;
  // Only a size hint, shared by the three kinds; the list can still grow past it.
  body.reserve(32 + k_field_stmt_size * fields.size() + k_external_end.size());
  switch (context.kind) {
    // Returns on its own because it needs a different trait for both visitor and `end`. The other
    // two kinds break out and share the SerializeStruct ending after the switch.
    case StructVariantKind::Kind::ExternallyTagged:
      k_external_head.expand_into(
          body, {{"let_mut", mut_if(any_serialized(fields))},
                 {"args", len_args(k_external_args,
                                   {{"name", std::move(name)},
                                    {"index", variant_index_literal(context.variant_index)},
                                    {"variant_name", name_literal(*context.variant_name)}},
                                   zero(), fields, struct_len_arg, trailing_comma())}});
      serialize_struct_visitor(body, fields, params, true, StructTrait::SerializeStructVariant);
      body.append(k_external_end);
      return Fragment::Block(std::move(body));
    case StructVariantKind::Kind::InternallyTagged:
      // The head already writes the tag, with the variant's name as its value, so the tag precedes
      // every field.
      k_internal_head.expand_into(
          body, {{"args", len_args(k_name_args, {{"name", std::move(name)}}, zero(), fields,
                                   struct_len_arg, k_plus_one)},
                 {"tag", platform::make_string_literal(context.tag)},
                 {"variant_name", name_literal(*context.variant_name)}});
      break;
    case StructVariantKind::Kind::Untagged:
      // `name` is still announced, as serialize_struct takes one, but nothing in the output
      // entries tells which variant it was.
      k_untagged_head.expand_into(
          body, {{"let_mut", mut_if(any_serialized(fields))},
                 {"args", len_args(k_name_args, {{"name", std::move(name)}}, zero(), fields,
                                   struct_len_arg, trailing_comma())}});
      break;
  }
  serialize_struct_visitor(body, fields, params, true, StructTrait::SerializeStruct);
  body.append(k_end);
  return Fragment::Block(std::move(body));
}

// The map counterpart of serialize_struct_variant. Untagged and internally tagged variants write
// the map directly; an externally tagged one must hand a single value to
// serialize_newtype_variant, so the map is produced by a helper type's own body.
Fragment serialize_struct_variant_with_flatten(const StructVariantKind& context,
                                               const Parameters& params, const Fields& fields,
                                               platform::TokenNode name) {
  static const TokenTemplate k_untagged{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
      "_korvo::__private::None)?; «stmts» _korvo::ser::SerializeMap::end(__korvo_state)"};
  static const TokenTemplate k_internal{
      "let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
      "_korvo::__private::None)?; _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "
      "«tag», «variant_name»,)?; «stmts» _korvo::ser::SerializeMap::end(__korvo_state)"};
  // The comma inside the repetition keeps one field a tuple: a lone member `a` gives `let (a,) =
  // self.data`, where `(a)` would bind the whole tuple.
  static const TokenTemplate k_flatten_body{
      "let («( «member», )*») = self.data; let «let_mut» __korvo_state = "
      "_korvo::Serializer::serialize_map(__serializer, _korvo::__private::None)?; «stmts» "
      "_korvo::ser::SerializeMap::end(__korvo_state)"};
  static const TokenTemplate k_external{
      "«declarations» _korvo::Serializer::serialize_newtype_variant(__serializer, «name», «index», "
      "«variant_name», «instance»)"};

  // The field statements are the same for the three kinds, so they are generated once and moved
  // into whichever template is used.
  TokenList stmts;
  serialize_struct_visitor(stmts, fields, params, true, StructTrait::SerializeMap);
  platform::TemplateArg let_mut = mut_if(any_serialized(fields));
  switch (context.kind) {
    case StructVariantKind::Kind::Untagged:
      return Fragment::Block(
          k_untagged.expand({{"let_mut", std::move(let_mut)}, {"stmts", std::move(stmts)}}));
    case StructVariantKind::Kind::InternallyTagged:
      // `let_mut` is not passed, as this template always declares the state `mut` for its tag
      // entry.
      return Fragment::Block(
          k_internal.expand({{"tag", platform::make_string_literal(context.tag)},
                             {"variant_name", name_literal(*context.variant_name)},
                             {"stmts", std::move(stmts)}}));
    case StructVariantKind::Kind::ExternallyTagged:
      break;
  }
  // Names and field_types(fields) follow the same field order; the tuple is unpacked by position,
  // so a different order would bind values to the wrong names.
  std::vector<TokenList> members;
  for (const Field& field : fields) members.push_back(platform::to_tokens(field.member));
  // Rebinds the members to their usual names inside the helper, so the statements generated above
  // work there unchanged.
  TokenList body = k_flatten_body.expand(
      {{"member", members}, {"let_mut", std::move(let_mut)}, {"stmts", std::move(stmts)}});
  const WrapperSpec spec{"__EnumFlatten", "data", "__serializer", false, true};
  // `members` is used a second time here, which is why the expansion above did not move it.
  Wrapper wrapper = wrapper_template(params, spec, field_types(fields), members, std::move(body));
  // The declarations come first so that the instance expression in the final call can refer to the
  // helper type.
  return Fragment::Block(k_external.expand({{"declarations", std::move(wrapper.declarations)},
                                            {"name", std::move(name)},
                                            {"index", variant_index_literal(context.variant_index)},
                                            {"variant_name", name_literal(*context.variant_name)},
                                            {"instance", std::move(wrapper.instance)}}));
}

}  // namespace korvo::ser
