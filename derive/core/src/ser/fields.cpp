/*
 * Generates the Rust statements that write the fields of structs, tuples and enum variants, the
 * length expression that goes with them, and the local wrapper types behind `serialize_with`. The
 * two visitors walk the fields in order: a plain field is copied from a prepared shape, while one
 * with a condition, wrapper, getter or flattening is put together from smaller templates. The
 * statements act on `__korvo_state`, which the surrounding generated code must declare.
 * serialize_len applies the same skip tests as the visitors, so that the announced length agrees
 * with the entries written.
 */
#include "src/ser/fields.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/bound.hpp"
#include "src/fragment.hpp"

namespace korvo::ser {

using internals::ast::Field;
using platform::SourceSpan;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// Picks the trait method by its full path. The map's method is called `serialize_entry`, unlike
// the other two.
std::string_view serialize_field_text(StructTrait kind) {
  switch (kind) {
    case StructTrait::SerializeMap:
      return "_korvo::ser::SerializeMap::serialize_entry";
    case StructTrait::SerializeStruct:
      return "_korvo::ser::SerializeStruct::serialize_field";
    case StructTrait::SerializeStructVariant:
      return "_korvo::ser::SerializeStructVariant::serialize_field";
  }
  throw platform::InternalError("unknown struct trait");
}

// Only the plain tuple's method is called `serialize_element`; the other two traits name theirs
// `serialize_field`.
std::string_view serialize_element_text(TupleTrait kind) {
  switch (kind) {
    case TupleTrait::SerializeTuple:
      return "_korvo::ser::SerializeTuple::serialize_element";
    case TupleTrait::SerializeTupleStruct:
      return "_korvo::ser::SerializeTupleStruct::serialize_field";
    case TupleTrait::SerializeTupleVariant:
      return "_korvo::ser::SerializeTupleVariant::serialize_field";
  }
  throw platform::InternalError("unknown tuple trait");
}

// How a plainly written field's value is reached.
enum class PlainValue : uint8_t { Binding, Borrow, BorrowPacked };

// `«method»(&mut __korvo_state, «args»«value»)?;` for each PlainValue: a
// field's whole statement in one template.
std::array<TokenTemplate, 3> plain_stmts(std::string_view method, std::string_view args) {
  // `args` has to bring its own trailing comma. With the key argument, a borrowed field `a`
  // becomes `_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "a", &self.a)?;`.
  auto text = [&](std::string_view value) {
    return std::string(method) + "(&mut __korvo_state, " + std::string(args) + std::string(value) +
           ")?;";
  };
  // The order follows the enumerators of PlainValue, which serve as indices. A binding is already
  // a reference and takes no `&`. The braces in the packed form copy the field into a temporary
  // first, because Rust forbids a reference to an unaligned field; the field's type must therefore
  // be Copy.
  return {TokenTemplate(text("«member»")), TokenTemplate(text("&«self».«member»")),
          TokenTemplate(text("&{«self».«member»}"))};
}

// A plain statement's shape: the statements go straight into the body's list.
class PlainShape {
 public:
  PlainShape(const TokenTemplate& tmpl, bool has_key, PlainValue value)
      : has_key_(has_key), has_self_(value != PlainValue::Binding), shape_(make(tmpl)) {}

  // The visitors multiply this by the number of fields to reserve room up front.
  size_t size() const { return shape_.size(); }

  // `key` and `self` are read only where the statement has them.
  void append_to(TokenList& out, SourceSpan span, platform::TokenNode& key,
                 platform::TokenNode& self, platform::TokenNode& member) const {
    // Values are matched to holes by position, so they are filled in the order key, self, member
    // that make() declares. For a tuple binding only `member` is set and n is 1.
    std::array<fragment::Shape::Value, 3> values;
    size_t n = 0;
    if (has_key_) values[n++].node = &key;
    if (has_self_) values[n++].node = &self;
    values[n++].node = &member;
    shape_.append_to(out, std::span(values.data(), n), span);
  }

