// The container model: the parsed item with its `korvo` attributes, its
// variants or fields with theirs, the shape of every field list and the final
// names after the rename rules. Names and attributes are owned; types,
// generics and syntax nodes are borrowed from the parsed item, which outlives
// the model.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/one_of.hpp"
#include "platform/syntax.hpp"
#include "src/internals/attr.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/mod.hpp"

namespace korvo::internals::ast {

// The shape of a field list.
enum class Style : uint8_t {
  Struct,   // braced, possibly empty
  Tuple,    // parenthesised, any number of fields but one
  Newtype,  // parenthesised, exactly one field
  Unit,     // no field list at all
};

struct Field {
  // Reads the attributes of the field at `index` of its list straight into
  // place; `variant_attrs` is null for a struct's own fields.
  Field(const ctxt::Ctxt& cx, size_t index, const platform::FieldSyntax& field,
        const attr::Variant* variant_attrs, const attr::Default& container_default, Derive derive);

  // The name, or the position (from 0, call-site span) of an unnamed field.
  platform::MemberSyntax member;
  attr::Field attrs;
  const platform::TypeSyntax& ty;
  // Field-level errors and spanned generated calls point here.
  const platform::FieldSyntax& syntax;
};

struct Variant {
  // Reads the variant's attributes; the fields come after, as they read them.
  Variant(const ctxt::Ctxt& cx, const platform::VariantSyntax& variant);

  platform::TokenNode ident;
  attr::Variant attrs;
  Style style = Style::Unit;
  std::vector<Field> fields;
  const platform::VariantSyntax& syntax;
};

struct Data {
  struct Enum {
    std::vector<Variant> variants;
  };
  struct Struct {
    Style style;
    std::vector<Field> fields;
  };
  platform::OneOf<Enum, Struct> body;

  bool is_enum() const { return platform::holds_alternative<Enum>(body); }
  // Null for the other kind.
  const Enum* as_enum() const { return platform::get_if<Enum>(&body); }
  Enum* as_enum() { return platform::get_if<Enum>(&body); }
  const Struct* as_struct() const { return platform::get_if<Struct>(&body); }
  Struct* as_struct() { return platform::get_if<Struct>(&body); }

  // Every field: variant by variant for an enum, in order for a struct.
  std::vector<const Field*> all_fields() const;
  // Some field has a `getter`.
  bool has_getter() const;
};

struct Container {
  // Reads the item's attributes; from_ast builds the body after.
  Container(const ctxt::Ctxt& cx, const platform::ItemSyntax& item);

  platform::TokenNode ident;
  attr::Container attrs;
  Data data;
  const platform::GenericsSyntax& generics;
  // Container-level errors are spanned by the whole item.
  const platform::ItemSyntax& syntax;

  // Reads the attributes, builds the body, applies the rename rules and runs
  // the consistency checks, recording every problem in `cx`. Nothing for a
  // union.
  static std::optional<Container> from_ast(const ctxt::Ctxt& cx, const platform::ItemSyntax& item,
                                           Derive derive);
};

std::vector<Variant> enum_from_ast(const ctxt::Ctxt& cx,
                                   const platform::SeparatedList<platform::VariantSyntax>& variants,
                                   const attr::Default& container_default, Derive derive);

// `variant_attrs` is null for a struct's own fields.
std::pair<Style, std::vector<Field>> struct_from_ast(const ctxt::Ctxt& cx,
                                                     const platform::FieldsSyntax& fields,
                                                     const attr::Variant* variant_attrs,
                                                     const attr::Default& container_default,
                                                     Derive derive);

std::vector<Field> fields_from_ast(const ctxt::Ctxt& cx,
                                   const platform::SeparatedList<platform::FieldSyntax>& fields,
                                   const attr::Variant* variant_attrs,
                                   const attr::Default& container_default, Derive derive);

}  // namespace korvo::internals::ast
