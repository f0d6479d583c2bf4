// Unit, tuple, newtype and braced struct bodies, and the tuple and struct
// variant bodies the enum generators use.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/token.hpp"
#include "src/de/parameters.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"

namespace korvo::de {

// Takes no field list, since a unit struct has none: the generated visitor returns the ready-made
// value that `params` carries.
fragment::Fragment deserialize_unit_struct(const Parameters& params,
                                           const internals::attr::Container& attrs);

// What a tuple body is generated for.
struct TupleBodyKind {
  // The kind decides which of the other members are meaningful, so build values through the
  // factories below, which keep the three in step.
  enum class Kind : uint8_t { Plain, ExternallyTaggedVariant, UntaggedVariant };
  Kind kind = Kind::Plain;
  // Borrowed, not owned: the node must outlive this object. Null is allowed only for Plain,
  // because the variant kinds dereference it without a check, for instance to put the variant's
  // name in the default expecting text.
  const platform::TokenNode* variant = nullptr;  // the variant kinds
  // Tokens of the expression to read from. The other kinds leave it empty because their generated
  // calls use the fixed names `__deserializer` or `__variant`.
  platform::TokenList deserializer;              // UntaggedVariant

  // The empty braces fall back on the member initializers: Plain, a null variant and no tokens.
  static TupleBodyKind plain() { return {}; }
  // Taking a reference rules out null, but only the address is kept, so pass a node that lives on
  // and not a temporary.
  static TupleBodyKind externally_tagged_variant(const platform::TokenNode& variant) {
    return {Kind::ExternallyTaggedVariant, &variant, {}};
  }
  static TupleBodyKind untagged_variant(const platform::TokenNode& variant,
                                        platform::TokenList deserializer) {
    return {Kind::UntaggedVariant, &variant, std::move(deserializer)};
  }
};

// What a braced body is generated for.
struct StructBodyKind {
  // Has one kind more than TupleBodyKind: internally tagged variants occur here for braced bodies
  // only.
  enum class Kind : uint8_t {
    Plain,
    ExternallyTaggedVariant,
    InternallyTaggedVariant,
    UntaggedVariant
  };
  Kind kind = Kind::Plain;
  // The same borrowing rule as in TupleBodyKind: set for each kind but Plain, and the node must
  // outlive this object.
  const platform::TokenNode* variant = nullptr;  // the variant kinds
  platform::TokenList deserializer;              // InternallyTagged, Untagged

  static StructBodyKind plain() { return {}; }
  static StructBodyKind externally_tagged_variant(const platform::TokenNode& variant) {
    return {Kind::ExternallyTaggedVariant, &variant, {}};
  }
  // An internally tagged variant carries its own deserializer tokens, as an untagged one does,
  // whereas the externally tagged factory leaves them empty.
  static StructBodyKind internally_tagged_variant(const platform::TokenNode& variant,
                                                  platform::TokenList deserializer) {
    return {Kind::InternallyTaggedVariant, &variant, std::move(deserializer)};
  }
  static StructBodyKind untagged_variant(const platform::TokenNode& variant,
                                         platform::TokenList deserializer) {
    return {Kind::UntaggedVariant, &variant, std::move(deserializer)};
  }
};

// `fields` holds every field of the body, skipped ones included.
fragment::Fragment deserialize_tuple(const Parameters& params,
                                     std::span<const internals::ast::Field> fields,
                                     const internals::attr::Container& attrs, TupleBodyKind kind);

// The `visit_newtype_struct` method; `attrs` give a skipped field its value.
platform::TokenList deserialize_newtype_struct(const platform::TokenList& type_path,
                                               const Parameters& params,
                                               const internals::ast::Field& field,
                                               const internals::attr::Container& attrs);

// `#[inline] fn visit_seq…`, its access unused (`_`) unless `reads_any`.
platform::TokenList deserialize_seq_method(const platform::TokenList& type_path,
                                           const Parameters& params,
                                           std::span<const internals::ast::Field> fields,
                                           bool is_struct, const internals::attr::Container& attrs,
                                           std::string_view expecting, bool reads_any);

// `kind` is taken by value, so a caller can move a deserializer token list into it without a copy.
fragment::Fragment deserialize_struct(const Parameters& params,
                                      std::span<const internals::ast::Field> fields,
                                      const internals::attr::Container& attrs, StructBodyKind kind);

// `#[inline] fn visit_map…`: the fields read by key. `own_tag`, the tag key
// a struct writes itself, is let through `deny_unknown_fields`.
platform::TokenList deserialize_map_method(const platform::TokenList& struct_path,
                                           const Parameters& params,
                                           std::span<const internals::ast::Field> fields,
                                           const internals::attr::Container& attrs,
                                           bool has_flatten, const std::string* own_tag);

}  // namespace korvo::de