 private:
  fragment::Shape make(const TokenTemplate& tmpl) const {
    // These four hole lists must mirror the tests in append_to; a changed order in one place would
    // put tokens in the wrong holes.
    if (has_key_) {
      return has_self_ ? fragment::Shape(tmpl, {"key", "self", "member"})
                       : fragment::Shape(tmpl, {"key", "member"});
    }
    return has_self_ ? fragment::Shape(tmpl, {"self", "member"})
                     : fragment::Shape(tmpl, {"member"});
  }

  // Both flags have to stay declared before shape_. Members are initialised in declaration order,
  // and make() reads the flags while it builds the shape.
  bool has_key_;
  bool has_self_;
  fragment::Shape shape_;
};

// The three statement shapes of one method, one per PlainValue.
std::array<PlainShape, 3> plain_shapes(std::string_view method, bool has_key) {
  // Struct and map statements take a key before the value, tuple statements do not.
  const std::array<TokenTemplate, 3> tmpls = plain_stmts(method, has_key ? "«key», " : "");
  return {PlainShape(tmpls[0], has_key, PlainValue::Binding),
          PlainShape(tmpls[1], has_key, PlainValue::Borrow),
          PlainShape(tmpls[2], has_key, PlainValue::BorrowPacked)};
}

const PlainShape& plain_field_shape(StructTrait kind, PlainValue value) {
  // Rows are indexed by the numeric value of `kind` and columns by that of `value`, so the rows
  // must keep the order of the StructTrait enumerators.
  static const std::array<PlainShape, 3> k_rows[] = {
      plain_shapes(serialize_field_text(StructTrait::SerializeMap), true),
      plain_shapes(serialize_field_text(StructTrait::SerializeStruct), true),
      plain_shapes(serialize_field_text(StructTrait::SerializeStructVariant), true)};
  return k_rows[static_cast<size_t>(kind)][static_cast<size_t>(value)];
}

const PlainShape& plain_element_shape(TupleTrait kind, PlainValue value) {
  // The rows must keep the order of the TupleTrait enumerators, as `kind` is the index.
  static const std::array<PlainShape, 3> k_rows[] = {
      plain_shapes(serialize_element_text(TupleTrait::SerializeTuple), false),
      plain_shapes(serialize_element_text(TupleTrait::SerializeTupleStruct), false),
      plain_shapes(serialize_element_text(TupleTrait::SerializeTupleVariant), false)};
  return k_rows[static_cast<size_t>(kind)][static_cast<size_t>(value)];
}

}  // namespace

// Returns only the method's path, carrying the given span, for statements that are not copied from
// a plain shape.
TokenList serialize_field(StructTrait kind, SourceSpan span) {
  static const TokenTemplate k_map{serialize_field_text(StructTrait::SerializeMap)};
  static const TokenTemplate k_struct{serialize_field_text(StructTrait::SerializeStruct)};
  static const TokenTemplate k_variant{serialize_field_text(StructTrait::SerializeStructVariant)};
  switch (kind) {
    case StructTrait::SerializeMap:
      return k_map.expand({}, span);
    case StructTrait::SerializeStruct:
      return k_struct.expand({}, span);
    case StructTrait::SerializeStructVariant:
      return k_variant.expand({}, span);
  }
  throw platform::InternalError("unknown struct trait");
}

// An empty optional tells the caller that a map has no call for a skipped entry, which is then
// simply left out.
std::optional<TokenList> skip_field(StructTrait kind, SourceSpan span) {
  static const TokenTemplate k_struct{"_korvo::ser::SerializeStruct::skip_field"};
  static const TokenTemplate k_variant{"_korvo::ser::SerializeStructVariant::skip_field"};
  switch (kind) {
    case StructTrait::SerializeMap:
      return std::nullopt;
    case StructTrait::SerializeStruct:
      return k_struct.expand({}, span);
    case StructTrait::SerializeStructVariant:
      return k_variant.expand({}, span);
  }
  throw platform::InternalError("unknown struct trait");
}

