/*
 * Builds, as a token list, the Rust `match` that serializes an enum, with one arm for each
 * variant. serialize_enum walks the variants and has serialize_variant append each arm to one
 * shared list: first a head pattern that binds the fields by reference, then a body chosen by
 * representation. The bodies refer to the names the head has bound, so both sides must agree on
 * them: a field's own name, or `__field` and its position. Bodies also assume that the surrounding
 * generated code provides `__serializer`. Templates are function-local statics, built on first use
 * and expanded on each call.
 */
#include "src/ser/enums.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/internal_error.hpp"
#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/internals/respan.hpp"
#include "src/ser/fields.hpp"
#include "src/ser/variants.hpp"

namespace korvo::ser {

using fragment::Fragment;
using internals::ast::Style;
using internals::ast::Variant;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// This is the name written to the output. The patterns and error texts use variant.ident instead,
// so the two must not be swapped.
const internals::name::Name& variant_name_of(const Variant& variant) {
  return variant.attrs.name().serialize_name();
}

platform::TokenNode string_at_call_site(std::string_view text) {
  return platform::make_string_literal(text);
}

// `__field0`, or the `serialize_with` wrapper around it.
platform::TemplateArg newtype_field_expr(const Parameters& params, const Variant& variant) {
  // front() needs at least one field, so call this only where the style is Newtype.
  const auto& field = variant.fields.front();
  static const platform::TokenNode k_binding = platform::make_ident("__field0");
  platform::TokenNode binding = k_binding;
  // With `serialize_with` on the field, the value becomes a block expression that yields a
  // reference to a local wrapper type, whose Serialize impl calls the given function.
  if (const auto* with = field.attrs.serialize_with()) {
    return wrap_serialize_field_with(params, field.ty, *with,
                                     platform::to_tokens(std::move(binding)));
  }
  return binding;
}

// Putting this span on a generated call makes compiler errors about the field's type point at the
// field. Like newtype_field_expr, it needs a non-empty field list.
platform::SourceSpan newtype_field_span(const Variant& variant) {
  return span_of(variant.fields.front().syntax);
}

// Dereferences serialize_with() without a test, so each caller checks for null first.
TokenList variant_wrapper(const Parameters& params, const Variant& variant) {
  return wrap_serialize_variant_with(params, *variant.attrs.serialize_with(), variant);
}

// Uses the ready-made tokens if there are some and converts this_value otherwise. variant_head
// makes the same choice through pointers, which spares it a copy of the list.
TokenList this_value_of(const Parameters& params) {
  if (params.this_value_tokens.empty()) return platform::to_tokens(params.this_value);
  return params.this_value_tokens;
}

// `ref «binding», ref «binding»`, as a repetition `«( ref «binding» ),*»`
// would write it, in one list rather than one per binding.
TokenList ref_bindings(const Variant& variant) {
  // Token 0 is `ref` and token 1 is the comma; the loop below copies them by these positions.
  static const TokenList k_ref_comma = TokenTemplate("ref ,").expand({});
  const size_t n = variant.fields.size();
  TokenList out;
  // Each field takes `ref`, its name and a comma, except that the last has no comma: three fields
  // give 3 * 3 - 1 = 8 tokens. Zero is handled apart because 3 * 0 - 1 would wrap around to a huge
  // size_t.
  out.reserve(n == 0 ? 0 : 3 * n - 1);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out.push_back(k_ref_comma[1]);
    out.push_back(k_ref_comma[0]);
    out.push_back(variant_binding(variant, i));
  }
  return out;
}

