// Adjacently tagged enums: a struct-like pair of the tag and the content,
// read from a map with the keys in either order or from a two-element
// sequence.
#include <string>
#include <utility>
#include <vector>

#include "platform/template.hpp"
#include "src/de/enum_support.hpp"
#include "src/de/enums.hpp"
#include "src/de/fields.hpp"
#include "src/de/visitor.hpp"

namespace korvo::de {

using enum_support::string_literal;
using fragment::Fragment;
using internals::ast::Style;
using internals::ast::Variant;
using platform::span_of;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// The value of the map when no content key follows the tag: a unit variant
// is complete without it, a newtype variant gets its field's missing value;
// every other variant needs its content.
TokenList missing_content(const Parameters& params, Variants variants,
                          const internals::attr::Container& attrs, const TokenList& content) {
  // These tokens land in visit_map, in the arm for a map that ends after the tag, so they may use
  // `__A` and `__field`, which are bound there. For a unit A, a newtype B and a struct C with the
  // content key "c", the result is in short `match __field { A => Ok(A), B =>
  // missing_field("c").map(B), _ => Err(missing_field("c")) }`.
  static const TokenTemplate k_start{
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(«content»))"};
  static const TokenTemplate k_unit_arm{"«field» => _korvo::__private::Ok(«path»),"};
  static const TokenTemplate k_missing_field{"_korvo::__private::de::missing_field"};
  static const TokenTemplate k_newtype_arm{"«field» => «func»(«content»).map(«path»),"};
  static const TokenTemplate k_skipped_arm{"«field» => _korvo::__private::Ok(«path»(«missing»)),"};
  static const TokenTemplate k_fallthrough{"_ => «start»"};
  static const TokenTemplate k_match{"match __field { «( «arms» )*» «fallthrough» }"};

  TokenList start = k_start.expand({{"content", content}});
  std::vector<TokenList> arms;
  // Stays empty when no variant needs its content, as in an enum of unit variants, where a `_` arm
  // after the others could never be reached. If several variants need it, the same tokens are
  // simply assigned again.
  TokenList fallthrough;
  // The index is the position among all variants, skipped ones included: with A, a skipped B and
  // C, the pattern for C is made from index 2.
  for (size_t i = 0; i < variants.size(); ++i) {
    const Variant& variant = variants[i];
    if (variant.attrs.skip_deserializing()) continue;
    TokenList field = enum_support::field_pattern(i);
    TokenList path = enum_support::variant_path(params, variant);
    // A deserialize_with on the variant takes charge of the whole content, so such a newtype
    // cannot be completed from its field alone and goes to the fallthrough.
    const bool newtype =
        variant.style == Style::Newtype && variant.attrs.deserialize_with() == nullptr;
    if (variant.style == Style::Unit) {
      arms.push_back(k_unit_arm.expand({{"field", std::move(field)}, {"path", std::move(path)}}));
    } else if (newtype && variant.fields.front().attrs.skip_deserializing()) {
      // The field is never read: it takes its missing value, as when the
      // content is present.
      arms.push_back(k_skipped_arm.expand(
          {{"field", std::move(field)},
           {"path", std::move(path)},
           {"missing", fragment::ExprArg(expr_is_missing(variant.fields.front(), attrs))}}));
    } else if (newtype && variant.fields.front().attrs.deserialize_with() == nullptr) {
      // The variant's path serves as a function that wraps the helper's result. The helper's name
      // has the variant's span, so a compile error about the field's type shows up at the variant.
      arms.push_back(
          k_newtype_arm.expand({{"field", std::move(field)},
                                {"func", k_missing_field.expand({}, span_of(variant.syntax))},
                                {"content", content},
                                {"path", std::move(path)}}));
    } else {
      // A field read by the user's function must come from the input, as in
      // a struct missing such a field.
      fallthrough = k_fallthrough.expand({{"start", start}});
    }
  }
  // Without arms there is nothing to tell apart, so the error stands alone. This also covers an
  // enum without variants.
  if (arms.empty()) return start;
  return k_match.expand({{"arms", std::move(arms)}, {"fallthrough", std::move(fallthrough)}});
}

// The next key that is the tag or the content; without deny_unknown_fields
// other keys are skipped with their values.
TokenList next_relevant_key(bool deny, const TokenList& tag, const TokenList& content) {
  // Both forms returned are expressions of type `Option<TagOrContentField>`, so visit_map can
  // match on either in the same way. The strict visitor gives that type directly; the other has a
  // third answer, Other, which the loop below filters out.
  static const TokenTemplate k_key_seed{"«key_visitor» { tag: «tag», content: «content», }"};
  static const TokenTemplate k_deny_visitor{"_korvo::__private::de::TagOrContentFieldVisitor"};
  static const TokenTemplate k_other_visitor{"_korvo::__private::de::TagContentOtherFieldVisitor"};
  static const TokenTemplate k_next_key{
      "_korvo::de::MapAccess::next_key_seed(&mut __map, «seed»)?"};
  // The value of an unknown key must be read before the next key is asked for, since MapAccess
  // hands out keys and values in turn. For `{"x": 1, "t": "A"}` the loop drops x with its 1 and
  // stops at Tag, leaving the "A" to the caller. If the map ends first, `__rk` is still None. The
  // outer braces keep `__rk` local, as this text is pasted several times into one function.
  static const TokenTemplate k_skip_unknown{
      "{ let mut __rk: _korvo::__private::Option<_korvo::__private::de::TagOrContentField> = "
      "_korvo::__private::None; while let _korvo::__private::Some(__k) = «next_key» { match __k { "
      "_korvo::__private::de::TagContentOtherField::Other => { let _ = "
      "_korvo::de::MapAccess::next_value::<_korvo::de::IgnoredAny>(&mut __map)?; continue; }, "
      "_korvo::__private::de::TagContentOtherField::Tag => { __rk = "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag); break; } "
      "_korvo::__private::de::TagContentOtherField::Content => { __rk = "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content); break; } } } "
      "__rk }"};
  TokenList seed = k_key_seed.expand(
      {{"key_visitor", deny ? k_deny_visitor.expand({}) : k_other_visitor.expand({})},
       {"tag", tag},
       {"content", content}});
  TokenList next_key = k_next_key.expand({{"seed", std::move(seed)}});
  if (deny) return next_key;
  return k_skip_unknown.expand({{"next_key", std::move(next_key)}});
}

