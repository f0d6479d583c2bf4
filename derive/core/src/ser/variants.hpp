// Bodies of tuple and struct enum variants, in the representation the arm
// hands over.
#pragma once

#include <cstdint>
#include <string>

#include "platform/token.hpp"
#include "src/fragment.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/name.hpp"
#include "src/ser/fields.hpp"
#include "src/ser/parameters.hpp"

namespace korvo::ser {

struct TupleVariantKind {
  enum class Kind : uint8_t { ExternallyTagged, Untagged };
  Kind kind = Kind::Untagged;
  // ExternallyTagged only; the type name is the container's.
  uint32_t variant_index = 0;
  const internals::name::Name* variant_name = nullptr;

  static TupleVariantKind ExternallyTagged(uint32_t index,
                                           const internals::name::Name& variant_name) {
    return {Kind::ExternallyTagged, index, &variant_name};
  }
  static TupleVariantKind Untagged() { return {}; }
};

// The tag is owned here, while variant_name is borrowed and must outlive the value. There is no
// type name field as in TupleVariantKind; the struct functions below take a separate Name
// argument.
struct StructVariantKind {
  enum class Kind : uint8_t { ExternallyTagged, InternallyTagged, Untagged };
  Kind kind = Kind::Untagged;
  uint32_t variant_index = 0;                           // ExternallyTagged
  std::string tag;                                      // InternallyTagged
  const internals::name::Name* variant_name = nullptr;  // both tagged kinds

  static StructVariantKind ExternallyTagged(uint32_t index,
                                            const internals::name::Name& variant_name) {
    // The empty braces fill tag, which this kind does not use.
    return {Kind::ExternallyTagged, index, {}, &variant_name};
  }
  static StructVariantKind InternallyTagged(std::string tag,
                                            const internals::name::Name& variant_name) {
    // Index 0 is only a filler that keeps the positions aligned; variant_index has meaning for
    // ExternallyTagged alone.
    return {Kind::InternallyTagged, 0, std::move(tag), &variant_name};
  }
  static StructVariantKind Untagged() { return {}; }
};

// A variant's index as the `u32` literal the serializer calls take.
platform::TokenNode variant_index_literal(uint32_t index);

fragment::Fragment serialize_tuple_variant(const TupleVariantKind& context,
                                           const Parameters& params, const Fields& fields);
// `name` is the string literal of the name the struct form announces.
fragment::Fragment serialize_struct_variant(const StructVariantKind& context,
                                            const Parameters& params, const Fields& fields,
                                            platform::TokenNode name);
fragment::Fragment serialize_struct_variant_with_flatten(const StructVariantKind& context,
                                                         const Parameters& params,
                                                         const Fields& fields,
                                                         platform::TokenNode name);

}  // namespace korvo::ser