// `«this_value»::«variant_ident»`, the pattern that binds every field by
// reference, and `=>`: the head of a variant's arm, which its body follows in
// the same list.
void variant_head(TokenList& arms, const Parameters& params, const Variant& variant) {
  // The hole names given here fix the order in which append_to expects its values, so the arrays
  // further down must list theirs in the same order.
  auto shape = [](std::string_view pattern, std::initializer_list<std::string_view> holes) {
    std::string head = "«this_value»::«variant_ident»";
    head += pattern;
    head += " =>";
    return fragment::Shape(TokenTemplate(head), holes);
  };
  static const fragment::Shape k_unit = shape("", {"this_value", "variant_ident"});
  // A newtype's one field is always `__field0`.
  static const fragment::Shape k_newtype = shape("(ref __field0)", {"this_value", "variant_ident"});
  // For a variant `A` of `E` with two fields this gives `E::A(ref __field0, ref __field1) =>`.
  static const fragment::Shape k_tuple =
      shape("(«bindings»)", {"this_value", "variant_ident", "bindings"});
  static const fragment::Shape k_struct =
      shape(" { «bindings» }", {"this_value", "variant_ident", "bindings"});

  // Declared outside the `if` because this_arg keeps its address, which has to stay valid until
  // append_to has run.
  TokenList this_value;
  fragment::Shape::Value this_arg{nullptr, nullptr, &params.this_value_tokens};
  if (params.this_value_tokens.empty()) {
    this_value = platform::to_tokens(params.this_value);
    this_arg = {nullptr, &this_value};
  }
  platform::TokenNode ident = variant.ident;
  // The pattern follows the declared style, not effective_style as the bodies do, since Rust
  // accepts only a pattern that fits the variant's declaration. Where the two styles differ, the
  // head still has the declared shape.
  if (variant.style == Style::Unit || variant.style == Style::Newtype) {
    const std::array<fragment::Shape::Value, 2> values{{this_arg, {&ident, nullptr}}};
    (variant.style == Style::Unit ? k_unit : k_newtype).append_to(arms, values);
    return;
  }
  // A tuple or struct variant without fields gives an empty list here, and so the pattern `()` or
  // `{ }`.
  TokenList bindings = ref_bindings(variant);
  const std::array<fragment::Shape::Value, 3> values{
      {this_arg, {&ident, nullptr}, {nullptr, &bindings}}};
  (variant.style == Style::Struct ? k_struct : k_tuple).append_to(arms, values);
}

const platform::TokenNode& comma() {
  static const platform::TokenNode k_comma = platform::make_punct(',');
  return k_comma;
}

// After the head: an expression and the arm's comma, or a block in braces.
void append_arm_body(TokenList& arms, Fragment body) {
  // A match arm that is a braced block needs no comma after it, while an expression arm does. The
  // braces also keep the block's `let` bindings and local types inside the arm.
  if (body.is_block()) {
    arms.push_back(
        platform::make_group(platform::GroupDelimiter::Brace, std::move(body).take_tokens()));
    return;
  }
  arms.append(std::move(body).take_tokens());
  arms.push_back(comma());
}

// Gives the tokens from `at` up to the first group `span`, as
// respan_call_path does for a whole list.
void respan_path_from(TokenList& list, size_t at, platform::SourceSpan span) {
  // A call-site span leaves the tokens as they are.
  if (span == platform::SourceSpan::call_site()) return;
  // Stopping at the first group limits the span to the path before the parentheses, so the
  // arguments keep their own spans.
  for (size_t i = at; i < list.size() && !list[i].is_group(); ++i) list[i].set_span(span);
}

