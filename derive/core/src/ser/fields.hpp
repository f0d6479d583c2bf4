// Per-field statements of struct-like and tuple-like bodies, the length they
// announce, and the wrapper that carries borrowed values to other
// serialization code (`__SerializeWith`, `__AdjacentlyTagged`, `__EnumFlatten`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/function_ref.hpp"
#include "platform/syntax.hpp"
#include "platform/template.hpp"
#include "platform/token.hpp"
#include "src/internals/ast.hpp"
#include "src/ser/parameters.hpp"

namespace korvo::ser {

// The runtime trait a struct-like body writes its fields through.
enum class StructTrait : uint8_t { SerializeMap, SerializeStruct, SerializeStructVariant };
// The runtime trait a tuple-like body writes its elements through.
enum class TupleTrait : uint8_t { SerializeTuple, SerializeTupleStruct, SerializeTupleVariant };

// The method paths, every token at `span`.
platform::TokenList serialize_field(StructTrait kind, platform::SourceSpan span);
// None for the map form, which has no way to skip a field.
std::optional<platform::TokenList> skip_field(StructTrait kind, platform::SourceSpan span);
platform::TokenList serialize_element(TupleTrait kind, platform::SourceSpan span);

using Fields = std::vector<internals::ast::Field>;

// Appends one statement per field that is not `skip_serializing`, in
// declaration order, to `out`. With `is_enum` the values are the variant
// pattern's bindings.
void serialize_tuple_struct_visitor(platform::TokenList& out, const Fields& fields,
                                    const Parameters& params, bool is_enum, TupleTrait kind);
void serialize_struct_visitor(platform::TokenList& out, const Fields& fields,
                              const Parameters& params, bool is_enum, StructTrait kind);
// Top-level tokens of a plain field's statement, for sizing a body's list.
constexpr size_t k_field_stmt_size = 13;

// rustc overflows its own stack on a sum of some 5,000 terms. Past this many
// terms a length announces all its `1`s as one number, followed by the
// conditional terms in order, summed in parenthesised chunks of at most this
// many when there are more.
constexpr size_t k_max_len_terms = 1000;

// Appends `«init» + «term» ...` over the fields that are not
// `skip_serializing` to `out`; `arg(field, position)` is what a conditional
// term passes to its predicate.
using LenArg = platform::FunctionRef<platform::TokenList(const internals::ast::Field&, uint32_t)>;
void serialize_len(platform::TokenList& out, const platform::TokenList& init, const Fields& fields,
                   const LenArg& arg);
// `(«prefix» «len» «suffix»)`, the arguments of a body's opening call, with
// the length built in place; `prefix` is expanded with `bindings`.
platform::TokenNode len_args(const platform::TokenTemplate& prefix,
                             std::initializer_list<platform::TemplateBinding> bindings,
                             const platform::TokenList& init, const Fields& fields,
                             const LenArg& arg, const platform::TokenList& suffix);

// The wrapper template: a hidden struct holding references with lifetime
// `'__a`, with its own Serialize impl.
struct WrapperSpec {
  std::string_view wrapper;     // «W»
  std::string_view data_field;  // «F»
  std::string_view serializer;  // «P»
  // Whether the struct's generics print as impl generics (`__SerializeWith`)
  // or in full.
  bool generics_as_impl = false;
  bool add_lifetime = false;
};
struct Wrapper {
  platform::TokenList declarations;
  platform::TokenList instance;
};
Wrapper wrapper_template(const Parameters& params, const WrapperSpec& spec,
                         const std::vector<const platform::TypeSyntax*>& types,
                         const std::vector<platform::TokenList>& values, platform::TokenList body);

// `{ «declarations» «instance» }`: a reference to a `__SerializeWith` that
// serializes `values` through `with`.
platform::TokenList wrap_serialize_with(const Parameters& params,
                                        const platform::ExprPathSyntax& with,
                                        const std::vector<const platform::TypeSyntax*>& types,
                                        const std::vector<platform::TokenList>& values);
platform::TokenList wrap_serialize_field_with(const Parameters& params,
                                              const platform::TypeSyntax& type,
                                              const platform::ExprPathSyntax& with,
                                              platform::TokenList value);
platform::TokenList wrap_serialize_variant_with(const Parameters& params,
                                                const platform::ExprPathSyntax& with,
                                                const internals::ast::Variant& variant);

// Whether some field is not `skip_serializing`.
bool any_serialized(const Fields& fields);

// The bindings a variant's match pattern makes: field names, or `__field«i»`.
std::vector<platform::TokenList> variant_bindings(const internals::ast::Variant& variant);
// The binding of field `i`, as above.
platform::TokenNode variant_binding(const internals::ast::Variant& variant, size_t i);
std::vector<const platform::TypeSyntax*> field_types(const Fields& fields);

}  // namespace korvo::ser
