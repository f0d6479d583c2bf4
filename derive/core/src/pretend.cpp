/*
 * Generates matches on `None` whose `Some` arms name the fields and construct the variants of a
 * container, so the compiler counts them as used although only the `_` arm can run. pretend_used()
 * puts the field part before the variant part. A struct gets at most one match, in a plain or a
 * packed form. An enum gets one match over its field patterns and then one more match for each
 * variant.
 */
#include "src/pretend.hpp"

#include <vector>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/fragment.hpp"

namespace korvo::pretend {

using internals::ast::Field;
using internals::ast::Style;
using internals::ast::Variant;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

std::vector<TokenList> members_of(const std::vector<Field>& fields) {
  std::vector<TokenList> out;
  for (const Field& field : fields) out.push_back(platform::to_tokens(field.member));
  return out;
}

// Numbering restarts at `__v0` for each pattern; that cannot clash, since every pattern has a
// match arm of its own.
std::vector<TokenList> binders_of(size_t count) {
  std::vector<TokenList> out;
  for (size_t i = 0; i < count; ++i)
    out.push_back(platform::to_tokens(platform::format_ident("__v{}", i)));
  return out;
}

TokenList ty_generics(const internals::ast::Container& cont) {
  return platform::to_tokens(platform::TypeGenericsView{cont.generics});
}

TokenList ident_of(const internals::ast::Container& cont) {
  return platform::to_tokens(cont.ident);
}

// `«ident»::«variant» { «member»: __v«i», ... }`, also for tuple variants.
TokenList variant_pattern(const internals::ast::Container& cont, const Variant& variant) {
  // Rust accepts indices as member names in braces, so one template serves both shapes: a tuple
  // variant `V(A, B)` of `E` gives `E::V { 0: __v0, 1: __v1 }`.
  static const TokenTemplate k_pattern{"«ident»::«variant» { «( «member»: «binder» ),*» }"};
  return k_pattern.expand({{"ident", ident_of(cont)},
                           {"variant", variant.ident},
                           {"member", members_of(variant.fields)},
                           {"binder", binders_of(variant.fields.size())}});
}

// The binders come from a tuple inside `Some`, and the arm builds the variant from them, as in
// `E::V::<T> { a: __v0 }`. The turbofish is needed for variants that do not mention every type
// parameter, where inference would have nothing to go by. The comma after each binder keeps a
// single one a tuple: `Some((__v0,))`.
TokenList variant_marker(const internals::ast::Container& cont, const Variant& variant) {
  static const TokenTemplate k_marker{
      "match _korvo::__private::None { _korvo::__private::Some((«( «binder», )*»)) => { "
      "let _ = «ident»::«variant» «turbofish» «pattern»; } _ => {} }"};
  static const TokenTemplate k_struct{"{ «( «member»: «binder» ),*» }"};
  static const TokenTemplate k_tuple{"(«( «binder» ),*»)"};

  std::vector<TokenList> binders = binders_of(variant.fields.size());
  TokenList pattern;
  // Has to come before the final expansion, which moves `binders` away.
  switch (variant.style) {
    case Style::Struct:
      pattern = k_struct.expand({{"member", members_of(variant.fields)}, {"binder", binders}});
      break;
    case Style::Tuple:
    case Style::Newtype:
      pattern = k_tuple.expand({{"binder", binders}});
      break;
    // An empty pattern leaves just the variant's path, which is already a complete value.
    case Style::Unit:
      break;
  }
  return k_marker.expand(
      {{"binder", std::move(binders)},
       {"ident", ident_of(cont)},
       {"variant", variant.ident},
       {"turbofish", platform::to_tokens(platform::ExprGenericsView{cont.generics})},
       {"pattern", std::move(pattern)}});
}

}  // namespace

TokenList pretend_used(const internals::ast::Container& cont, bool is_packed) {
  TokenList out = pretend_fields_used(cont, is_packed);
  out.append(pretend_variants_used(cont));
  return out;
}

