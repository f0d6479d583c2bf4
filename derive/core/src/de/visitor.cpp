#include "src/de/visitor.hpp"

#include <string>
#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/template.hpp"

namespace korvo::de {

using platform::TokenList;
using platform::TokenTemplate;

namespace {

constexpr std::string_view k_decl_text =
    "#[doc(hidden)] struct «name» «de_impl_generics» «where_clause» { "
    "marker: _korvo::__private::PhantomData<«this_type» «ty_generics»>, "
    "lifetime: _korvo::__private::PhantomData<&«delife» ()>, }";
constexpr std::string_view k_impl_text =
    "#[automatically_derived] impl «de_impl_generics» _korvo::de::Visitor<«delife»> for «name» "
    "«de_ty_generics» «where_clause» { type Value = «this_type» «ty_generics»; «( «methods» )*» "
    "}";

}  // namespace

TokenList visitor_decl(const Parameters& params, std::string_view name) {
  static const TokenTemplate k_decl{k_decl_text};
  const SplitGenerics& split = split_with_de_lifetime(params);
  return k_decl.expand({{"name", platform::make_ident(name)},
                        {"de_impl_generics", split.de_impl_generics},
                        {"where_clause", split.where_clause},
                        {"this_type", params.printed.this_type},
                        {"ty_generics", split.ty_generics},
                        {"delife", delife(params)}});
}

// One template for both, so that neither is moved again into the other.
TokenList visitor_skeleton(const Parameters& params, std::string_view name,
                           std::vector<TokenList> methods) {
  static const TokenTemplate k_skeleton{std::string(k_decl_text) + " " + std::string(k_impl_text)};
  const SplitGenerics& split = split_with_de_lifetime(params);
  return k_skeleton.expand({{"name", platform::make_ident(name)},
                            {"de_impl_generics", split.de_impl_generics},
                            {"where_clause", split.where_clause},
                            {"this_type", params.printed.this_type},
                            {"ty_generics", split.ty_generics},
                            {"delife", delife(params)},
                            {"de_ty_generics", split.de_ty_generics},
                            {"methods", std::move(methods)}});
}

TokenList visitor_skeleton(const Parameters& params, std::string_view name, TokenList methods) {
  std::vector<TokenList> one;
  one.push_back(std::move(methods));
  return visitor_skeleton(params, name, std::move(one));
}

TokenList visitor_value(const Parameters& params, std::string_view name) {
  static const TokenTemplate k_value{
      "«name» { marker: _korvo::__private::PhantomData::<«this_type» «ty_generics»>, "
      "lifetime: _korvo::__private::PhantomData, }"};
  return k_value.expand({{"name", platform::make_ident(name)},
                         {"this_type", params.printed.this_type},
                         {"ty_generics", split_with_de_lifetime(params).ty_generics}});
}

// The text becomes one string literal token and is written with `write_str`, which does no
// formatting, so braces in it come out unchanged.
TokenList expecting_method(std::string_view expecting) {
  static const TokenTemplate k_expecting{
      "fn expecting(&self, __formatter: &mut _korvo::__private::Formatter) -> "
      "_korvo::__private::fmt::Result { _korvo::__private::Formatter::write_str(__formatter, "
      "«expecting») }"};
  return k_expecting.expand({{"expecting", platform::make_string_literal(expecting)}});
}

}  // namespace korvo::de