// The tuple counterpart of serialize_field, again only the path with the field's span.
TokenList serialize_element(TupleTrait kind, SourceSpan span) {
  static const TokenTemplate k_tuple{serialize_element_text(TupleTrait::SerializeTuple)};
  static const TokenTemplate k_struct{serialize_element_text(TupleTrait::SerializeTupleStruct)};
  static const TokenTemplate k_variant{serialize_element_text(TupleTrait::SerializeTupleVariant)};
  switch (kind) {
    case TupleTrait::SerializeTuple:
      return k_tuple.expand({}, span);
    case TupleTrait::SerializeTupleStruct:
      return k_struct.expand({}, span);
    case TupleTrait::SerializeTupleVariant:
      return k_variant.expand({}, span);
  }
  throw platform::InternalError("unknown tuple trait");
}

namespace {

// Makes an unnamed member, so that position 2 is reached as `self.2`.
platform::MemberSyntax position_member(uint32_t i) {
  return platform::MemberSyntax{i, SourceSpan::call_site()};
}

// No condition, wrapper or getter: the field's statement is one template.
bool is_plain(const Field& field, const Parameters& params, bool is_enum) {
  // Enum fields are reached through the bindings of the match pattern, so remote types and getters
  // matter only for structs. Being packed does not rule a field out, as it has a shape of its own.
  // Flattening is not tested here; serialize_struct_visitor does that itself.
  return field.attrs.skip_serializing_if() == nullptr && field.attrs.serialize_with() == nullptr &&
         (is_enum || (!params.is_remote && field.attrs.getter() == nullptr));
}

// `«pred»(«expr»)` for a field with `skip_serializing_if`.
std::optional<TokenList> skip_condition(const Field& field, const TokenList& expr) {
  static const TokenTemplate k_skip{"«pred»(«expr»)"};
  const auto* pred = field.attrs.skip_serializing_if();
  // No predicate means no guard, which the visitors tell from an engaged optional.
  if (pred == nullptr) return std::nullopt;
  return k_skip.expand({{"pred", platform::to_tokens(*pred)}, {"expr", expr}});
}

TokenList with_wrapped(const Parameters& params, const Field& field, TokenList expr) {
  const auto* with = field.attrs.serialize_with();
  // Without `serialize_with` the expression comes back unchanged, so callers can apply this to
  // each field.
  if (with == nullptr) return expr;
  return wrap_serialize_field_with(params, field.ty, *with, std::move(expr));
}

}  // namespace

void serialize_tuple_struct_visitor(TokenList& out, const Fields& fields, const Parameters& params,
                                    bool is_enum, TupleTrait kind) {
  static const TokenTemplate k_stmt{"«func»(&mut __korvo_state, «expr»)?;"};
  // There is no `else`: a tuple element whose predicate holds is omitted without telling the
  // serializer.
  static const TokenTemplate k_guarded{"if !«skip» { «func»(&mut __korvo_state, «expr»)?; }"};

  // The kind of access is the same for all fields of one call, so the shape is chosen once, ahead
  // of the loop.
  const PlainShape& shape = plain_element_shape(
      kind, is_enum ? PlainValue::Binding
                    : (params.is_packed ? PlainValue::BorrowPacked : PlainValue::Borrow));
  out.reserve_more(fields.size() * shape.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    // `i` still advances past a skipped field, so the next ones keep their declared positions:
    // with field 1 skipped, field 2 is still `__field2` or `self.2`.
    if (field.attrs.skip_serializing()) continue;
    const auto position = static_cast<uint32_t>(i);
    // The common element, its binding or borrow, copied from one shape.
    if (is_plain(field, params, is_enum)) {
      platform::TokenNode self = params.self_ident;
      platform::TokenNode member = is_enum ? platform::format_ident("__field{}", i)
                                           : platform::to_token(position_member(position));
      // Tuple shapes have no key hole, so this empty node is not read.
      platform::TokenNode no_key;
      shape.append_to(out, span_of(field.syntax), no_key, self, member);
      continue;
    }
    TokenList expr = is_enum ? platform::to_tokens(platform::format_ident("__field{}", i))
                             : get_member(params, field, position_member(position));
    // The predicate must be built before the next line, so that it gets the field itself and not
    // the `serialize_with` wrapper.
    std::optional<TokenList> skip = skip_condition(field, expr);
    expr = with_wrapped(params, field, std::move(expr));
    TokenList func = serialize_element(kind, span_of(field.syntax));
    if (skip) {
      k_guarded.expand_into(
          out, {{"skip", std::move(*skip)}, {"func", std::move(func)}, {"expr", std::move(expr)}});
    } else {
      k_stmt.expand_into(out, {{"func", std::move(func)}, {"expr", std::move(expr)}});
    }
  }
}

