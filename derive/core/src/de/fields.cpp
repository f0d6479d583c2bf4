/*
 * Builds the token pieces that generated struct and enum bodies have in common, by filling the
 * holes of Rust source templates from parsed fields and variants. A custom deserialize function is
 * hidden behind a local `__DeserializeWith` type; for a whole variant that type carries a tuple of
 * the field types, and a closure takes the tuple apart again, so the two must agree on order and
 * shape. The two missing-value functions try the same defaults in the same order and differ in how
 * they fail. Templates are function-local statics, built on first use and then shared by later
 * calls.
 */
#include "src/de/fields.hpp"

#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/internals/respan.hpp"

namespace korvo::de {

using internals::ast::Field;
using internals::ast::Style;
using internals::ast::Variant;
using platform::GroupDelimiter;
using platform::SourceSpan;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// The expression reads a local called `__default`, which the surrounding generated body must have
// bound first. A field `a` gives `__default.a`.
TokenList default_member(const Field& field) {
  static const TokenTemplate k_member{"__default.«member»"};
  return k_member.expand({{"member", platform::to_token(field.member)}});
}

// `(A, B)`: the types of every field of the variant.
TokenList field_types(const Variant& variant) {
  // Two fields give `(A, B)` and none gives `()`, but one gives `(A)`, which Rust reads as plain
  // `A` and not as a tuple. The unwrap closure depends on this.
  static const TokenTemplate k_types{"(«( «ty» ),*»)"};
  std::vector<TokenList> types;
  for (const Field& field : variant.fields) types.push_back(platform::to_tokens(field.ty));
  return k_types.expand({{"ty", std::move(types)}});
}

}  // namespace

// The empty parentheses take the path's span so that a compile error about the call points at the
// path the user wrote.
TokenList call_path(const platform::ExprPathSyntax& path) {
  TokenList out = platform::to_tokens(path);
  out.push_back(platform::make_group(GroupDelimiter::Parenthesis, {}, platform::span_of(path)));
  return out;
}

// Numbering by position also gives a usable identifier to fields without a name: 3 becomes
// `__field3`.
platform::TokenNode field_i(uint64_t i) {
  return platform::format_ident("__field{}", i);
}

// Prints a struct whose `Deserialize` impl calls the user's function, so a value read by that
// function can be requested wherever a deserializable type is expected. The struct's name is
// fixed, so two declarations need separate scopes in the generated code.
WithWrapper wrap_deserialize_with(const Parameters& params, TokenList value_ty,
                                  const platform::ExprPathSyntax& path) {
  // The two `PhantomData` members are there because Rust rejects a struct with unused generic
  // parameters: `value_ty` may mention none of the container's parameters, so `phantom` uses those
  // and `lifetime` uses the deserializer's.
  static const TokenTemplate k_decl{
      "#[doc(hidden)] struct __DeserializeWith «de_impl_generics» «where_clause» { "
      "value: «value_ty», phantom: _korvo::__private::PhantomData<«this_type» «ty_generics»>, "
      "lifetime: _korvo::__private::PhantomData<&«delife» ()>, } "
      "#[automatically_derived] impl «de_impl_generics» _korvo::Deserialize<«delife»> for "
      "__DeserializeWith «de_ty_generics» «where_clause» { fn deserialize<__D>(__deserializer: "
      "__D) -> _korvo::__private::Result<Self, __D::Error> where __D: "
      "_korvo::Deserializer<«delife»>, { _korvo::__private::Ok(__DeserializeWith { value: "
      "«value», phantom: _korvo::__private::PhantomData, lifetime: "
      "_korvo::__private::PhantomData, }) } }"};
  static const TokenTemplate k_type{"__DeserializeWith «de_ty_generics»"};

  const SourceSpan path_span = platform::span_of(path);
  // For a path `m::read` this becomes `m::read(__deserializer)?`. The parentheses and the `?` are
  // spanned at the path, so a wrong signature or error type is reported there.
  TokenList value = platform::to_tokens(path);
  value.push_back(platform::make_group(GroupDelimiter::Parenthesis,
                                       platform::to_tokens(platform::make_ident("__deserializer")),
                                       path_span));
  value.push_back(platform::make_punct('?', platform::PunctSpacing::Alone, path_span));

  const SplitGenerics& split = split_with_de_lifetime(params);
  // Uses the same generics as the impl header in the declaration, so the type resolves wherever
  // the declaration is in scope.
  TokenList type = k_type.expand({{"de_ty_generics", split.de_ty_generics}});
  TokenList decl = k_decl.expand({{"de_impl_generics", split.de_impl_generics},
                                  {"where_clause", split.where_clause},
                                  {"value_ty", std::move(value_ty)},
                                  {"this_type", params.printed.this_type},
                                  {"ty_generics", split.ty_generics},
                                  {"delife", delife(params)},
                                  {"de_ty_generics", split.de_ty_generics},
                                  {"value", std::move(value)}});
  return WithWrapper{std::move(decl), std::move(type)};
}

