// The `visit_map` method: one slot per field filled by key, unknown keys
// skipped, rejected or buffered for the flattened fields.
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

// With is_flattened this splits the fields three ways: read by key, flattened, or neither.
// Skipping wins over flattening, so a field marked with both falls into the third group. The test
// has to match the one in identified_fields, because the arms built here name __Field variants by
// the names collected there.
bool is_identified(const Field& field) {
  return !field.attrs.skip_deserializing() && !field.attrs.flatten();
}

bool is_flattened(const Field& field) {
  return !field.attrs.skip_deserializing() && field.attrs.flatten();
}

// The arm of the field's key, appended to `arms`: its value read, unless it
// was read before. `ty` is the field's type, printed.
void key_arm(TokenList& arms, const Parameters& params, const Field& field,
             const platform::TokenNode& name, TokenList ty) {
  static const TokenTemplate k_with{
      "{ «wrapper» match _korvo::de::MapAccess::next_value::<«wrapper_ty»>(&mut __map) { "
      "_korvo::__private::Ok(__wrapper) => __wrapper.value, _korvo::__private::Err(__err) => { "
      "return _korvo::__private::Err(__err); } } }"};
  static const TokenTemplate k_head{"_korvo::de::MapAccess::next_value::<«ty»>"};
  constexpr std::string_view k_arm_text =
      "__Field::«name» => { if _korvo::__private::Option::is_some(&«name») { return "
      "_korvo::__private::Err(<__A::Error as _korvo::de::Error>::duplicate_field(«key_name»)); "
      "} «name» = _korvo::__private::Some(";
  static const TokenTemplate k_arm{std::string(k_arm_text) + "«read»); }"};
  // The call spelled out, so that the head spanned at the field is moved once.
  static const fragment::Shape k_arm_call(
      TokenTemplate(std::string(k_arm_text) + "«head»(&mut __map)?); }"),
      {"name", "key_name", "head"});

  platform::TokenNode key_name = field.attrs.name().deserialize_name().to_token();
  if (const auto* path = field.attrs.deserialize_with()) {
    WithWrapper wrapper = wrap_deserialize_field_with(params, field.ty, *path);
    TokenList read = k_with.expand(
        {{"wrapper", std::move(wrapper.decl)}, {"wrapper_ty", std::move(wrapper.type)}});
    arms.append(k_arm.expand(
        {{"name", name}, {"key_name", std::move(key_name)}, {"read", std::move(read)}}));
    return;
  }
  TokenList head = k_head.expand({{"ty", std::move(ty)}}, struct_parts::span_of(field.syntax));
  platform::TokenNode ident = name;
  const std::array<fragment::Shape::Value, 3> values{{{&ident}, {&key_name}, {nullptr, &head}}};
  k_arm_call.append_to(arms, values);
}

// What a key that names no field does. The struct's own tag key is the only
// one `__Field::__ignore` stands for under `deny_unknown_fields`.
TokenList other_arm(const internals::attr::Container& attrs, bool flatten,
                    const std::string* own_tag) {
  static const TokenTemplate k_collect{
      "__Field::__other(__name) => { __collect.push(_korvo::__private::Some((__name, "
      "_korvo::de::MapAccess::next_value(&mut __map)?))); }"};
  static const TokenTemplate k_ignore{
      "_ => { let _ = _korvo::de::MapAccess::next_value::<_korvo::de::IgnoredAny>(&mut "
      "__map)?; }"};
  if (flatten) return k_collect.expand({});
  if (attrs.deny_unknown_fields() && own_tag == nullptr) return {};
  return k_ignore.expand({});
}

TokenList key_loop(std::span<const Field> fields, const internals::attr::Container& attrs,
                   const std::string* own_tag, TokenList arms) {
  static const TokenTemplate k_impossible{
      "_korvo::__private::Option::map(_korvo::de::MapAccess::next_key::<__Field>(&mut __map)?, "
      "|__impossible| match __impossible {});"};
  static const TokenTemplate k_while{
      "while let _korvo::__private::Some(__key) = "
      "_korvo::de::MapAccess::next_key::<__Field>(&mut __map)? { match __key { «arms» } }"};
  bool all_skipped = true;
  for (const Field& field : fields) all_skipped = all_skipped && field.attrs.skip_deserializing();
  // `__Field` has no variant then: the key can only be an error.
  if (attrs.deny_unknown_fields() && all_skipped && own_tag == nullptr) {
    return k_impossible.expand({});
  }
  return k_while.expand({{"arms", std::move(arms)}});
}

TokenList flattened_read(const Field& field, const platform::TokenNode& name) {
  static const TokenTemplate k_read{
      "let «name»: «ty» = «func»(_korvo::__private::de::FlatMapDeserializer(&mut __collect, "
      "_korvo::__private::PhantomData))?;"};
  static const TokenTemplate k_deserialize{"_korvo::de::Deserialize::deserialize"};
  const auto* path = field.attrs.deserialize_with();
  TokenList func = path != nullptr ? platform::to_tokens(*path)
                                   : k_deserialize.expand({}, struct_parts::span_of(field.syntax));
  return k_read.expand(
      {{"name", name}, {"ty", platform::to_tokens(field.ty)}, {"func", std::move(func)}});
}

