// Expected-text builders and output pickers shared by the struct, tuple and
// map expansion tests of the Deserialize side. The builders spell out the
// fixed frames (visitor skeleton, visitor value, expecting method) for a
// container without generics, so that a case reads as what differs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/token.hpp"
#include "support/de_expansion.hpp"
#include "support/expansion.hpp"

namespace korvo::de::expect {

inline std::string expecting(std::string_view text) {
  return "fn expecting(&self, __formatter: &mut _korvo::__private::Formatter) -> "
         "_korvo::__private::fmt::Result { _korvo::__private::Formatter::write_str(__formatter, "
         "\"" +
         std::string(text) + "\") } ";
}

// The visitor declaration and impl for `ty`, whose methods are `methods`.
inline std::string skeleton(std::string_view ty, std::string_view methods) {
  return "#[doc(hidden)] struct __Visitor<'de> { marker: _korvo::__private::PhantomData<" +
         std::string(ty) +
         ">, lifetime: _korvo::__private::PhantomData<&'de ()>, } #[automatically_derived] "
         "impl<'de> _korvo::de::Visitor<'de> for __Visitor<'de> { type Value = " +
         std::string(ty) + "; " + std::string(methods) + " } ";
}

inline std::string visitor(std::string_view ty) {
  return "__Visitor { marker: _korvo::__private::PhantomData::<" + std::string(ty) +
         ">, lifetime: _korvo::__private::PhantomData, }";
}

inline std::string visit_seq(std::string_view param, std::string_view body) {
  return "#[inline] fn visit_seq<__A>(self, " + std::string(param) +
         ": __A) -> _korvo::__private::Result<Self::Value, __A::Error> where __A: "
         "_korvo::de::SeqAccess<'de>, { " +
         std::string(body) + " } ";
}

inline std::string visit_map(std::string_view body) {
  return "#[inline] fn visit_map<__A>(self, mut __map: __A) -> "
         "_korvo::__private::Result<Self::Value, __A::Error> where __A: "
         "_korvo::de::MapAccess<'de>, { " +
         std::string(body) + " } ";
}

// `let «var» = match next_element::<«ty»> { … None => «missing», };`
inline std::string element(std::string_view var, std::string_view ty, std::string_view missing) {
  return "let " + std::string(var) + " = match _korvo::de::SeqAccess::next_element::<" +
         std::string(ty) +
         ">(&mut __seq)? { _korvo::__private::Some(__value) => __value, _korvo::__private::None "
         "=> " +
         std::string(missing) + ", }; ";
}

inline std::string invalid_length(int index, std::string_view text) {
  return "return _korvo::__private::Err(_korvo::de::Error::invalid_length(" +
         std::to_string(index) + "usize, &\"" + std::string(text) + "\"))";
}

inline std::string slot(std::string_view var, std::string_view ty) {
  return "let mut " + std::string(var) + ": _korvo::__private::Option<" + std::string(ty) +
         "> = _korvo::__private::None; ";
}

// The key arm of a field read without a `deserialize_with` path.
inline std::string arm(std::string_view var, std::string_view key, std::string_view ty) {
  const std::string v(var);
  return "__Field::" + v + " => { if _korvo::__private::Option::is_some(&" + v +
         ") { return _korvo::__private::Err(<__A::Error as "
         "_korvo::de::Error>::duplicate_field(\"" +
         std::string(key) + "\")); } " + v +
         " = _korvo::__private::Some(_korvo::de::MapAccess::next_value::<" + std::string(ty) +
         ">(&mut __map)?); } ";
}

inline const char* const k_ignore_arm =
    "_ => { let _ = _korvo::de::MapAccess::next_value::<_korvo::de::IgnoredAny>(&mut __map)?; } ";

inline std::string key_loop(std::string_view arms) {
  return "while let _korvo::__private::Some(__key) = "
         "_korvo::de::MapAccess::next_key::<__Field>(&mut __map)? { match __key { " +
         std::string(arms) + " } } ";
}

// `let «var» = match «var» { Some(«var») => «var», None => «missing» };`;
// `missing` brings its own comma when it is an expression.
inline std::string take(std::string_view var, std::string_view missing) {
  const std::string v(var);
  return "let " + v + " = match " + v + " { _korvo::__private::Some(" + v + ") => " + v +
         ", _korvo::__private::None => " + std::string(missing) + " }; ";
}

inline std::string missing_field(std::string_view key) {
  return "_korvo::__private::de::missing_field(\"" + std::string(key) + "\")?";
}

namespace detail {

inline const platform::TokenList* find_method(const platform::TokenList& list,
                                              std::string_view name) {
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    if (!list[i].is_ident("fn") || !list[i + 1].is_ident(name)) continue;
    for (size_t j = i + 2; j < list.size(); ++j) {
      if (list[j].is_group(platform::GroupDelimiter::Brace)) return &list[j].children;
    }
  }
  for (const auto& node : list) {
    if (!node.is_group()) continue;
    if (const auto* found = find_method(node.children, name)) return found;
  }
  return nullptr;
}

}  // namespace detail