TokenList visit_map(const Parameters& params, Variants variants,
                    const internals::attr::Container& attrs, TokenList variant_arms,
                    const TokenList& tag, const TokenList& content) {
  static const TokenTemplate k_variant_seed{
      "_korvo::__private::de::AdjacentlyTaggedEnumVariantSeed::<__Field> { enum_name: "
      "«rust_name», variants: VARIANTS, fields_enum: _korvo::__private::PhantomData }"};
  static const TokenTemplate k_variant_from_map{
      "_korvo::de::MapAccess::next_value_seed(&mut __map, «variant_seed»)?"};
  // Comes after both tag and content have been read, and needs `__ret` to be bound. It asks for
  // one more relevant key, so a repeated tag or content is an error and does not replace the
  // first. Only the end of the map gives Ok.
  static const TokenTemplate k_remaining_keys{
      "match «next_relevant_key» { "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(«tag»)) } "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(«content»)) } "
      "_korvo::__private::None => _korvo::__private::Ok(__ret), }"};
  // A match without arms compiles only for a type that has no values, and it fits wherever a
  // result is expected. No `__ret` exists then, so the check of the remaining keys is left out.
  static const TokenTemplate k_finish_empty{"match «variant_from_map» {}"};
  // The `?` reports content that fails to parse before a repeated key is looked for. The arms read
  // from `__deserializer`, the name that k_method gives to the buffered content.
  static const TokenTemplate k_finish{
      "let __ret = match «variant_from_map» { «arms» }?; «remaining_keys»"};
  // With the tag first the variant is known, so `__Seed` reads the content straight from the map.
  // With `{"c": 1, "t": "A"}` nothing yet says what the 1 should become, so it is held as Content
  // and read through a ContentDeserializer once the tag has named the variant. A map that is empty
  // or has content alone fails with missing_field for the tag.
  static const TokenTemplate k_method{
      "fn visit_map<__A>(self, mut __map: __A) -> _korvo::__private::Result<Self::Value, "
      "__A::Error> where __A: _korvo::de::MapAccess<«delife»>, { match «next_relevant_key» { "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { let __field = "
      "«variant_from_map»; match «next_relevant_key» { "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(«tag»)) } "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { let __ret "
      "= _korvo::de::MapAccess::next_value_seed(&mut __map, __Seed { field: __field, marker: "
      "_korvo::__private::PhantomData, lifetime: _korvo::__private::PhantomData, })?; "
      "«remaining_keys» } _korvo::__private::None => «missing_content» } } "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { let "
      "__content = _korvo::de::MapAccess::next_value::<_korvo::__private::de::Content>(&mut "
      "__map)?; match «next_relevant_key» { "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Tag) => { let "
      "__deserializer = _korvo::__private::de::ContentDeserializer::<__A::Error>::new(__content); "
      "«finish_content_then_tag» } "
      "_korvo::__private::Some(_korvo::__private::de::TagOrContentField::Content) => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(«content»)) } "
      "_korvo::__private::None => { _korvo::__private::Err(<__A::Error as "
      "_korvo::de::Error>::missing_field(«tag»)) } } } _korvo::__private::None => { "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(«tag»)) } } }"};

  // The method uses this expression three times, and the check of the remaining keys uses it once
  // more. It is copied for the latter and moved into the method last.
  TokenList relevant = next_relevant_key(attrs.deny_unknown_fields(), tag, content);
  TokenList variant_from_map = k_variant_from_map.expand(
      {{"variant_seed",
        k_variant_seed.expand({{"rust_name", string_literal(params.type_name())}})}});
  TokenList remaining_keys = k_remaining_keys.expand(
      {{"next_relevant_key", relevant}, {"tag", tag}, {"content", content}});
  TokenList finish = variant_arms.empty()
                         ? k_finish_empty.expand({{"variant_from_map", variant_from_map}})
                         : k_finish.expand({{"variant_from_map", variant_from_map},
                                            {"arms", std::move(variant_arms)},
                                            {"remaining_keys", remaining_keys}});
  return k_method.expand({{"delife", delife(params)},
                          {"next_relevant_key", std::move(relevant)},
                          {"variant_from_map", std::move(variant_from_map)},
                          {"tag", tag},
                          {"content", content},
                          {"remaining_keys", std::move(remaining_keys)},
                          {"missing_content", missing_content(params, variants, attrs, content)},
                          {"finish_content_then_tag", std::move(finish)}});
}