// The externally tagged call of a unit or newtype variant without
// `serialize_with`, appended to `out`.
void external_call_into(TokenList& out, const Parameters& params, const Variant& variant,
                        uint32_t index) {
  // The final comma that the arm needs is not part of these templates. serialize_variant adds it,
  // so the same tokens can also serve as a plain expression.
  static const TokenTemplate k_unit{
      "_korvo::Serializer::serialize_unit_variant(__serializer, «type_name», «index», "
      "«variant_name»,)"};
  static const TokenTemplate k_newtype{
      "_korvo::Serializer::serialize_newtype_variant(__serializer, «type_name», «index», "
      "«variant_name», «field_expr»,)"};
  const auto& variant_name = variant_name_of(variant);
  // Every style but Unit is treated as a newtype here, so a tuple or struct variant must not be
  // passed in.
  if (effective_style(variant) == Style::Unit) {
    k_unit.expand_into(out, {{"type_name", params.type_name_literal},
                             {"index", variant_index_literal(index)},
                             {"variant_name", variant_name.to_token()}});
    return;
  }
  // `out` may already hold the arms of earlier variants. Taking its size before the expansion lets
  // the respan begin at this call and leave those arms untouched.
  const size_t at = out.size();
  k_newtype.expand_into(out, {{"type_name", params.type_name_literal},
                              {"index", variant_index_literal(index)},
                              {"variant_name", variant_name.to_token()},
                              {"field_expr", newtype_field_expr(params, variant)}});
  respan_path_from(out, at, newtype_field_span(variant));
}

// A skipped variant still gets an arm, as the match would otherwise not be exhaustive. Serializing
// such a value fails at run time with a text such as "the enum variant E::A cannot be serialized".
void skipped_variant_arm(TokenList& arms, const Parameters& params, const Variant& variant) {
  static const TokenTemplate k_arm{
      "«this_value»::«variant_ident» «pattern» => "
      "_korvo::__private::Err(_korvo::ser::Error::custom(«message»)),"};
  static const TokenList k_braces = fragment::frozen("{ .. }");
  static const TokenList k_parens = fragment::frozen("(..)");
  // Stays empty for a unit variant, whose pattern is just the path. The other forms ignore their
  // fields with `..`, so no unused bindings arise.
  TokenList pattern;
  if (variant.style == Style::Struct) pattern = k_braces;
  if (variant.style == Style::Tuple || variant.style == Style::Newtype) pattern = k_parens;
  std::string message = "the enum variant " + params.type_name() + "::" + variant.ident.text +
                        " cannot be serialized";
  k_arm.expand_into(arms, {{"this_value", this_value_of(params)},
                           {"variant_ident", variant.ident},
                           {"pattern", std::move(pattern)},
                           {"message", string_at_call_site(message)}});
}

// `let mut __struct = serialize_struct(.., «len»)?;` then the tag entry,
// then `extra`, then `end`: the unit and newtype forms of the tagged
// representations.
TokenList tagged_struct(const Parameters& params, const std::string& tag,
                        platform::TemplateArg tag_value, uint32_t len, TokenList extra) {
  // `len` has to count the tag and whatever `extra` writes: callers pass 1 with an empty `extra`
  // and 2 with a content entry. The name `__struct` is shared with the content statement built in
  // serialize_adjacently_tagged_variant, so rename it in both places or neither.
  static const TokenTemplate k_body{
      "let mut __struct = _korvo::Serializer::serialize_struct(__serializer, «type_name», "
      "«len»)?; _korvo::ser::SerializeStruct::serialize_field(&mut __struct, «tag», "
      "«tag_value»)?; «extra» _korvo::ser::SerializeStruct::end(__struct)"};
  return k_body.expand({{"type_name", params.type_name_literal},
                        {"len", platform::make_int_literal(len)},
                        {"tag", string_at_call_site(tag)},
                        {"tag_value", std::move(tag_value)},
                        {"extra", std::move(extra)}});
}

}  // namespace

