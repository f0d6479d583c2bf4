// The body of a unit struct: a visitor that accepts a unit value.
#include <utility>
#include <vector>

#include "platform/template.hpp"
#include "src/de/struct_parts.hpp"
#include "src/de/structs.hpp"
#include "src/de/visitor.hpp"

namespace korvo::de {

using platform::TokenList;
using platform::TokenTemplate;

fragment::Fragment deserialize_unit_struct(const Parameters& params,
                                           const internals::attr::Container& attrs) {
  static const TokenTemplate k_visit_unit{
      "#[inline] fn visit_unit<__E>(self) -> _korvo::__private::Result<Self::Value, __E> where "
      "__E: _korvo::de::Error, { _korvo::__private::Ok(«this_value») }"};
  static const TokenTemplate k_body{
      "«skeleton» _korvo::Deserializer::deserialize_unit_struct(__deserializer, «type_name», "
      "«visitor»,)"};

  const std::string expecting =
      struct_parts::expecting_or(attrs, "unit struct " + params.type_name());
  std::vector<TokenList> methods;
  methods.push_back(expecting_method(expecting));
  methods.push_back(k_visit_unit.expand({{"this_value", params.printed.this_value}}));
  return fragment::Fragment::Block(
      k_body.expand({{"skeleton", visitor_skeleton(params, "__Visitor", std::move(methods))},
                     {"type_name", struct_parts::type_name_literal(attrs)},
                     {"visitor", visitor_value(params, "__Visitor")}}));
}

}  // namespace korvo::de