TokenList visit_seq(const Parameters& params) {
  // A sequence has no keys, so the order is fixed: the tag at index 0, the content at 1. The type
  // of the first element is inferred from its use as the seed's `field`. An empty sequence gives
  // invalid_length(0). A tag alone gives invalid_length(1) even for a unit variant, although a map
  // may leave its content out.
  static const TokenTemplate k_method{
      "fn visit_seq<__A>(self, mut __seq: __A) -> _korvo::__private::Result<Self::Value, "
      "__A::Error> where __A: _korvo::de::SeqAccess<«delife»>, { match "
      "_korvo::de::SeqAccess::next_element(&mut __seq)? { _korvo::__private::Some(__field) => { "
      "match _korvo::de::SeqAccess::next_element_seed(&mut __seq, __Seed { field: __field, "
      "marker: _korvo::__private::PhantomData, lifetime: _korvo::__private::PhantomData, },)? { "
      "_korvo::__private::Some(__ret) => _korvo::__private::Ok(__ret), _korvo::__private::None => "
      "{ _korvo::__private::Err(_korvo::de::Error::invalid_length(1, &self)) } } } "
      "_korvo::__private::None => { _korvo::__private::Err(_korvo::de::Error::invalid_length(0, "
      "&self)) } } }"};
  return k_method.expand({{"delife", delife(params)}});
}

}  // namespace