void serialize_struct_visitor(TokenList& out, const Fields& fields, const Parameters& params,
                              bool is_enum, StructTrait kind) {
  // A flattened field writes its own entries into the open state through FlatMapSerializer, so the
  // statement has no key.
  static const TokenTemplate k_flatten{
      "«serialize»(&«expr», _korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?;"};
  static const TokenTemplate k_serialize{"_korvo::Serialize::serialize"};
  static const TokenTemplate k_field{"«func»(&mut __korvo_state, «key», «expr»)?;"};
  // «ser» is its brace group, which takes the statement without a copy.
  static const TokenTemplate k_guarded{
      "if !«skip» «ser» else { «skip_func»(&mut __korvo_state, «key»)?; }"};
  static const TokenTemplate k_guarded_map{"if !«skip» «ser»"};

  // As in the tuple visitor, one shape serves every plain field of the call.
  const PlainShape& shape = plain_field_shape(
      kind, is_enum ? PlainValue::Binding
                    : (params.is_packed ? PlainValue::BorrowPacked : PlainValue::Borrow));
  out.reserve_more(fields.size() * shape.size());
  for (const Field& field : fields) {
    if (field.attrs.skip_serializing()) continue;
    const SourceSpan field_span = span_of(field.syntax);
    platform::TokenNode key = field.attrs.name().serialize_name().to_token();
    // The common field, its binding or borrow, copied from one shape.
    if (!field.attrs.flatten() && is_plain(field, params, is_enum)) {
      platform::TokenNode self = params.self_ident;
      platform::TokenNode member = platform::to_token(field.member);
      shape.append_to(out, field_span, key, self, member);
      continue;
    }
    TokenList expr =
        is_enum ? platform::to_tokens(field.member) : get_member(params, field, field.member);
    // Taken before wrapping, so that the predicate sees the original field.
    std::optional<TokenList> skip = skip_condition(field, expr);
    expr = with_wrapped(params, field, std::move(expr));

    // Unguarded, the statement goes straight into the list.
    TokenList ser;
    // A guarded statement is collected in `ser`, because it has to go into a brace group before it
    // can join the output.
    TokenList& into = skip ? ser : out;
    if (field.attrs.flatten()) {
      k_flatten.expand_into(
          into, {{"serialize", k_serialize.expand({}, field_span)}, {"expr", std::move(expr)}});
    } else {
      k_field.expand_into(into, {{"func", serialize_field(kind, field_span)},
                                 {"key", skip ? platform::TokenNode(key) : std::move(key)},
                                 {"expr", std::move(expr)}});
    }
    if (!skip) continue;
    platform::TokenNode guarded =
        platform::make_group(platform::GroupDelimiter::Brace, std::move(ser));
    // Structs and struct variants report an omitted key in an `else` branch. Maps have no such
    // call and get the bare `if`.
    if (auto skip_func = skip_field(kind, field_span)) {
      k_guarded.expand_into(out, {{"skip", std::move(*skip)},
                                  {"ser", std::move(guarded)},
                                  {"skip_func", std::move(*skip_func)},
                                  {"key", std::move(key)}});
    } else {
      k_guarded_map.expand_into(out, {{"skip", std::move(*skip)}, {"ser", std::move(guarded)}});
    }
  }
}

