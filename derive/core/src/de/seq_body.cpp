// The `visit_seq` method: the fields read one element after another.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/de/fields.hpp"
#include "src/de/struct_parts.hpp"
#include "src/de/structs.hpp"
#include "src/fragment.hpp"

namespace korvo::de {

using internals::ast::Field;
using platform::TokenList;
using platform::TokenTemplate;

namespace {

// A custom text is used as it stands, without a count. Otherwise struct P with two fields read
// gives "struct P with 2 elements"; only 1 takes the singular, so zero reads "0 elements".
std::string seq_expecting(const internals::attr::Container& attrs, std::string_view expecting,
                          uint64_t count) {
  if (const std::string* text = attrs.expecting()) return *text;
  std::string out(expecting);
  if (count == 1) return out + " with 1 element";
  return out + " with " + std::to_string(count) + " elements";
}

// `let «var» = match «head»(&mut __seq)? { … };`, the plain read of a field,
// in three steps so that the head, spanned at the field, is expanded straight
// into the statements.
constexpr std::string_view k_read_start_text = "let «var» = match";
constexpr std::string_view k_read_rest_text =
    "(&mut __seq)? { _korvo::__private::Some(__value) => __value, "
    "_korvo::__private::None => «missing_seq», };";

// `let «var» = match «next element» { … };`, the next element read as an
// option, appended to `stmts`.
void read_stmt(TokenList& stmts, const Parameters& params, const Field& field,
               platform::TokenNode var, TokenList missing_seq) {
  static const TokenTemplate k_with{
      "{ «wrapper» _korvo::__private::Option::map(_korvo::de::SeqAccess::next_element::"
      "<«wrapper_ty»>(&mut __seq)?, |__wrap| __wrap.value) }"};
  static const TokenTemplate k_read{
      "let «var» = match «visit» { _korvo::__private::Some(__value) => __value, "
      "_korvo::__private::None => «missing_seq», };"};
  static const fragment::Shape k_read_start(TokenTemplate(k_read_start_text), {"var"});
  static const TokenTemplate k_head{"_korvo::de::SeqAccess::next_element::<«field_ty»>"};
  static const fragment::Shape k_read_rest(TokenTemplate(k_read_rest_text), {"missing_seq"});

  if (const auto* path = field.attrs.deserialize_with()) {
    WithWrapper wrapper = wrap_deserialize_field_with(params, field.ty, *path);
    TokenList visit = k_with.expand(
        {{"wrapper", std::move(wrapper.decl)}, {"wrapper_ty", std::move(wrapper.type)}});
    k_read.expand_into(stmts, {{"var", std::move(var)},
                               {"visit", std::move(visit)},
                               {"missing_seq", std::move(missing_seq)}});
    return;
  }
  const std::array<fragment::Shape::Value, 1> start{{{&var}}};
  k_read_start.append_to(stmts, start);
  k_head.expand_into(stmts, {{"field_ty", platform::to_tokens(field.ty)}},
                     struct_parts::span_of(field.syntax));
  const std::array<fragment::Shape::Value, 1> rest{{{nullptr, &missing_seq}}};
  k_read_rest.append_to(stmts, rest);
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
  // The statements are built in one list, each where it ends up.
  static const TokenTemplate k_method{method_text("«stmts»")};
  static const TokenTemplate k_mut_seq{"mut __seq"};

  const platform::TokenNode text = platform::make_string_literal(
      seq_expecting(attrs, expecting, struct_parts::count_read(fields)));
  TokenList stmts;
  // A plain read is 22 tokens at its top level and those of the field's type.
  stmts.reserve(24 * fields.size());
  std::vector<struct_parts::MemberValue> vars;
  vars.reserve(fields.size());
  uint64_t index = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    const platform::TokenNode var = field_i(i);
    if (field.attrs.skip_deserializing()) {
      k_skipped.expand_into(
          stmts, {{"var", var}, {"missing", fragment::ExprArg(expr_is_missing(field, attrs))}});
    } else {
      read_stmt(stmts, params, field, var, expr_is_missing_seq(index, field, attrs, text));
      ++index;
    }
    vars.emplace_back(var);
  }

  TokenList result = struct_parts::struct_value(type_path, fields, std::move(vars), is_struct);
  TokenList seq_param =
      reads_any ? k_mut_seq.expand({}) : platform::to_tokens(platform::make_ident("_"));
  return k_method.expand({{"seq_param", std::move(seq_param)},
                          {"delife", delife(params)},
                          {"let_default", struct_parts::let_default(params, fields, attrs)},
                          {"stmts", std::move(stmts)},
                          {"result", struct_parts::into_this_type(params, std::move(result))}});
}

}  // namespace korvo::de
