// Bodies with unnamed fields: tuple and newtype structs, and tuple variants.
#include <string>
#include <utility>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/template.hpp"
#include "src/de/fields.hpp"
#include "src/de/struct_parts.hpp"
#include "src/de/structs.hpp"
#include "src/de/visitor.hpp"

namespace korvo::de {

using internals::ast::Field;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// Used when the attributes give no text of their own. For a type `Shape` with a variant `Pair` it
// gives "tuple variant Shape::Pair", for a plain struct "tuple struct Shape". A variant kind must
// have a non-null `variant`.
std::string default_tuple_expecting(const Parameters& params, const TupleBodyKind& kind) {
  if (kind.kind == TupleBodyKind::Kind::Plain) return "tuple struct " + params.type_name();
  return "tuple variant " + params.type_name() + "::" + kind.variant->text;
}

// Builds the final expression of the body, the call that hands the visitor to whatever holds the
// data. `count` must be the number of elements the visitor reads, and `is_newtype` may be true
// only if the visitor has a `visit_newtype_struct` method.
TokenList tuple_dispatch(const TupleBodyKind& kind, bool is_newtype, uint64_t count,
                         const internals::attr::Container& attrs, TokenList visitor) {
  static const TokenTemplate k_newtype{
      "_korvo::Deserializer::deserialize_newtype_struct(__deserializer, «type_name», "
      "«visitor»)"};
  static const TokenTemplate k_tuple_struct{
      "_korvo::Deserializer::deserialize_tuple_struct(__deserializer, «type_name», «count», "
      "«visitor»)"};
  static const TokenTemplate k_variant{
      "_korvo::de::VariantAccess::tuple_variant(__variant, «count», «visitor»)"};
  static const TokenTemplate k_untagged{
      "_korvo::Deserializer::deserialize_tuple(«deserializer», «count», «visitor»)"};

  // Typed as `usize`, so a count of 2 is written as `2usize`. The newtype call takes no length and
  // leaves this unused.
  TokenList count_lit{platform::make_int_literal(count, "usize")};
  switch (kind.kind) {
    case TupleBodyKind::Kind::Plain:
      // Looked at for Plain only: a variant with a single field still goes through the tuple calls
      // below, with a count.
      if (is_newtype) {
        return k_newtype.expand({{"type_name", struct_parts::type_name_literal(attrs)},
                                 {"visitor", std::move(visitor)}});
      }
      return k_tuple_struct.expand({{"type_name", struct_parts::type_name_literal(attrs)},
                                    {"count", std::move(count_lit)},
                                    {"visitor", std::move(visitor)}});
    case TupleBodyKind::Kind::ExternallyTaggedVariant:
      // No type name is passed, since `__variant` already stands for the content of the chosen
      // variant.
      return k_variant.expand({{"count", std::move(count_lit)}, {"visitor", std::move(visitor)}});
    case TupleBodyKind::Kind::UntaggedVariant:
      // The deserializer tokens are copied, because `kind` is const here; the count and the
      // visitor are moved.
      return k_untagged.expand({{"deserializer", kind.deserializer},
                                {"count", std::move(count_lit)},
                                {"visitor", std::move(visitor)}});
  }
  // Each enumerator returns above, so only a value outside the enum gets here.
  throw platform::InternalError("unknown tuple body kind");
}

}  // namespace

