#include "src/ser/variants.hpp"

#include <utility>

#include "platform/printer.hpp"
#include "platform/template.hpp"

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

const TokenList& zero() {
  static const TokenList k_zero{platform::make_int_literal(0)};
  return k_zero;
}

TokenList tuple_len(const Fields& fields) {
  return serialize_len(zero(), fields, [](const Field&, uint32_t i) {
    return platform::to_tokens(platform::format_ident("__field{}", i));
  });
}

TokenList struct_len(const Fields& fields) {
  return serialize_len(zero(), fields, [](const Field& field, uint32_t) {
    return platform::to_tokens(field.member);
  });
}

}  // namespace

platform::TokenNode variant_index_literal(uint32_t index) {
  return platform::make_int_literal(index, "u32");
}

Fragment serialize_tuple_variant(const TupleVariantKind& context, const Parameters& params,
                                 const Fields& fields) {
  static const TokenTemplate k_external{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_tuple_variant(__serializer, "
      "«type_name», «index», «variant_name», «len»)?; «stmts» "
      "_korvo::ser::SerializeTupleVariant::end(__korvo_state)"};
  static const TokenTemplate k_untagged{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_tuple(__serializer, «len»)?; "
      "«stmts» _korvo::ser::SerializeTuple::end(__korvo_state)"};

  platform::TemplateArg let_mut = mut_if(any_serialized(fields));
  if (context.kind == TupleVariantKind::Kind::ExternallyTagged) {
    TokenList stmts =
        serialize_tuple_struct_visitor(fields, params, true, TupleTrait::SerializeTupleVariant);
    return Fragment::Block(
        k_external.expand({{"let_mut", std::move(let_mut)},
                           {"type_name", name_literal(*context.type_name)},
                           {"index", variant_index_literal(context.variant_index)},
                           {"variant_name", name_literal(*context.variant_name)},
                           {"len", tuple_len(fields)},
                           {"stmts", std::move(stmts)}}));
  }
  TokenList stmts =
      serialize_tuple_struct_visitor(fields, params, true, TupleTrait::SerializeTuple);
  return Fragment::Block(k_untagged.expand(
      {{"let_mut", std::move(let_mut)}, {"len", tuple_len(fields)}, {"stmts", std::move(stmts)}}));
}

Fragment serialize_struct_variant(const StructVariantKind& context, const Parameters& params,
                                  const Fields& fields, const Name& name) {
  static const TokenTemplate k_external{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_struct_variant(__serializer, "
      "«name», «index», «variant_name», «len»,)?; «stmts» "
      "_korvo::ser::SerializeStructVariant::end(__korvo_state)"};
  // Always `mut`: the tag entry borrows the state mutably.
  static const TokenTemplate k_internal{
      "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, «name», «len» + "
      "1,)?; _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, «tag», "
      "«variant_name»,)?; «stmts» _korvo::ser::SerializeStruct::end(__korvo_state)"};
  static const TokenTemplate k_untagged{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_struct(__serializer, «name», "
      "«len»,)?; «stmts» _korvo::ser::SerializeStruct::end(__korvo_state)"};

  for (const Field& field : fields) {
    if (field.attrs.flatten()) {
      return serialize_struct_variant_with_flatten(context, params, fields, name);
    }
  }
  switch (context.kind) {
    case StructVariantKind::Kind::ExternallyTagged: {
      TokenList stmts =
          serialize_struct_visitor(fields, params, true, StructTrait::SerializeStructVariant);
      return Fragment::Block(
          k_external.expand({{"let_mut", mut_if(any_serialized(fields))},
                             {"name", name_literal(name)},
                             {"index", variant_index_literal(context.variant_index)},
                             {"variant_name", name_literal(*context.variant_name)},
                             {"len", struct_len(fields)},
                             {"stmts", std::move(stmts)}}));
    }
    case StructVariantKind::Kind::InternallyTagged: {
      TokenList stmts =
          serialize_struct_visitor(fields, params, true, StructTrait::SerializeStruct);
      return Fragment::Block(
          k_internal.expand({{"name", name_literal(name)},
                             {"len", struct_len(fields)},
                             {"tag", platform::make_string_literal(context.tag)},
                             {"variant_name", name_literal(*context.variant_name)},
                             {"stmts", std::move(stmts)}}));
    }
    case StructVariantKind::Kind::Untagged:
      break;
  }
  TokenList stmts = serialize_struct_visitor(fields, params, true, StructTrait::SerializeStruct);
  return Fragment::Block(k_untagged.expand({{"let_mut", mut_if(any_serialized(fields))},
                                            {"name", name_literal(name)},
                                            {"len", struct_len(fields)},
                                            {"stmts", std::move(stmts)}}));
}

Fragment serialize_struct_variant_with_flatten(const StructVariantKind& context,
                                               const Parameters& params, const Fields& fields,
                                               const Name& name) {
  static const TokenTemplate k_untagged{
      "let «let_mut» __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
      "_korvo::__private::None)?; «stmts» _korvo::ser::SerializeMap::end(__korvo_state)"};
  static const TokenTemplate k_internal{
      "let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, "
      "_korvo::__private::None)?; _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "
      "«tag», «variant_name»,)?; «stmts» _korvo::ser::SerializeMap::end(__korvo_state)"};
  static const TokenTemplate k_flatten_body{
      "let («( «member», )*») = self.data; let «let_mut» __korvo_state = "
      "_korvo::Serializer::serialize_map(__serializer, _korvo::__private::None)?; «stmts» "
      "_korvo::ser::SerializeMap::end(__korvo_state)"};
  static const TokenTemplate k_external{
      "«declarations» _korvo::Serializer::serialize_newtype_variant(__serializer, «name», «index», "
      "«variant_name», «instance»)"};

  TokenList stmts = serialize_struct_visitor(fields, params, true, StructTrait::SerializeMap);
  platform::TemplateArg let_mut = mut_if(any_serialized(fields));
  switch (context.kind) {
    case StructVariantKind::Kind::Untagged:
      return Fragment::Block(
          k_untagged.expand({{"let_mut", std::move(let_mut)}, {"stmts", std::move(stmts)}}));
    case StructVariantKind::Kind::InternallyTagged:
      return Fragment::Block(
          k_internal.expand({{"tag", platform::make_string_literal(context.tag)},
                             {"variant_name", name_literal(*context.variant_name)},
                             {"stmts", std::move(stmts)}}));
    case StructVariantKind::Kind::ExternallyTagged:
      break;
  }
  std::vector<TokenList> members;
  for (const Field& field : fields) members.push_back(platform::to_tokens(field.member));
  TokenList body = k_flatten_body.expand(
      {{"member", members}, {"let_mut", std::move(let_mut)}, {"stmts", std::move(stmts)}});
  const WrapperSpec spec{"__EnumFlatten", "data", "__serializer", false, true};
  Wrapper wrapper = wrapper_template(params, spec, field_types(fields), members, std::move(body));
  return Fragment::Block(k_external.expand({{"declarations", std::move(wrapper.declarations)},
                                            {"name", name_literal(name)},
                                            {"index", variant_index_literal(context.variant_index)},
                                            {"variant_name", name_literal(*context.variant_name)},
                                            {"instance", std::move(wrapper.instance)}}));
}

}  // namespace korvo::ser
