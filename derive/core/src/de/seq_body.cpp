// The `visit_seq` method: the fields read one element after another.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/de/fields.hpp"
#include "src/de/struct_parts.hpp"
#include "src/de/structs.hpp"

namespace korvo::de {

using internals::ast::Field;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

std::string seq_expecting(const internals::attr::Container& attrs, std::string_view expecting,
                          uint64_t count) {
  if (const std::string* text = attrs.expecting()) return *text;
  std::string out(expecting);
  if (count == 1) return out + " with 1 element";
  return out + " with " + std::to_string(count) + " elements";
}

// `let «var» = match «head»(&mut __seq)? { … };`: the plain read of a field.
constexpr std::string_view k_read_call_text =
    "let «var» = match «head»(&mut __seq)? { _korvo::__private::Some(__value) => __value, "
    "_korvo::__private::None => «missing_seq», };";

// `_korvo::de::SeqAccess::next_element::<«ty»>`, spanned at the field.
TokenList next_element_head(const Field& field) {
  static const TokenTemplate k_head{"_korvo::de::SeqAccess::next_element::<«field_ty»>"};
  return k_head.expand({{"field_ty", platform::to_tokens(field.ty)}},
                       struct_parts::span_of(field.syntax));
}

// `let «var» = match «next element» { … };`, the next element read as an option.
TokenList read_stmt(const Parameters& params, const Field& field, TokenList var,
                    TokenList missing_seq) {
  static const TokenTemplate k_with{
      "{ «wrapper» _korvo::__private::Option::map(_korvo::de::SeqAccess::next_element::"
      "<«wrapper_ty»>(&mut __seq)?, |__wrap| __wrap.value) }"};
  static const TokenTemplate k_read{
      "let «var» = match «visit» { _korvo::__private::Some(__value) => __value, "
      "_korvo::__private::None => «missing_seq», };"};
  // The call spelled out, so that the head spanned at the field is moved once.
  static const TokenTemplate k_read_call{k_read_call_text};

  if (const auto* path = field.attrs.deserialize_with()) {
    WithWrapper wrapper = wrap_deserialize_field_with(params, field.ty, *path);
    TokenList visit = k_with.expand(
        {{"wrapper", std::move(wrapper.decl)}, {"wrapper_ty", std::move(wrapper.type)}});
    return k_read.expand({{"var", std::move(var)},
                          {"visit", std::move(visit)},
                          {"missing_seq", std::move(missing_seq)}});
  }
  return k_read_call.expand({{"var", std::move(var)},
                             {"head", next_element_head(field)},
                             {"missing_seq", std::move(missing_seq)}});
}

std::string method_text(std::string_view stmts) {
  std::string text =
      "#[inline] fn visit_seq<__A>(self, «seq_param»: __A) -> "
      "_korvo::__private::Result<Self::Value, __A::Error> where __A: "
      "_korvo::de::SeqAccess<«delife»>, { «let_default» ";
  text += stmts;
  text += " _korvo::__private::Ok(«result») }";
  return text;
}

}  // namespace

TokenList deserialize_seq_method(const TokenList& type_path, const Parameters& params,
                                 std::span<const Field> fields, bool is_struct,
                                 const internals::attr::Container& attrs,
                                 std::string_view expecting, bool reads_any) {
  static const TokenTemplate k_skipped{"let «var» = «missing»;"};
  static const TokenTemplate k_method{method_text("«( «stmts» )*»")};
  // When every field is read plainly, their statements are a repetition of
  // the method's template, built in place.
  static const TokenTemplate k_method_plain{
      method_text(std::string("«( ") + std::string(k_read_call_text) + " )*»")};
  static const TokenTemplate k_mut_seq{"mut __seq"};

  bool all_plain = true;
  for (const Field& field : fields) {
    all_plain =
        all_plain && !field.attrs.skip_deserializing() && field.attrs.deserialize_with() == nullptr;
  }
  const platform::TokenNode text = platform::make_string_literal(
      seq_expecting(attrs, expecting, struct_parts::count_read(fields)));
  std::vector<TokenList> stmts;
  std::vector<TokenList> read_vars;
  std::vector<TokenList> heads;
  std::vector<TokenList> missing;
  std::vector<TokenList> vars;
  (all_plain ? read_vars : stmts).reserve(fields.size());
  if (all_plain) {
    heads.reserve(fields.size());
    missing.reserve(fields.size());
  }
  vars.reserve(fields.size());
  uint64_t index = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    TokenList var = platform::to_tokens(field_i(i));
    if (all_plain) {
      read_vars.push_back(var);
      heads.push_back(next_element_head(field));
      missing.push_back(expr_is_missing_seq(index, field, attrs, text));
      ++index;
    } else if (field.attrs.skip_deserializing()) {
      stmts.push_back(k_skipped.expand(
          {{"var", var}, {"missing", fragment::ExprArg(expr_is_missing(field, attrs))}}));
    } else {
      stmts.push_back(
          read_stmt(params, field, var, expr_is_missing_seq(index, field, attrs, text)));
      ++index;
    }
    vars.push_back(std::move(var));
  }

  TokenList result = struct_parts::struct_value(type_path, fields, std::move(vars), is_struct);
  TokenList seq_param =
      reads_any ? k_mut_seq.expand({}) : platform::to_tokens(platform::make_ident("_"));
  if (all_plain) {
    return k_method_plain.expand(
        {{"seq_param", std::move(seq_param)},
         {"delife", delife(params)},
         {"let_default", struct_parts::let_default(attrs)},
         {"var", std::move(read_vars)},
         {"head", std::move(heads)},
         {"missing_seq", std::move(missing)},
         {"result", struct_parts::into_this_type(params, std::move(result))}});
  }
  return k_method.expand({{"seq_param", std::move(seq_param)},
                          {"delife", delife(params)},
                          {"let_default", struct_parts::let_default(attrs)},
                          {"stmts", std::move(stmts)},
                          {"result", struct_parts::into_this_type(params, std::move(result))}});
}

}  // namespace korvo::de