// Under `deny_unknown_fields` the first entry left once the flattened fields
// are read is refused; the struct's own tag key, buffered like any other, is
// not.
TokenList unknown_check(const std::string* own_tag) {
  static const TokenTemplate k_check{
      "if let _korvo::__private::Some(_korvo::__private::Some((__key, _))) = "
      "__collect.into_iter().filter(«filter»).next() { if let "
      "_korvo::__private::Some(__key) = __key.as_str() { return "
      "_korvo::__private::Err(_korvo::de::Error::custom(format_args!(\"unknown field `{}`\", "
      "&__key))); } else { return "
      "_korvo::__private::Err(_korvo::de::Error::custom(format_args!(\"unexpected map "
      "key\"))); } }"};
  static const TokenTemplate k_is_some{"_korvo::__private::Option::is_some"};
  static const TokenTemplate k_not_tag{
      "|__entry| match __entry { _korvo::__private::Some((__key, _)) => __key.as_str() != "
      "_korvo::__private::Some(«tag»), _korvo::__private::None => false, }"};
  TokenList filter = own_tag == nullptr
                         ? k_is_some.expand({})
                         : k_not_tag.expand({{"tag", platform::make_string_literal(*own_tag)}});
  return k_check.expand({{"filter", std::move(filter)}});
}

}  // namespace

TokenList deserialize_map_method(const TokenList& struct_path, const Parameters& params,
                                 std::span<const Field> fields,
                                 const internals::attr::Container& attrs, bool has_flatten,
                                 const std::string* own_tag) {
  static const TokenTemplate k_collect{
      "let mut __collect = _korvo::__private::Vec::<_korvo::__private::Option<("
      "_korvo::__private::de::Content, _korvo::__private::de::Content)>>::new();"};
  static const TokenTemplate k_method{
      "#[inline] fn visit_map<__A>(self, mut __map: __A) -> "
      "_korvo::__private::Result<Self::Value, __A::Error> where __A: "
      "_korvo::de::MapAccess<«delife»>, { «slots» «collect» «key_loop» «default» «takes» "
      "«flattened» «unknown_check» _korvo::__private::Ok(«value») }"};
  // Per field read by key, a slot and a take, each appended to its list.
  static const fragment::Shape k_slot(
      TokenTemplate("let mut «name»: _korvo::__private::Option<«ty»> = _korvo::__private::None;"),
      {"name", "ty"});
  // A missing expression is followed by the arm's comma, a block is not.
  auto take = [](std::string_view comma) {
    return fragment::Shape(
        TokenTemplate("let «name» = match «name» { _korvo::__private::Some(«name») => «name», "
                      "_korvo::__private::None => «missing»" +
                      std::string(comma) + " };"),
        {"name", "missing"});
  };
  static const fragment::Shape k_take_expr = take(",");
  static const fragment::Shape k_take_block = take("");

  TokenList slots;
  TokenList takes;
  TokenList arms;
  TokenList flattened;
  std::vector<struct_parts::MemberValue> inits;
  slots.reserve(k_slot.size() * fields.size());
  takes.reserve(k_take_expr.size() * fields.size());
  // A key arm is 7 tokens at its top level, the arm for other keys at most 7.
  arms.reserve(7 * fields.size() + 7);
  inits.reserve(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    platform::TokenNode ident = field_i(i);
    if (is_identified(field)) {
      TokenList ty = platform::to_tokens(field.ty);
      {
        platform::TokenNode name = ident;
        const std::array<fragment::Shape::Value, 2> values{{{&name}, {nullptr, nullptr, &ty}}};
        k_slot.append_to(slots, values);
      }
      key_arm(arms, params, field, ident, std::move(ty));
      fragment::Fragment value = expr_is_missing(field, attrs);
      const bool is_block = value.is_block();
      TokenList missing = fragment::Expr(std::move(value));
      platform::TokenNode name = ident;
      const std::array<fragment::Shape::Value, 2> values{{{&name}, {nullptr, &missing}}};
      (is_block ? k_take_block : k_take_expr).append_to(takes, values);
      inits.emplace_back(std::move(ident));
    } else if (is_flattened(field)) {
      flattened.append(flattened_read(field, ident));
      inits.emplace_back(std::move(ident));
    } else {
      inits.push_back(fragment::Expr(expr_is_missing(field, attrs)));
    }
  }
  arms.append(other_arm(attrs, has_flatten, own_tag));

  TokenList value = struct_parts::struct_value(struct_path, fields, std::move(inits), true);
  return k_method.expand(
      {{"delife", delife(params)},
       {"slots", std::move(slots)},
       {"collect", has_flatten ? k_collect.expand({}) : TokenList{}},
       {"key_loop", key_loop(fields, attrs, own_tag, std::move(arms))},
       {"default", struct_parts::let_default(params, fields, attrs)},
       {"takes", std::move(takes)},
       {"flattened", std::move(flattened)},
       {"unknown_check",
        has_flatten && attrs.deny_unknown_fields() ? unknown_check(own_tag) : TokenList{}},
       {"value", struct_parts::into_this_type(params, std::move(value))}});
}

}  // namespace korvo::de