WithWrapper wrap_deserialize_field_with(const Parameters& params, const platform::TypeSyntax& ty,
                                        const platform::ExprPathSyntax& path) {
  return wrap_deserialize_with(params, platform::to_tokens(ty), path);
}

// The user's function must produce the values of all the variant's fields at once, in declaration
// order; skipped fields are not left out of the tuple.
VariantWithWrapper wrap_deserialize_variant_with(const Parameters& params, const Variant& variant,
                                                 const platform::ExprPathSyntax& path) {
  WithWrapper wrapper = wrap_deserialize_with(params, field_types(variant), path);
  return VariantWithWrapper{std::move(wrapper.decl), std::move(wrapper.type),
                            unwrap_to_variant_closure(params, variant, true)};
}

// With the wrapper, a struct variant with fields `a` and `b` gives `|__wrap| E::V { a:
// __wrap.value.0, b: __wrap.value.1 }`. Without it the argument is the tuple itself, so `.value`
// disappears and the argument is typed, as in `|__wrap: (A, B)|`.
TokenList unwrap_to_variant_closure(const Parameters& params, const Variant& variant,
                                    bool with_wrapper) {
  static const TokenTemplate k_arg_typed{"__wrap: «types»"};
  static const TokenTemplate k_src_wrapped{"__wrap.value"};
  static const TokenTemplate k_one{"|«arg»| «this_value»::«variant» { «member»: «src» }"};
  static const TokenTemplate k_struct{
      "|«arg»| «this_value»::«variant» { «( «member»: «src».«k» ),*» }"};
  static const TokenTemplate k_tuple{"|«arg»| «this_value»::«variant»(«( «src».«k» ),*»)"};
  static const TokenTemplate k_newtype{"|«arg»| «this_value»::«variant»(«src»)"};
  static const TokenTemplate k_unit{"|«arg»| «this_value»::«variant»"};

  // A wrapped argument is left untyped, so its type has to follow from the place where the closure
  // is used.
  TokenList arg = with_wrapper ? platform::to_tokens(platform::make_ident("__wrap"))
                               : k_arg_typed.expand({{"types", field_types(variant)}});
  TokenList src =
      with_wrapper ? k_src_wrapped.expand({}) : platform::to_tokens(platform::make_ident("__wrap"));
  TokenList this_value = params.printed.this_value;

  // The two lists run in step: entry k pairs a member with its place in the tuple that
  // `field_types` prints, so both must cover every field in the same order.
  std::vector<TokenList> members;
  std::vector<TokenList> positions;
  for (size_t k = 0; k < variant.fields.size(); ++k) {
    members.push_back(platform::to_tokens(variant.fields[k].member));
    // No type suffix is given here, as Rust does not accept a suffixed tuple index.
    positions.push_back(platform::to_tokens(platform::make_int_literal(k)));
  }
  switch (variant.style) {
    case Style::Struct:
      // A single field's type list is just `(A)`, so the source is the value itself; asking for
      // `.0` would look inside the field's own type.
      if (variant.fields.size() == 1) {
        return k_one.expand({{"arg", std::move(arg)},
                             {"this_value", std::move(this_value)},
                             {"variant", variant.ident},
                             {"member", std::move(members.front())},
                             {"src", std::move(src)}});
      }
      return k_struct.expand({{"arg", std::move(arg)},
                              {"this_value", std::move(this_value)},
                              {"variant", variant.ident},
                              {"member", std::move(members)},
                              {"src", std::move(src)},
                              {"k", std::move(positions)}});
    case Style::Tuple:
      return k_tuple.expand({{"arg", std::move(arg)},
                             {"this_value", std::move(this_value)},
                             {"variant", variant.ident},
                             {"src", std::move(src)},
                             {"k", std::move(positions)}});
    case Style::Newtype:
      return k_newtype.expand({{"arg", std::move(arg)},
                               {"this_value", std::move(this_value)},
                               {"variant", variant.ident},
                               {"src", std::move(src)}});
    // Leaves the switch for the shared return below. The closure still takes an argument, `()` in
    // the bare case, and ignores it.
    case Style::Unit:
      break;
  }
  return k_unit.expand(
      {{"arg", std::move(arg)}, {"this_value", std::move(this_value)}, {"variant", variant.ident}});
}