Fragment serialize_enum(const Parameters& params, const std::vector<Variant>& variants,
                        const internals::attr::Container& attrs) {
  // Matching on the dereferenced value works without moving out of it because the patterns bind by
  // `ref`. An enum without variants gives an empty match, which Rust accepts for such a type.
  static const TokenTemplate k_body{"match *«self» { «arms» }"};
  static const TokenTemplate k_unrecognized{
      "ref unrecognized => _korvo::__private::Err(_korvo::ser::Error::custom("
      "_korvo::__private::ser::CannotSerializeVariant(unrecognized))),"};
  // Indices are passed on as uint32_t, and this check keeps the cast in the loop from losing bits.
  if (variants.size() > UINT32_MAX) {
    throw platform::InternalError("assertion failed: variants.len() as u64 <= u64::from(u32::MAX)");
  }
  TokenList arms;
  // An arm is about 16 tokens at its top level.
  arms.reserve(16 * variants.size());
  for (size_t i = 0; i < variants.size(); ++i) {
    serialize_variant(arms, params, variants[i], static_cast<uint32_t>(i), attrs);
  }
  // Rust demands a catch-all arm when matching a `#[non_exhaustive]` enum of another crate. It
  // goes last, since it would shadow any arm placed after it.
  if (params.is_remote && attrs.non_exhaustive()) arms.append(k_unrecognized.expand({}));
  return Fragment::Expr(k_body.expand({{"self", params.self_ident}, {"arms", std::move(arms)}}));
}

void serialize_variant(TokenList& arms, const Parameters& params, const Variant& variant,
                       uint32_t index, const internals::attr::Container& attrs) {
  // Tested before the head is appended, because the skipped arm brings its own pattern and would
  // otherwise follow a second head.
  if (variant.attrs.skip_serializing()) {
    skipped_variant_arm(arms, params, variant);
    return;
  }

  variant_head(arms, params, variant);
  const auto& tag = attrs.tag();
  // The variant's own untagged attribute wins over the container's tag, so one enum can mix tagged
  // and untagged variants.
  const bool untagged = variant.attrs.untagged() || tag.is_untagged();
  const Style style = effective_style(variant);
  // serialize_externally_tagged_variant would yield the same tokens for these variants, as it also
  // goes through external_call_into. This path only saves the temporary list.
  if (!untagged && tag.is_external() && variant.attrs.serialize_with() == nullptr &&
      (style == Style::Unit || style == Style::Newtype)) {
    // The common call goes straight into the arms.
    external_call_into(arms, params, variant, index);
    arms.push_back(comma());
    return;
  }
  // A placeholder that each branch below replaces.
  Fragment body = Fragment::Expr({});
  // The order matters: untagged is ruled out first, then external and internal, so the last branch
  // can take the tag as adjacent and read both its names.
  if (untagged) {
    body = serialize_untagged_variant(params, variant);
  } else if (tag.is_external()) {
    body = serialize_externally_tagged_variant(params, variant, index);
  } else if (tag.is_internal()) {
    body = serialize_internally_tagged_variant(params, variant, tag.tag());
  } else {
    body = serialize_adjacently_tagged_variant(params, variant, index, tag.tag(), tag.content());
  }
  append_arm_body(arms, std::move(body));
}

Fragment serialize_externally_tagged_variant(const Parameters& params, const Variant& variant,
                                             uint32_t index) {
  static const TokenTemplate k_with{
      "_korvo::Serializer::serialize_newtype_variant(__serializer, «type_name», «index», "
      "«variant_name», «variant_wrapper»,)"};

  const auto& variant_name = variant_name_of(variant);
  // With `serialize_with` the variant is written as a newtype variant whatever its declared style.
  // The wrapper holds references to all its fields and is the one value.
  if (variant.attrs.serialize_with() != nullptr) {
    return Fragment::Expr(k_with.expand({{"type_name", params.type_name_literal},
                                         {"index", variant_index_literal(index)},
                                         {"variant_name", variant_name.to_token()},
                                         {"variant_wrapper", variant_wrapper(params, variant)}}));
  }
  switch (effective_style(variant)) {
    case Style::Unit:
    case Style::Newtype: {
      TokenList call;
      external_call_into(call, params, variant, index);
      return Fragment::Expr(std::move(call));
    }
    // The tuple and struct forms receive the index and name through their kind object, and the
    // field list separately.
    case Style::Tuple:
      return serialize_tuple_variant(TupleVariantKind::ExternallyTagged(index, variant_name),
                                     params, variant.fields);
    case Style::Struct:
      break;
  }
  return serialize_struct_variant(StructVariantKind::ExternallyTagged(index, variant_name), params,
                                  variant.fields, params.type_name_literal);
}