// Appends `init` and one term per field that may be written. With `init` as `0` and three fields,
// of which only the middle one has a predicate, the result is `0 + 1 + if pred(arg) { 0 } else { 1
// } + 1`. The parameter `arg` supplies what the predicate is called with.
void serialize_len(TokenList& out, const TokenList& init, const Fields& fields, const LenArg& arg) {
  // `«init» + «term» + …`, built by hand: most terms are the one token `1`,
  // which a repetition would take as a list each. A run of them is copied
  // from one frozen list as one range.
  constexpr size_t k_run = 16;
  // Holds `+ 1` k_run times, 32 tokens in all, so any even-length prefix is a valid run of terms.
  static const TokenList k_plus_ones = [] {
    std::string text;
    for (size_t i = 0; i < k_run; ++i) text += "+ 1 ";
    TokenList tokens = TokenTemplate(text).expand({});
    tokens.freeze();
    return tokens;
  }();
  static const TokenTemplate k_conditional{"if «pred»(«arg») { 0 } else { 1 }"};
  const platform::TokenNode& plus = k_plus_ones[0];
  // Terms are stored in field order, which the second pass relies on when it takes them out one by
  // one.
  std::vector<TokenList> conditional;
  size_t ones = 0;
  size_t total = init.size();
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    if (field.attrs.skip_serializing()) continue;
    const auto* pred = field.attrs.skip_serializing_if();
    if (pred == nullptr) {
      ++ones;
      continue;
    }
    conditional.push_back(k_conditional.expand(
        {{"pred", platform::to_tokens(*pred)}, {"arg", arg(field, static_cast<uint32_t>(i))}}));
    // The extra 1 is the plus sign in front of the term.
    total += 1 + conditional.back().size();
  }
  // Counts terms, not tokens. Folding avoids a very long chain of additions, which the compiler
  // would parse as a deeply nested expression.
  const bool fold = ones + conditional.size() > k_max_len_terms;
  out.reserve_more(total + (fold ? 2 : 2 * ones));
  out.append(init);
  if (fold) {
    // One number for every `1`, ahead of the conditional terms.
    if (ones > 0) {
      out.push_back(plus);
      // Addition makes the order of terms irrelevant to the sum, so 500 plain fields can become a
      // single `+ 500`. The predicates still run in field order.
      out.push_back(platform::make_int_literal(ones));
    }
    if (conditional.size() <= k_max_len_terms) {
      for (TokenList& term : conditional) {
        out.push_back(plus);
        out.append(std::move(term));
      }
      return;
    }
    // Summed in parenthesised chunks, so that no sum rustc reads is longer
    // than the limit however many conditional terms there are.
    for (size_t first = 0; first < conditional.size(); first += k_max_len_terms) {
      size_t end = first + k_max_len_terms;
      // The last chunk may be shorter: with one term more than twice the limit, the chunks hold
      // the limit, the limit and 1.
      if (end > conditional.size()) end = conditional.size();
      TokenList chunk;
      for (size_t i = first; i < end; ++i) {
        // Only between terms, since the plus before the whole chunk is added outside the
        // parentheses.
        if (i > first) chunk.push_back(plus);
        chunk.append(std::move(conditional[i]));
      }
      out.push_back(plus);
      out.push_back(platform::make_group(platform::GroupDelimiter::Parenthesis, std::move(chunk)));
    }
    return;
  }
  size_t next = 0;
  size_t run = 0;
  // Writes the pending plain terms in pieces of at most k_run: a run of 40 is copied as 16, 16 and
  // 8 terms, two tokens each. With an empty run it does nothing.
  auto flush = [&] {
    while (run > 0) {
      const size_t n = run < k_run ? run : k_run;
      out.append(k_plus_ones.data(), k_plus_ones.data() + 2 * n);
      run -= n;
    }
  };
  for (const Field& field : fields) {
    // This pass must repeat the tests of the first one exactly, or `next` would no longer point at
    // the term of the current field.
    if (field.attrs.skip_serializing()) continue;
    if (field.attrs.skip_serializing_if() == nullptr) {
      ++run;
      continue;
    }
    // The plain fields before this one have to be written first to keep the terms in field order.
    flush();
    out.push_back(plus);
    out.append(std::move(conditional[next++]));
  }
  // Covers the plain fields after the last conditional one, or all of them if there is none.
  flush();
}

