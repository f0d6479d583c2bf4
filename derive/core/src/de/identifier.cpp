/*
 * Generates the code that turns a key or variant name from the input into an enum value. One route
 * prints a private `__Field` enum, where the handling of unknown keys is chosen first and the
 * enum, visitor and impl are printed afterwards; the other fills in `deserialize` for an enum the
 * user wrote. Both reduce their input to a list of identifiers with accepted names, plus an
 * optional fallthrough expression for names that match nothing. The name sets are borrowed by
 * pointer, so they must stay alive until the tokens are printed.
 */
#include "src/de/identifier.hpp"

#include <utility>

#include "platform/internal_error.hpp"
#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/de/visitor.hpp"

namespace korvo::de {

using internals::ast::Style;
using internals::ast::Variant;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// Every accepted name of every entry, `"a", "b"`, printed into one list.
TokenList all_names(const std::vector<FieldWithAliases>& fields) {
  static const platform::TokenNode k_comma = platform::make_punct(',');
  size_t count = 0;
  for (const FieldWithAliases& field : fields) count += field.aliases->size();
  TokenList out;
  // Three names need five tokens with their commas. Zero is handled apart because `2 * 0 - 1`
  // would wrap to a huge unsigned size.
  out.reserve(count == 0 ? 0 : 2 * count - 1);
  for (const FieldWithAliases& field : fields) {
    for (const internals::name::Name& name : *field.aliases) {
      // Testing the output and not a loop index puts commas between entries too, and an entry
      // without names leaves no stray one.
      if (!out.empty()) out.push_back(k_comma);
      name.to_tokens(out);
    }
  }
  return out;
}

}  // namespace

// Aliases are listed as well, so the constant can be longer than `fields` and a position in it is
// not a field index: `a`, then `b` with alias `c`, gives `"a", "b", "c"`.
TokenList names_const(const std::vector<FieldWithAliases>& fields, bool is_variant) {
  static const TokenTemplate k_const{
      "#[doc(hidden)] const «name»: &'static [&'static str] = &[«names»];"};
  return k_const.expand({{"name", platform::make_ident(is_variant ? "VARIANTS" : "FIELDS")},
                         {"names", all_names(fields)}});
}

// `ignore_variant` declares the extra enum variant and `fallthrough` is the expression that builds
// it. Pass both or neither, or the printed code could name a variant that does not exist.
fragment::Fragment deserialize_generated_identifier(const std::vector<FieldWithAliases>& fields,
                                                    bool has_flatten, bool is_variant,
                                                    std::optional<TokenList> ignore_variant,
                                                    std::optional<TokenList> fallthrough) {
  static const TokenTemplate k_items{
      "#[allow(non_camel_case_types)] #[doc(hidden)] enum __Field «lifetime» { "
      "«variants» «extra» } "
      "#[doc(hidden)] struct __FieldVisitor; "
      "#[automatically_derived] impl<'de> _korvo::de::Visitor<'de> for __FieldVisitor { "
      "type Value = __Field «lifetime»; «( «methods» )*» } "
      "#[automatically_derived] impl<'de> _korvo::Deserialize<'de> for __Field «lifetime» { "
      "#[inline] fn deserialize<__D>(__deserializer: __D) -> _korvo::__private::Result<Self, "
      "__D::Error> where __D: _korvo::Deserializer<'de>, { "
      "_korvo::Deserializer::deserialize_identifier(__deserializer, __FieldVisitor) } }"};
  static const TokenTemplate k_lifetime{"<'de>"};

  // Only field identifiers keep unknown keys for flattened fields. The kept key borrows from the
  // input, so `__Field` needs `'de` exactly then; in the other cases Rust would reject the
  // lifetime as unused.
  const bool collect = has_flatten && !is_variant;
  // `__field0, __field1, `, built by hand rather than as a list per field.
  static const platform::TokenNode k_comma = platform::make_punct(',');
  // Each entry keeps its trailing comma, so the extra variant can follow directly: `__field0,
  // __field1, __ignore,`.
  TokenList variants;
  variants.reserve(2 * fields.size());
  for (const FieldWithAliases& field : fields) {
    variants.push_back(field.ident);
    variants.push_back(k_comma);
  }
  std::vector<TokenList> methods =
      deserialize_identifier(platform::to_tokens(platform::make_ident("__Field")), fields,
                             is_variant, std::move(fallthrough), std::nullopt, collect, nullptr);
  TokenList lifetime = collect ? k_lifetime.expand({}) : TokenList{};
  return fragment::Fragment::Block(
      k_items.expand({{"lifetime", std::move(lifetime)},
                      {"variants", std::move(variants)},
                      {"extra", ignore_variant ? std::move(*ignore_variant) : TokenList{}},
                      {"methods", std::move(methods)}}));
}