Fragment serialize_internally_tagged_variant(const Parameters& params, const Variant& variant,
                                             const std::string& tag) {
  // The helper gets the inner value together with the tag and variant name, because the tag has to
  // end up among the entries the value itself writes.
  static const TokenTemplate k_tagged_newtype{
      "_korvo::__private::ser::serialize_tagged_newtype(__serializer, «enum_ident», "
      "«variant_text», «tag», «variant_name», «value»,)"};

  const auto& variant_name = variant_name_of(variant);
  // Only the newtype call names the enum and variant in text.
  auto tagged_newtype = [&](platform::TemplateArg value) {
    return k_tagged_newtype.expand({{"enum_ident", string_at_call_site(params.type_name())},
                                    {"variant_text", string_at_call_site(variant.ident.text)},
                                    {"tag", string_at_call_site(tag)},
                                    {"variant_name", variant_name.to_token()},
                                    {"value", std::move(value)}});
  };
  // Tested before the style, so a tuple variant with `serialize_with` is handled here and does not
  // reach the throw at the end.
  if (variant.attrs.serialize_with() != nullptr) {
    return Fragment::Expr(tagged_newtype(variant_wrapper(params, variant)));
  }
  switch (effective_style(variant)) {
    case Style::Unit:
      // The tokens contain a `let` statement, so they are returned as a block and get braces in
      // append_arm_body.
      return Fragment::Block(tagged_struct(params, tag, variant_name.to_token(), 1, {}));
    case Style::Newtype: {
      TokenList call = tagged_newtype(newtype_field_expr(params, variant));
      internals::respan::respan_call_path(call, newtype_field_span(variant));
      return Fragment::Expr(std::move(call));
    }
    case Style::Struct:
      return serialize_struct_variant(StructVariantKind::InternallyTagged(tag, variant_name),
                                      params, variant.fields, params.type_name_literal);
    // Leaves the switch for the InternalError below: a tuple variant has no internally tagged form
    // here.
    case Style::Tuple:
      break;
  }
  throw platform::InternalError(
      "internal error: entered unreachable code: checked in korvo_derive_internals");
}