platform::TokenNode len_args(const TokenTemplate& prefix,
                             std::initializer_list<platform::TemplateBinding> bindings,
                             const TokenList& init, const Fields& fields, const LenArg& arg,
                             const TokenList& suffix) {
  TokenList args;
  // The prefix is a few arguments; a plain length is two tokens a field.
  args.reserve(8 + init.size() + 2 * fields.size() + suffix.size());
  // The order is fixed: prefix, length, suffix. The commas between them have to come from the
  // prefix and suffix, as none is added here.
  prefix.expand_into(args, bindings);
  serialize_len(args, init, fields, arg);
  args.append(suffix);
  return platform::make_group(platform::GroupDelimiter::Parenthesis, std::move(args));
}

// Returns two parts: the declaration of a local struct with its Serialize impl, and an expression
// that borrows an instance of it. `types` and `values` must have the same length and order, and
// each value must be a reference, because the struct stores `&'__a T` for each type.
Wrapper wrapper_template(const Parameters& params, const WrapperSpec& spec,
                         const std::vector<const platform::TypeSyntax*>& types,
                         const std::vector<TokenList>& values, TokenList body) {
  // The phantom field mentions the user's type with all its generics. Rust rejects a struct with
  // unused type parameters, and the borrowed fields alone may not mention them all.
  static const TokenTemplate k_declarations{
      "#[doc(hidden)] struct «W» «G» «where_clause» { «F»: («( &'__a «T», )*»), phantom: "
      "_korvo::__private::PhantomData<«this_type» «ty_generics»>, } #[automatically_derived] impl "
      "«wrapper_impl_generics» _korvo::Serialize for «W» «wrapper_ty_generics» «where_clause» { "
      "fn serialize<__S>(&self, «P»: __S) -> _korvo::__private::Result<__S::Ok, __S::Error> where "
      "__S: _korvo::Serializer, { «body» } }"};
  // In an expression the type arguments of PhantomData need the `::<` form, unlike in the
  // declaration above.
  static const TokenTemplate k_instance{
      "&«W» { «F»: («( «value», )*»), phantom: _korvo::__private::PhantomData::<«this_type» "
      "«ty_generics»>, }"};

  // The lifetime is added only on request, as a parameter `'__a` that no field uses would not
  // compile.
  const platform::GenericsSyntax wrapper_generics =
      spec.add_lifetime ? bound::with_lifetime_bound(params.generics, "'__a") : params.generics;
  // Stays empty when the type has no where clause; otherwise the same clause goes on both the
  // struct and the impl.
  TokenList where_clause;
  if (params.generics.where_clause)
    where_clause = platform::to_tokens(*params.generics.where_clause);
  TokenList impl_generics = platform::to_tokens(platform::ImplGenericsView{wrapper_generics});
  TokenList struct_generics =
      spec.generics_as_impl ? impl_generics : platform::to_tokens(wrapper_generics);
  std::vector<TokenList> type_tokens;
  for (const auto* ty : types) type_tokens.push_back(platform::to_tokens(*ty));
  const TokenList wrapper{platform::make_ident(spec.wrapper)};
  const TokenList data_field{platform::make_ident(spec.data_field)};
  const TokenList this_type = platform::to_tokens(params.this_type);
  // These are the generics of the user's type, without `'__a`. The wrapper's own arguments are
  // taken from wrapper_generics below and include it.
  const TokenList ty_generics = platform::to_tokens(platform::TypeGenericsView{params.generics});

  Wrapper out;
  out.declarations = k_declarations.expand(
      {{"W", wrapper},
       {"G", std::move(struct_generics)},
       {"where_clause", where_clause},
       {"F", data_field},
       {"T", std::move(type_tokens)},
       {"this_type", this_type},
       {"ty_generics", ty_generics},
       {"wrapper_impl_generics", std::move(impl_generics)},
       {"wrapper_ty_generics", platform::to_tokens(platform::TypeGenericsView{wrapper_generics})},
       {"P", platform::make_ident(spec.serializer)},
       {"body", std::move(body)}});
  out.instance = k_instance.expand({{"W", wrapper},
                                    {"F", data_field},
                                    {"value", values},
                                    {"this_type", this_type},
                                    {"ty_generics", ty_generics}});
  return out;
}

