// Braced bodies: braced structs and struct variants, read from a sequence or
// a map.
#include <string>
#include <utility>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/template.hpp"
#include "src/de/fields.hpp"
#include "src/de/identifier.hpp"
#include "src/de/struct_parts.hpp"
#include "src/de/structs.hpp"
#include "src/de/visitor.hpp"

namespace korvo::de {

using internals::ast::Field;
using platform::TokenList;
using platform::TokenTemplate;
using Kind = StructBodyKind::Kind;

namespace {

// Any kind but Plain dereferences variant, so it must be set for those. A type E with variant V
// gives "struct variant E::V".
std::string default_struct_expecting(const Parameters& params, const StructBodyKind& kind) {
  if (kind.kind == Kind::Plain) return "struct " + params.type_name();
  return "struct variant " + params.type_name() + "::" + kind.variant->text;
}

// Every field read by name: neither skipped nor flattened.
std::vector<FieldWithAliases> identified_fields(std::span<const Field> fields) {
  std::vector<FieldWithAliases> out;
  out.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& attrs = fields[i].attrs;
    if (attrs.skip_deserializing() || attrs.flatten()) continue;
    out.push_back(FieldWithAliases{field_i(i), &attrs.aliases()});
  }
  return out;
}

// The tag key that a plain struct with `tag` writes beside its fields, which
// `deny_unknown_fields` must let through; null when nothing is to be let
// through, or when a field already reads that key.
const std::string* own_tag_key(const StructBodyKind& kind, const internals::attr::Container& attrs,
                               const std::vector<FieldWithAliases>& identified) {
  if (kind.kind != Kind::Plain || !attrs.tag().is_internal() || !attrs.deny_unknown_fields()) {
    return nullptr;
  }
  const std::string& tag = attrs.tag().tag();
  for (const FieldWithAliases& field : identified) {
    for (const internals::name::Name& name : *field.aliases) {
      if (name.value == tag) return nullptr;
    }
  }
  return &tag;
}

// Lets a variant access drive the visitor as a map.
TokenList visitor_seed(const Parameters& params) {
  static const TokenTemplate k_seed{
      "#[automatically_derived] impl «de_impl_generics» _korvo::de::DeserializeSeed<«delife»> "
      "for __Visitor «de_ty_generics» «where_clause» { type Value = «this_type» «ty_generics»; "
      "fn deserialize<__D>(self, __deserializer: __D) -> "
      "_korvo::__private::Result<Self::Value, __D::Error> where __D: "
      "_korvo::Deserializer<«delife»>, { _korvo::Deserializer::deserialize_map(__deserializer, "
      "self) } }"};
  const SplitGenerics& split = split_with_de_lifetime(params);
  return k_seed.expand({{"de_impl_generics", split.de_impl_generics},
                        {"delife", delife(params)},
                        {"de_ty_generics", split.de_ty_generics},
                        {"where_clause", split.where_clause},
                        {"this_type", params.printed.this_type},
                        {"ty_generics", split.ty_generics}});
}

// Chooses the call that starts reading. A template that names FIELDS is picked only without
// flattening, since deserialize_struct does not emit that constant otherwise.
TokenList struct_dispatch(const StructBodyKind& kind, bool flatten,
                          const internals::attr::Container& attrs, TokenList visitor) {
  static const TokenTemplate k_struct{
      "_korvo::Deserializer::deserialize_struct(__deserializer, «type_name», FIELDS, "
      "«visitor»)"};
  static const TokenTemplate k_map{
      "_korvo::Deserializer::deserialize_map(__deserializer, «visitor»)"};
  static const TokenTemplate k_variant{
      "_korvo::de::VariantAccess::struct_variant(__variant, FIELDS, «visitor»)"};
  static const TokenTemplate k_variant_seed{
      "_korvo::de::VariantAccess::newtype_variant_seed(__variant, «visitor»)"};
  static const TokenTemplate k_any{
      "_korvo::Deserializer::deserialize_any(«deserializer», «visitor»)"};

  switch (kind.kind) {
    case Kind::Plain:
      // The set of keys is open when a field is flattened, so the input is asked for a map and not
      // for a struct with a fixed list of names.
      if (flatten) return k_map.expand({{"visitor", std::move(visitor)}});
      return k_struct.expand(
          {{"type_name", struct_parts::type_name_literal(attrs)}, {"visitor", std::move(visitor)}});
    case Kind::ExternallyTaggedVariant:
      // Both templates have the same single hole. The seed form also needs the DeserializeSeed
      // impl, which the caller emits under the same two conditions.
      return (flatten ? k_variant_seed : k_variant).expand({{"visitor", std::move(visitor)}});
    case Kind::InternallyTaggedVariant:
    case Kind::UntaggedVariant:
      // These kinds read from the deserializer expression the caller supplies instead of
      // __deserializer or __variant, and let it choose which visit method to call.
      return k_any.expand({{"deserializer", kind.deserializer}, {"visitor", std::move(visitor)}});
  }
  // Reached only if kind holds a value outside the enumerators above; failing here stops
  // generation instead of emitting an empty dispatch.
  throw platform::InternalError("unknown struct body kind");
}

}  // namespace

fragment::Fragment deserialize_struct(const Parameters& params, std::span<const Field> fields,
                                      const internals::attr::Container& attrs,
                                      StructBodyKind kind) {
  static const TokenTemplate k_body{
      "«field_identifier» «skeleton» «seed» «fields_const» «dispatch»"};

  const bool is_plain = kind.kind == Kind::Plain;
  TokenList type_path = struct_parts::type_path(params, is_plain ? nullptr : kind.variant);
  const std::string expecting =
      struct_parts::expecting_or(attrs, default_struct_expecting(params, kind));
  const std::vector<FieldWithAliases> identified = identified_fields(fields);
  const bool flatten = has_flatten(fields);
  // With flatten the tag key is buffered like any other unknown key.
  const std::string* own_tag = own_tag_key(kind, attrs, identified);
  TokenList field_identifier =
      deserialize_field_identifier(identified, attrs, flatten, flatten ? nullptr : own_tag);

  std::vector<TokenList> methods;
  methods.reserve(3);
  methods.push_back(expecting_method(expecting));
  if (kind.kind != Kind::UntaggedVariant && !flatten) {
    methods.push_back(deserialize_seq_method(type_path, params, fields, true, attrs, expecting,
                                             !identified.empty()));
  }
  methods.push_back(deserialize_map_method(type_path, params, fields, attrs, flatten, own_tag));

  TokenList seed;
  if (kind.kind == Kind::ExternallyTaggedVariant && flatten) seed = visitor_seed(params);
  TokenList names = flatten ? TokenList{} : names_const(identified, false);
  TokenList dispatch = struct_dispatch(kind, flatten, attrs, visitor_value(params, "__Visitor"));
  return fragment::Fragment::Block(
      k_body.expand({{"field_identifier", std::move(field_identifier)},
                     {"skeleton", visitor_skeleton(params, "__Visitor", std::move(methods))},
                     {"seed", std::move(seed)},
                     {"fields_const", std::move(names)},
                     {"dispatch", std::move(dispatch)}}));
}

}  // namespace korvo::de