// The first match wins: the field's own `default`, its default function, the container's default,
// and only then a failure. The container's default therefore never overrides one set on the field.
fragment::Fragment expr_is_missing(const Field& field, const internals::attr::Container& attrs) {
  static const TokenTemplate k_default_fn{"_korvo::__private::Default::default()"};
  static const TokenTemplate k_with{
      "return _korvo::__private::Err(<__A::Error as _korvo::de::Error>::missing_field(«name»))"};
  static const TokenTemplate k_missing{"_korvo::__private::de::missing_field(«name»)?"};

  const internals::attr::Default& field_default = field.attrs.default_();
  if (field_default.is_default()) {
    // Respanned to the field, so that an unmet `Default` bound is reported at the field and not at
    // the derive.
    TokenList out = k_default_fn.expand({});
    internals::respan::respan_call_path(out, platform::span_of(field.syntax));
    return fragment::Fragment::Expr(std::move(out));
  }
  if (const auto* path = field_default.path()) return fragment::Fragment::Expr(call_path(*path));
  if (!attrs.default_().is_none()) return fragment::Fragment::Expr(default_member(field));

  platform::TokenNode name = field.attrs.name().deserialize_name().to_token();
  // With a custom function the field's type need not implement `Deserialize`, so the error is
  // returned directly without asking the type for a value. The expression names `__A`, so it only
  // fits inside a function with that type parameter; as a `return`, it fits any field type.
  if (field.attrs.deserialize_with() != nullptr) {
    return fragment::Fragment::Expr(k_with.expand({{"name", std::move(name)}}));
  }
  // The call's parentheses and `?` belong to the call site (the name inside
  // keeps its own span).
  TokenList out = k_missing.expand({{"name", std::move(name)}});
  internals::respan::respan_call_path(out, platform::span_of(field.syntax));
  return fragment::Fragment::Expr(std::move(out));
}

TokenList expr_is_missing_seq(uint64_t index, const Field& field,
                              const internals::attr::Container& attrs, std::string_view expecting) {
  return expr_is_missing_seq(index, field, attrs, platform::make_string_literal(expecting));
}

// Tries the defaults in the order of `expr_is_missing`, but fails with a length error, since a
// sequence lacks a position and not a name. Index 2 prints `invalid_length(2usize, …)`. A custom
// deserialize function makes no difference here.
TokenList expr_is_missing_seq(uint64_t index, const Field& field,
                              const internals::attr::Container& attrs,
                              const platform::TokenNode& expecting) {
  static const TokenTemplate k_default{"_korvo::__private::Default::default()"};
  static const TokenTemplate k_invalid_length{
      "return _korvo::__private::Err(_korvo::de::Error::invalid_length(«index», &«expecting»))"};

  const internals::attr::Default& field_default = field.attrs.default_();
  // Here the whole expansion takes the field's span, whereas `expr_is_missing` respans the
  // finished call afterwards.
  if (field_default.is_default()) return k_default.expand({}, platform::span_of(field.syntax));
  if (const auto* path = field_default.path()) return call_path(*path);
  if (!attrs.default_().is_none()) return default_member(field);
  return k_invalid_length.expand(
      {{"index", platform::make_int_literal(index, "usize")}, {"expecting", expecting}});
}

// The style is tested first, so `front()` is reached only for a newtype variant, which must have
// its field. Skipping in one direction only leaves the variant a newtype.
Style effective_style(const Variant& variant) {
  if (variant.style == Style::Newtype && variant.fields.front().attrs.skip_deserializing() &&
      variant.fields.front().attrs.skip_serializing()) {
    return Style::Unit;
  }
  return variant.style;
}

// A flattened field that is skipped takes nothing from the input, so it gives no reason to collect
// unknown keys. An empty span gives false.
bool has_flatten(std::span<const Field> fields) {
  for (const Field& field : fields) {
    if (field.attrs.flatten() && !field.attrs.skip_deserializing()) return true;
  }
  return false;
}

}  // namespace korvo::de