fragment::Fragment deserialize_tuple(const Parameters& params, std::span<const Field> fields,
                                     const internals::attr::Container& attrs, TupleBodyKind kind) {
  static const TokenTemplate k_body{"«skeleton» «dispatch»"};

  if (has_flatten(fields)) {
    throw platform::InternalError("tuples and tuple variants cannot have flatten fields");
  }
  const uint64_t count = struct_parts::count_read(fields);
  const bool is_plain = kind.kind == TupleBodyKind::Kind::Plain;
  TokenList type_path = struct_parts::type_path(params, is_plain ? nullptr : kind.variant);
  const std::string expecting =
      struct_parts::expecting_or(attrs, default_tuple_expecting(params, kind));

  // Read what the Serialize side writes: a newtype, unless it skips the only
  // field, when it writes an empty tuple struct.
  const bool is_newtype =
      is_plain && fields.size() == 1 &&
      !(fields.front().attrs.skip_serializing() && fields.front().attrs.skip_deserializing());
  std::vector<TokenList> methods;
  methods.reserve(3);
  methods.push_back(expecting_method(expecting));
  if (is_newtype) {
    methods.push_back(deserialize_newtype_struct(type_path, params, fields.front(), attrs));
  }
  methods.push_back(
      deserialize_seq_method(type_path, params, fields, false, attrs, expecting, count > 0));

  TokenList dispatch =
      tuple_dispatch(kind, is_newtype, count, attrs, visitor_value(params, "__Visitor"));
  return fragment::Fragment::Block(
      k_body.expand({{"skeleton", visitor_skeleton(params, "__Visitor", std::move(methods))},
                     {"dispatch", std::move(dispatch)}}));
}

TokenList deserialize_newtype_struct(const TokenList& type_path, const Parameters& params,
                                     const Field& field, const internals::attr::Container& attrs) {
  static const TokenTemplate k_method{
      "#[inline] fn visit_newtype_struct<__E>(self, __e: __E) -> "
      "_korvo::__private::Result<Self::Value, __E::Error> where __E: "
      "_korvo::Deserializer<«delife»>, { let __field0: «field_ty» = «value»; "
      "_korvo::__private::Ok(«result») }"};
  // A skipped field is not read, so its type need not be deserializable: the
  // inner value is passed over and the field takes its missing value.
  static const TokenTemplate k_skipped_method{
      "#[inline] fn visit_newtype_struct<__E>(self, __e: __E) -> "
      "_korvo::__private::Result<Self::Value, __E::Error> where __E: "
      "_korvo::Deserializer<«delife»>, { let _ = <_korvo::de::IgnoredAny as "
      "_korvo::Deserialize>::deserialize(__e)?; «let_default» let __field0 = «missing»; "
      "_korvo::__private::Ok(«result») }"};
  static const TokenTemplate k_deserialize{"<«field_ty» as _korvo::Deserialize>::deserialize"};
  static const TokenTemplate k_result{"«type_path»(__field0)"};

  if (field.attrs.skip_deserializing()) {
    return k_skipped_method.expand(
        {{"delife", delife(params)},
         {"let_default",
          struct_parts::let_default(params, std::span<const Field>(&field, 1), attrs)},
         {"missing", fragment::ExprArg(expr_is_missing(field, attrs))},
         {"result",
          struct_parts::into_this_type(params, k_result.expand({{"type_path", type_path}}))}});
  }
  TokenList field_ty = platform::to_tokens(field.ty);
  TokenList value;
  platform::SourceSpan call_span = platform::SourceSpan::call_site();
  if (const auto* path = field.attrs.deserialize_with()) {
    value = platform::to_tokens(*path);
    call_span = struct_parts::span_of(*path);
  } else {
    value = k_deserialize.expand({{"field_ty", field_ty}}, struct_parts::span_of(field.syntax));
  }
  // `(__e)?`: the argument stays at the call site while the parentheses and
  // the `?` follow the function they apply.
  value.push_back(platform::make_group(platform::GroupDelimiter::Parenthesis,
                                       platform::to_tokens(platform::make_ident("__e")),
                                       call_span));
  value.push_back(platform::make_punct('?', platform::PunctSpacing::Alone, call_span));

  TokenList result =
      struct_parts::into_this_type(params, k_result.expand({{"type_path", type_path}}));
  return k_method.expand({{"delife", delife(params)},
                          {"field_ty", std::move(field_ty)},
                          {"value", std::move(value)},
                          {"result", std::move(result)}});
}

}  // namespace korvo::de