Fragment serialize_adjacently_tagged_variant(const Parameters& params, const Variant& variant,
                                             uint32_t index, const std::string& tag,
                                             const std::string& content) {
  // The tag's value carries the variant's index as well as its name, so a serializer can pick
  // either.
  static const TokenTemplate k_variant_value{
      "&_korvo::__private::ser::AdjacentlyTaggedEnumVariant { enum_name: «type_name», "
      "variant_index: «index», variant_name: «variant_name», }"};
  static const TokenTemplate k_content{
      "_korvo::ser::SerializeStruct::serialize_field(&mut __struct, «content», «value»)?;"};
  // This text ends up inside the wrapper's own `serialize`, so `__serializer` means that method's
  // parameter and not the serializer of the enum.
  static const TokenTemplate k_serialize_wrapper{
      "_korvo::Serialize::serialize(«variant_wrapper», __serializer)"};
  // The comma after every binding makes a single field the one-element tuple pattern `(a,)`;
  // without it the parentheses would mean nothing. The tuple holds shared references, so it is
  // Copy and can be read out of `&self`. A binding may go unused when its field is skipped, hence
  // the `allow`.
  static const TokenTemplate k_wrapper_body{
      "#[allow(unused_variables)] let («( «binding», )*») = self.data; «inner»"};
  static const TokenTemplate k_with_declarations{"«declarations» «body»"};

  const auto& variant_name = variant_name_of(variant);
  auto variant_value = [&] {
    return k_variant_value.expand({{"type_name", params.type_name_literal},
                                   {"index", variant_index_literal(index)},
                                   {"variant_name", variant_name.to_token()}});
  };
  const bool has_with = variant.attrs.serialize_with() != nullptr;
  if (!has_with) {
    const Style style = effective_style(variant);
    if (style == Style::Unit) {
      // A unit variant has no content, so the struct has only the tag entry and length 1.
      return Fragment::Block(tagged_struct(params, tag, variant_value(), 1, {}));
    }
    if (style == Style::Newtype) {
      TokenList content_stmt = k_content.expand({{"content", string_at_call_site(content)},
                                                 {"value", newtype_field_expr(params, variant)}});
      internals::respan::respan_call_path(content_stmt, newtype_field_span(variant));
      return Fragment::Block(
          tagged_struct(params, tag, variant_value(), 2, std::move(content_stmt)));
    }
  }

  Fragment inner = Fragment::Expr({});
  if (has_with) {
    inner = Fragment::Expr(
        k_serialize_wrapper.expand({{"variant_wrapper", variant_wrapper(params, variant)}}));
  } else if (variant.style == Style::Tuple) {
    // The tag is written outside the wrapper, so the content uses the untagged kind and carries no
    // variant name or index of its own.
    inner = serialize_tuple_variant(TupleVariantKind::Untagged(), params, variant.fields);
  } else if (variant.style == Style::Struct) {
    inner = serialize_struct_variant(StructVariantKind::Untagged(), params, variant.fields,
                                     variant_name.to_token());
  } else {
    throw platform::InternalError("internal error: entered unreachable code");
  }
  // The same names serve twice: as values captured in the wrapper's instance and as the pattern
  // that unpacks them in its body. Both keep the field order, which field_types also follows.
  std::vector<TokenList> bindings = variant_bindings(variant);
  TokenList body =
      k_wrapper_body.expand({{"binding", bindings}, {"inner", fragment::Stmts(std::move(inner))}});
  // The wrapper's parameter has to be called `__serializer`, because the inner code refers to it
  // by that name. The last flag asks for a lifetime only if there are references to hold.
  const WrapperSpec spec{"__AdjacentlyTagged", "data", "__serializer", false, !bindings.empty()};
  Wrapper wrapper =
      wrapper_template(params, spec, field_types(variant.fields), bindings, std::move(body));
  TokenList content_stmt = k_content.expand(
      {{"content", string_at_call_site(content)}, {"value", std::move(wrapper.instance)}});
  // As a block, the result keeps `__AdjacentlyTagged` local to its arm, so several variants can
  // each declare a type of that name.
  return Fragment::Block(k_with_declarations.expand(
      {{"declarations", std::move(wrapper.declarations)},
       {"body", tagged_struct(params, tag, variant_value(), 2, std::move(content_stmt))}}));
}

Fragment serialize_untagged_variant(const Parameters& params, const Variant& variant) {
  static const TokenTemplate k_with{
      "_korvo::Serialize::serialize(«variant_wrapper», __serializer)"};
  // Neither name nor index is passed on, so different unit variants give the same output.
  static const TokenTemplate k_unit{"_korvo::Serializer::serialize_unit(__serializer)"};
  static const TokenTemplate k_newtype{"_korvo::Serialize::serialize(«field_expr», __serializer)"};

  if (variant.attrs.serialize_with() != nullptr) {
    return Fragment::Expr(k_with.expand({{"variant_wrapper", variant_wrapper(params, variant)}}));
  }
  switch (effective_style(variant)) {
    case Style::Unit:
      return Fragment::Expr(k_unit.expand({}));
    case Style::Newtype: {
      TokenList call = k_newtype.expand({{"field_expr", newtype_field_expr(params, variant)}});
      internals::respan::respan_call_path(call, newtype_field_span(variant));
      return Fragment::Expr(std::move(call));
    }
    case Style::Tuple:
      return serialize_tuple_variant(TupleVariantKind::Untagged(), params, variant.fields);
    case Style::Struct:
      break;
  }
  // Only the Struct style gets here, as the other cases have returned.
  return serialize_struct_variant(StructVariantKind::Untagged(), params, variant.fields,
                                  params.type_name_literal);
}

}  // namespace korvo::ser