TokenList wrap_serialize_with(const Parameters& params, const platform::ExprPathSyntax& with,
                              const std::vector<const platform::TypeSyntax*>& types,
                              const std::vector<TokenList>& values) {
  // Fixed tokens take the span of `with`; `self`, `__s` and the positions
  // are filled in at the call site.
  static const TokenTemplate k_call{"«with»(«( «self».values.«n», )*»«s»)"};
  static const TokenTemplate k_block{"{ «declarations» «instance» }"};

  TokenList with_tokens = platform::to_tokens(with);
  // An empty list has no first token to take a span from.
  const SourceSpan with_span =
      with_tokens.empty() ? SourceSpan::call_site() : with_tokens.front().span;
  std::vector<TokenList> positions;
  for (size_t n = 0; n < values.size(); ++n) {
    positions.push_back(platform::to_tokens(platform::make_int_literal(n)));
  }
  TokenList call = k_call.expand({{"with", std::move(with_tokens)},
                                  {"self", platform::make_ident("self")},
                                  {"n", std::move(positions)},
                                  {"s", platform::make_ident("__s")}},
                                 with_span);
  // The parameter name `__s` has to match the one used in the call above. The lifetime is
  // requested only if there are values to borrow.
  const WrapperSpec spec{"__SerializeWith", "values", "__s", true, !values.empty()};
  Wrapper wrapper = wrapper_template(params, spec, types, values, std::move(call));
  // The braces confine `__SerializeWith` to this expression, so several fields in one function can
  // each have their own.
  return k_block.expand({{"declarations", std::move(wrapper.declarations)},
                         {"instance", std::move(wrapper.instance)}});
}

TokenList wrap_serialize_field_with(const Parameters& params, const platform::TypeSyntax& type,
                                    const platform::ExprPathSyntax& with, TokenList value) {
  // One type and one value make a one-element tuple, which the call reads as `self.values.0`.
  return wrap_serialize_with(params, with, {&type}, {std::move(value)});
}

TokenList wrap_serialize_variant_with(const Parameters& params,
                                      const platform::ExprPathSyntax& with,
                                      const internals::ast::Variant& variant) {
  // Both lists are built by walking variant.fields from the start, which keeps each type next to
  // its value.
  return wrap_serialize_with(params, with, field_types(variant.fields), variant_bindings(variant));
}

std::vector<TokenList> variant_bindings(const internals::ast::Variant& variant) {
  std::vector<TokenList> out;
  out.reserve(variant.fields.size());
  for (size_t i = 0; i < variant.fields.size(); ++i) {
    out.push_back(platform::to_tokens(variant_binding(variant, i)));
  }
  return out;
}

// Gives a named field its own identifier and an unnamed one its position, such as `__field1`. The
// match patterns, the wrappers and the visitors all rely on this naming, so a change here must be
// made in each of them.
platform::TokenNode variant_binding(const internals::ast::Variant& variant, size_t i) {
  const auto* name = variant.fields[i].member.named();
  return name != nullptr ? *name : platform::format_ident("__field{}", i);
}

// False for an empty list. A field that has only a `skip_serializing_if` predicate counts as
// serialized, since its predicate is decided at run time.
bool any_serialized(const Fields& fields) {
  for (const Field& field : fields) {
    if (!field.attrs.skip_serializing()) return true;
  }
  return false;
}

// The pointers refer into `fields`, so the caller must keep that list alive and unchanged while
// using them. Skipped fields are included, in step with variant_bindings.
std::vector<const platform::TypeSyntax*> field_types(const Fields& fields) {
  std::vector<const platform::TypeSyntax*> out;
  for (const Field& field : fields) out.push_back(&field.ty);
  return out;
}

}  // namespace korvo::ser