Fragment deserialize_adjacently_tagged_enum(const Parameters& params, Variants variants,
                                            const internals::attr::Container& attrs,
                                            std::string_view tag, std::string_view content) {
  // Which variant to read is known only at run time, so `__Seed` carries it in `field` into a
  // DeserializeSeed impl, whose match picks the arm. The two PhantomData members are there because
  // Rust rejects a struct with generic parameters that no field uses. FIELDS lists the tag before
  // the content, the order in which visit_seq reads them.
  static const TokenTemplate k_body{
      "«identifier» «variants_const» #[doc(hidden)] struct __Seed «de_impl_generics» "
      "«where_clause» { field: __Field, marker: _korvo::__private::PhantomData<«this_type» "
      "«ty_generics»>, lifetime: _korvo::__private::PhantomData<&«delife» ()>, } "
      "#[automatically_derived] impl «de_impl_generics» _korvo::de::DeserializeSeed<«delife»> "
      "for __Seed «de_ty_generics» «where_clause» { type Value = «this_type» «ty_generics»; fn "
      "deserialize<__D>(self, __deserializer: __D) -> _korvo::__private::Result<Self::Value, "
      "__D::Error> where __D: _korvo::Deserializer<«delife»>, { match self.field { «arms» "
      "} } } «visitor» #[doc(hidden)] const FIELDS: &'static [&'static str] = &[«tag», "
      "«content»]; _korvo::Deserializer::deserialize_struct(__deserializer, «type_name», FIELDS, "
      "«visitor_value»,)"};

  const SplitGenerics& generics = split_with_de_lifetime(params);
  VariantEnum prepared = prepare_enum_variant_enum(variants);
  // The arms are made once and pasted in two places: the `__Seed` impl, where the deserializer is
  // a parameter, and visit_map, where it wraps the buffered content. Both call it
  // `__deserializer`, and an arm must not rely on a local that just one of them has. The untagged
  // form fits because the tag has been read separately by then.
  TokenList variant_arms = enum_support::variant_arms(variants, [&](const Variant& variant) {
    return deserialize_untagged_variant(params, variant, attrs, enum_support::deserializer_ident());
  });
  // Without the attribute, a type named Message is announced as "adjacently tagged enum Message".
  const std::string expecting = attrs.expecting() != nullptr
                                    ? *attrs.expecting()
                                    : "adjacently tagged enum " + params.type_name();
  const TokenList tag_lit = string_literal(tag);
  const TokenList content_lit = string_literal(content);

  std::vector<TokenList> methods;
  methods.push_back(expecting_method(expecting));
  // The arms are copied here because the expansion below moves them into the body, so this call
  // has to come first.
  methods.push_back(visit_map(params, variants, attrs, variant_arms, tag_lit, content_lit));
  methods.push_back(visit_seq(params));
  return Fragment::Block(
      k_body.expand({{"identifier", fragment::Stmts(std::move(prepared.variant_identifier))},
                     {"variants_const", std::move(prepared.variants_const)},
                     {"de_impl_generics", generics.de_impl_generics},
                     {"de_ty_generics", generics.de_ty_generics},
                     {"ty_generics", generics.ty_generics},
                     {"where_clause", generics.where_clause},
                     {"this_type", params.printed.this_type},
                     {"delife", delife(params)},
                     {"arms", std::move(variant_arms)},
                     {"visitor", visitor_skeleton(params, "__Visitor", std::move(methods))},
                     {"tag", tag_lit},
                     {"content", content_lit},
                     {"type_name", attrs.name().deserialize_name().to_token()},
                     {"visitor_value", visitor_value(params, "__Visitor")}}));
}

}  // namespace korvo::de
