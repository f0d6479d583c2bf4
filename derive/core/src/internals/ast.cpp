/*
 * Turns a parsed item into the container model: attributes first, then the body, then the final
 * names and the consistency checks. Container::from_ast drives this; enum_from_ast and
 * struct_from_ast build the body and leave each list that is not a unit to fields_from_ast.
 * Attributes are read from the outside in, because reading a field takes its variant's attributes
 * and the container's default, while renaming waits for the finished body. Problems are recorded
 * in the shared `cx` and building carries on, so one run can report several; a union yields no
 * model.
 */
#include "src/internals/ast.hpp"

#include "src/internals/check.hpp"

namespace korvo::internals::ast {

using platform::FieldsSyntax;
using platform::ItemBodySyntax;

namespace {

// An unnamed field is named by its position: the second field of `(A, B)` has index 1 and becomes
// member 1. A named field ignores the index and keeps the span of its identifier.
platform::MemberSyntax member_of(size_t index, const platform::FieldSyntax& field) {
  platform::MemberSyntax member;
  if (field.ident) {
    member.member = *field.ident;
    member.span = field.ident->span;
  } else {
    // Positions of more than 2^32 fields cannot be member names.
    platform::internal_assert(index <= UINT32_MAX, "too many fields");
    member.member = static_cast<uint32_t>(index);
    member.span = platform::SourceSpan::call_site();
  }
  return member;
}

}  // namespace

// `index` feeds both the member and the attribute reader, so it must be the position in the full
// list. The reference members rule out assigning one Field to another; lists are built by
// construction and moved whole.
Field::Field(const ctxt::Ctxt& cx, size_t index, const platform::FieldSyntax& field,
             const attr::Variant* variant_attrs, const attr::Default& container_default,
             Derive derive)
    : member(member_of(index, field)),
      attrs(attr::Field::from_ast(cx, index, field, variant_attrs, container_default, derive)),
      ty(field.ty),
      syntax(field) {}

// `style` and `fields` keep their defaults, those of a unit variant, until enum_from_ast fills
// them in.
Variant::Variant(const ctxt::Ctxt& cx, const platform::VariantSyntax& variant)
    : ident(variant.ident), attrs(attr::Variant::from_ast(cx, variant)), syntax(variant) {}

namespace {

// Every field of every variant, or of the struct, in order, until `f` says stop.
template <class F>
bool any_field(const Data& data, F&& f) {
  // A true result from `f` leaves both loops at once, so a caller that has to visit every field
  // must return false. A body without fields gives false and never calls `f`.
  if (const Data::Enum* e = data.as_enum()) {
    for (const Variant& variant : e->variants) {
      for (const Field& field : variant.fields) {
        if (f(field)) return true;
      }
    }
  } else if (const Data::Struct* s = data.as_struct()) {
    for (const Field& field : s->fields) {
      if (f(field)) return true;
    }
  }
  return false;
}

}  // namespace

// Walks the fields twice, to count and then to collect, so that `out` is allocated once. The
// pointers lead into the model's own vectors and dangle when those are resized or destroyed.
std::vector<const Field*> Data::all_fields() const {
  size_t count = 0;
  any_field(*this, [&](const Field&) {
    ++count;
    return false;
  });
  std::vector<const Field*> out;
  out.reserve(count);
  any_field(*this, [&](const Field& field) {
    out.push_back(&field);
    return false;
  });
  return out;
}

bool Data::has_getter() const {
  return any_field(*this, [](const Field& field) { return field.attrs.getter() != nullptr; });
}

namespace {

// The container's `rename_all` renames the variants of an enum and the
// fields of a struct; a variant's fields follow the variant's own rules, each
// side falling back to the container's `rename_all_fields`. Only deserializing
// reads the accepted names, so serializing leaves the deserialize names out.
void apply_rename_rules(Data& data, const attr::Container& attrs, Derive derive) {
  const bool accept = derive == Derive::Deserialize;
  if (Data::Enum* e = data.as_enum()) {
    for (Variant& variant : e->variants) {
      variant.attrs.rename_by_rules(attrs.rename_all_rules(), accept);
      // Merged per side: if the variant sets only a camelCase serialize rule and the container's
      // rename_all_fields is snake_case on both sides, the fields get camelCase for serializing
      // and snake_case for deserializing.
      attr::RenameAllRules field_rules =
          variant.attrs.rename_all_rules().or_(attrs.rename_all_fields_rules());
      for (Field& field : variant.fields) field.attrs.rename_by_rules(field_rules, accept);
    }
  } else if (Data::Struct* s = data.as_struct()) {
    // rename_all_fields plays no part here: ContainerReader rejects it on anything but an enum and
    // leaves both sides None.
    for (Field& field : s->fields) field.attrs.rename_by_rules(attrs.rename_all_rules(), accept);
  }
}

// Untagged variants are tried after the tagged ones, so they must come last.
void check_untagged_order(const ctxt::Ctxt& cx, const std::vector<Variant>& variants) {
  // The size means "no tagged variant", as no index can equal it. For untagged, tagged, untagged
  // the loop ends with 1, so the variant at 0 is reported and the one at 2 is not.
  size_t last_tagged = variants.size();
  for (size_t i = 0; i < variants.size(); ++i) {
    if (!variants[i].attrs.untagged()) last_tagged = i;
  }
  if (last_tagged == variants.size()) return;
  for (size_t i = 0; i < last_tagged; ++i) {
    if (variants[i].attrs.untagged()) {
      cx.error_spanned_by(variants[i].ident,
                          "all variants with the #[korvo(untagged)] attribute must be placed at "
                          "the end of the enum");
    }
  }
}

}  // namespace

Container::Container(const ctxt::Ctxt& cx, const platform::ItemSyntax& item)
    : ident(item.ident),
      attrs(attr::Container::from_ast(cx, item)),
      generics(item.generics),
      syntax(item) {}

std::optional<Container> Container::from_ast(const ctxt::Ctxt& cx, const platform::ItemSyntax& item,
                                             Derive derive) {
  // Built in place and returned as is: the model is large.
  std::optional<Container> cont(std::in_place, cx, item);
  // Both references lead into `cont`, so neither may be used after the reset in the union case.
  Data& data = cont->data;
  const attr::Container& attrs = cont->attrs;
  switch (item.body.kind) {
    case ItemBodySyntax::Kind::Enum:
      data.body = Data::Enum{enum_from_ast(cx, item.body.variants, attrs.default_(), derive)};
      break;
    case ItemBodySyntax::Kind::Struct: {
      auto [style, fields] =
          struct_from_ast(cx, item.body.fields, nullptr, attrs.default_(), derive);
      data.body = Data::Struct{style, std::move(fields)};
      break;
    }
    case ItemBodySyntax::Kind::Union:
      cx.error_spanned_by(item, "Korvo does not support derive for unions");
      cont.reset();
      return cont;
  }
  // This order matters: the rules need the complete body, and the checks then see the final names.
  apply_rename_rules(data, attrs, derive);
  check::check(cx, *cont, derive);
  return cont;
}

std::vector<Variant> enum_from_ast(const ctxt::Ctxt& cx,
                                   const platform::SeparatedList<platform::VariantSyntax>& variants,
                                   const attr::Default& container_default, Derive derive) {
  std::vector<Variant> out;
  out.reserve(variants.size());
  for (const platform::VariantSyntax& variant : variants) {
    // The fields read the variant's attributes in place; `out` does not grow
    // meanwhile.
    Variant& v = out.emplace_back(cx, variant);
    auto [style, fields] = struct_from_ast(cx, variant.fields, &v.attrs, container_default, derive);
    v.style = style;
    v.fields = std::move(fields);
  }
  // Needs the whole list, since an untagged variant is misplaced only if a tagged one follows it.
  check_untagged_order(cx, out);
  return out;
}

std::pair<Style, std::vector<Field>> struct_from_ast(const ctxt::Ctxt& cx,
                                                     const FieldsSyntax& fields,
                                                     const attr::Variant* variant_attrs,
                                                     const attr::Default& container_default,
                                                     Derive derive) {
  switch (fields.kind) {
    case FieldsSyntax::Kind::Named:
      return {Style::Struct,
              fields_from_ast(cx, fields.fields, variant_attrs, container_default, derive)};
    case FieldsSyntax::Kind::Unnamed:
      // The count alone decides: `(A)` is Newtype, `()` and `(A, B)` are Tuple. Fields with skip
      // attributes count too.
      return {fields.fields.size() == 1 ? Style::Newtype : Style::Tuple,
              fields_from_ast(cx, fields.fields, variant_attrs, container_default, derive)};
    case FieldsSyntax::Kind::Unit:
      break;
  }
  return {Style::Unit, {}};
}

std::vector<Field> fields_from_ast(const ctxt::Ctxt& cx,
                                   const platform::SeparatedList<platform::FieldSyntax>& fields,
                                   const attr::Variant* variant_attrs,
                                   const attr::Default& container_default, Derive derive) {
  std::vector<Field> out;
  out.reserve(fields.size());
  // Advances for each field whatever its attributes say, so positions match the type as written.
  size_t index = 0;
  for (const platform::FieldSyntax& field : fields) {
    out.emplace_back(cx, index, field, variant_attrs, container_default, derive);
    ++index;
  }
  return out;
}

}  // namespace korvo::internals::ast