// Settles what an unknown key becomes: kept as `__other` with flatten, dropped as `__ignore` by
// default, or refused under `deny_unknown_fields`.
TokenList deserialize_field_identifier(const std::vector<FieldWithAliases>& fields,
                                       const internals::attr::Container& attrs, bool has_flatten,
                                       const std::string* own_tag) {
  static const TokenTemplate k_other_variant{"__other(_korvo::__private::de::Content<'de>),"};
  static const TokenTemplate k_other_arm{"_korvo::__private::Ok(__Field::__other(__value))"};
  static const TokenTemplate k_ignore_variant{"__ignore,"};
  static const TokenTemplate k_ignore_arm{"_korvo::__private::Ok(__Field::__ignore)"};

  std::optional<TokenList> extra;
  std::optional<TokenList> fallthrough;
  // Flatten is tested before `deny_unknown_fields`, since a key that matches no direct field may
  // still belong to a flattened one and must be kept.
  if (has_flatten) {
    extra = k_other_variant.expand({});
    fallthrough = k_other_arm.expand({});
  } else if (!attrs.deny_unknown_fields()) {
    extra = k_ignore_variant.expand({});
    fallthrough = k_ignore_arm.expand({});
  } else if (own_tag != nullptr) {
    // Every other unknown key is still refused.
    const std::set<internals::name::Name> tag_names{
        internals::name::Name{*own_tag, platform::SourceSpan::call_site()}};
    // The caller's list is const, so the tag goes into a copy. The new entry points at the local
    // `tag_names`, which is why the tokens are generated before this block ends.
    std::vector<FieldWithAliases> with_tag = fields;
    // As an ordinary entry, `__ignore` is declared along with the fields, so no extra variant is
    // passed below. The `true` keeps it from being matched by index.
    with_tag.push_back(FieldWithAliases{platform::make_ident("__ignore"), &tag_names, true});
    return fragment::Stmts(
        deserialize_generated_identifier(with_tag, false, false, std::nullopt, std::nullopt));
  }
  // Under `deny_unknown_fields` without an own tag, both optionals are still empty here, so no
  // catch-all is printed.
  return fragment::Stmts(deserialize_generated_identifier(
      fields, has_flatten, false, std::move(extra), std::move(fallthrough)));
}

// The last variant may act as a catch-all; the variants before it are matched by their names. Call
// this only for an enum marked as a field or variant identifier, as the unmarked case throws.
fragment::Fragment deserialize_custom_identifier(const Parameters& params,
                                                 std::span<const Variant> variants,
                                                 const internals::attr::Container& attrs) {
  static const TokenTemplate k_other{"_korvo::__private::Ok(«this_value»::«last»)"};
  static const TokenTemplate k_newtype{
      "_korvo::__private::Result::map(_korvo::Deserialize::deserialize("
      "_korvo::__private::de::IdentifierDeserializer::from(«input»)), «this_value»::«last»)"};
  static const TokenTemplate k_borrowed_input{"_korvo::__private::de::Borrowed(__value)"};
  static const TokenTemplate k_body{
      "«names_const» «visitor» let __visitor = «visitor_value»; "
      "_korvo::Deserializer::deserialize_identifier(__deserializer, __visitor)"};

  bool is_variant = false;
  switch (attrs.identifier()) {
    case internals::attr::Identifier::Field:
      break;
    case internals::attr::Identifier::Variant:
      is_variant = true;
      break;
    case internals::attr::Identifier::No:
      throw platform::InternalError("internal error: entered unreachable code");
  }
  const TokenList& this_value = params.printed.this_value;

  std::span<const Variant> ordinary = variants;
  std::optional<TokenList> fallthrough;
  std::optional<TokenList> fallthrough_borrowed;
  // An enum without variants has no last one to inspect; everything then stays ordinary and there
  // is no fallthrough.
  if (!variants.empty()) {
    const Variant& last = variants.back();
    // With variants `A`, `B` and an `other` variant `C`, the ordinary ones are `A` and `B`, and
    // any other name gives `Ok(E::C)`. The unknown name itself is discarded, so no borrowed form
    // is needed.
    if (last.attrs.other()) {
      ordinary = variants.first(variants.size() - 1);
      fallthrough = k_other.expand({{"this_value", this_value}, {"last", last.ident}});
    } else if (last.style == Style::Newtype) {
      ordinary = variants.first(variants.size() - 1);
      fallthrough = k_newtype.expand({{"input", platform::make_ident("__value")},
                                      {"this_value", this_value},
                                      {"last", last.ident}});
      // The same expression with the input marked as borrowed, for the visitor methods whose value
      // lives as long as the input.
      fallthrough_borrowed = k_newtype.expand({{"input", k_borrowed_input.expand({})},
                                               {"this_value", this_value},
                                               {"last", last.ident}});
    }
  }

  std::vector<FieldWithAliases> fields;
  // The user's own variant identifiers are used in place of numbered ones, and the alias sets stay
  // owned by `variants`.
  for (const Variant& variant : ordinary) {
    fields.push_back(FieldWithAliases{variant.ident, &variant.attrs.aliases()});
  }
  // With a fallthrough no name is refused, so there is no need for a list of the expected ones.
  TokenList names = fallthrough ? TokenList{} : names_const(fields, is_variant);
  std::vector<TokenList> methods = deserialize_identifier_for(
      this_value, fields, is_variant, std::move(fallthrough), std::move(fallthrough_borrowed),
      false, attrs.expecting(), delife(params));
  // The visitor's declaration and its value are printed by separate calls, so both must be given
  // the same name.
  return fragment::Fragment::Block(
      k_body.expand({{"names_const", std::move(names)},
                     {"visitor", visitor_skeleton(params, "__FieldVisitor", std::move(methods))},
                     {"visitor_value", visitor_value(params, "__FieldVisitor")}}));
}

}  // namespace korvo::de