// The children of the brace group that is the body of `fn «name»`, searched
// depth first; fails the test when there is none.
inline platform::TokenList method_body(const platform::TokenList& list, std::string_view name) {
  const platform::TokenList* found = detail::find_method(list, name);
  if (found == nullptr) {
    ADD_FAILURE() << "no method " << name << " in " << platform::to_string(list);
    return {};
  }
  return *found;
}

inline bool has_method(const platform::TokenList& list, std::string_view name) {
  return detail::find_method(list, name) != nullptr;
}

// The parenthesised parameters of `fn «name»`, searched depth first.
inline platform::TokenList method_params(const platform::TokenList& list, std::string_view name) {
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    if (!list[i].is_ident("fn") || !list[i + 1].is_ident(name)) continue;
    for (size_t j = i + 2; j < list.size(); ++j) {
      if (list[j].is_group(platform::GroupDelimiter::Parenthesis)) return list[j].children;
    }
  }
  for (const auto& node : list) {
    if (!node.is_group()) continue;
    platform::TokenList found = method_params(node.children, name);
    if (!found.empty()) return found;
  }
  return {};
}

// The top-level `const «name» … ;` of a block; empty when there is none.
inline platform::TokenList const_item(const platform::TokenList& block, std::string_view name) {
  for (size_t i = 0; i + 1 < block.size(); ++i) {
    if (!block[i].is_ident("const") || !block[i + 1].is_ident(name)) continue;
    platform::TokenList out;
    for (size_t j = i; j < block.size(); ++j) {
      out.push_back(block[j]);
      if (block[j].is_punct(';')) break;
    }
    return out;
  }
  return {};
}

inline bool contains_ident(const platform::TokenList& list, std::string_view text) {
  for (const auto& node : list) {
    if (node.is_ident(text)) return true;
    if (node.is_group() && contains_ident(node.children, text)) return true;
  }
  return false;
}

// The final expression of a block: the tokens after its last top-level `;`
// or brace group.
inline platform::TokenList final_expr(const platform::TokenList& block) {
  size_t from = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i].is_punct(';') || block[i].is_group(platform::GroupDelimiter::Brace)) from = i + 1;
  }
  return korvo::testing::slice(block, from, static_cast<long>(block.size()));
}

// A struct body without the field identifier in front: from the attribute of
// the visitor declaration on.
inline platform::TokenList after_field_identifier(const platform::TokenList& body) {
  for (size_t i = 2; i + 1 < body.size(); ++i) {
    if (body[i].is_ident("struct") && body[i + 1].is_ident("__Visitor")) {
      return korvo::testing::slice(body, i - 2, static_cast<long>(body.size()));
    }
  }
  ADD_FAILURE() << "no visitor in " << platform::to_string(body);
  return {};
}

// `support` is the Rust code the item needs to compile on its own, for the
// rustc check of the expansions.
inline platform::TokenList body_of(std::string_view item, std::string_view support = {}) {
  return korvo::testing::deserialize_fn_body(korvo::testing::expand_deserialize_ok(item, support));
}

}  // namespace korvo::de::expect