TokenList pretend_fields_used(const internals::ast::Container& cont, bool is_packed) {
  // `is_packed` plays no part for enums; it only chooses between the two struct forms below.
  if (const auto* data = cont.data.as_enum()) return pretend_fields_used_enum(cont, data->variants);
  const auto& data = *cont.data.as_struct();
  if (data.style == Style::Unit) return {};
  const auto& fields = data.fields;
  return is_packed ? pretend_fields_used_struct_packed(cont, fields)
                   : pretend_fields_used_struct(cont, fields);
}

// For a struct the result is empty, as there are no variants to construct.
TokenList pretend_variants_used(const internals::ast::Container& cont) {
  TokenList out;
  if (const auto* data = cont.data.as_enum()) {
    for (const Variant& variant : data->variants) {
      // Node by node: appending whole lists would regrow the list each time.
      TokenList marker = variant_marker(cont, variant);
      for (auto& node : marker) out.push_back(std::move(node));
    }
  }
  return out;
}

// For `struct P { x: A, y: B }` the arm reads `Some(P { x: __v0, y: __v1 })`. Matching on `&P`
// makes the binders borrow the fields, which a packed struct does not allow in general.
TokenList pretend_fields_used_struct(const internals::ast::Container& cont,
                                     const std::vector<Field>& fields) {
  // «fields» is the braced `«member»: __v«i», …`, built in one list: a
  // repetition would take every member and binder as a list of its own.
  static const TokenTemplate k_struct{
      "match _korvo::__private::None::<&«ident» «ty_generics»> { "
      "_korvo::__private::Some(«ident» «fields») => {} _ => {} }"};
  static const TokenList k_colon_comma = fragment::frozen(": ,");
  TokenList members;
  // Each field gives a member, a colon and a binder, with commas between fields: 3n + (n - 1)
  // tokens, so 11 for three fields. The zero case is split off because the unsigned subtraction
  // would wrap.
  members.reserve(fields.empty() ? 0 : 4 * fields.size() - 1);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) members.push_back(k_colon_comma[1]);
    members.push_back(platform::to_token(fields[i].member));
    members.push_back(k_colon_comma[0]);
    members.push_back(platform::format_ident("__v{}", i));
  }
  return k_struct.expand(
      {{"ident", ident_of(cont)},
       {"ty_generics", ty_generics(cont)},
       {"fields", platform::make_group(platform::GroupDelimiter::Brace, std::move(members))}});
}

// References to under-aligned fields are rejected by Rust, so the pattern binds no field and uses
// `_` for each. `addr_of!` then names each field through `__v` and forms a raw pointer without a
// reference in between.
TokenList pretend_fields_used_struct_packed(const internals::ast::Container& cont,
                                            const std::vector<Field>& fields) {
  static const TokenTemplate k_packed{
      "match _korvo::__private::None::<&«ident» «ty_generics»> { "
      "_korvo::__private::Some(__v @ «ident» { «( «member»: _ ),*» }) => { "
      "«( let _ = _korvo::__private::ptr::addr_of!(__v.«member»); )*» } _ => {} }"};
  return k_packed.expand({{"ident", ident_of(cont)},
                          {"ty_generics", ty_generics(cont)},
                          {"member", members_of(fields)}});
}

TokenList pretend_fields_used_enum(const internals::ast::Container& cont,
                                   const std::vector<Variant>& variants) {
  static const TokenTemplate k_enum{
      "match _korvo::__private::None::<&«ident» «ty_generics»> { "
      "«( _korvo::__private::Some(«pattern») => {} )*» _ => {} }"};
  std::vector<TokenList> patterns;
  for (const Variant& variant : variants) {
    // Unit variants have no fields to mention. If no other variants exist, the match is left with
    // its `_` arm alone.
    if (variant.style != Style::Unit) patterns.push_back(variant_pattern(cont, variant));
  }
  return k_enum.expand({{"ident", ident_of(cont)},
                        {"ty_generics", ty_generics(cont)},
                        {"pattern", std::move(patterns)}});
}

}  // namespace korvo::pretend
