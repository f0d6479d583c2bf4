// Fixtures and expected-text builders for the enum expansion tests of the
// Deserialize side: a model of an enum with its parameters, so that the enum
// generators can be called directly, and the fixed frames they print for a
// container without generics.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "de_struct_expect.hpp"
#include "platform/token.hpp"
#include "src/de/enums.hpp"
#include "src/de/parameters.hpp"
#include "support/expansion.hpp"
#include "support/model.hpp"

namespace korvo::de::enum_expect {

// An enum's model and parameters, built as the Deserialize derive builds them.
class Enum {
 public:
  explicit Enum(std::string_view item)
      : model_(item, internals::Derive::Deserialize), params_(Parameters::new_(model_.cont())) {}

  const Parameters& params() const { return params_; }
  const internals::attr::Container& attrs() const { return model_.cont().attrs; }
  Variants variants() const { return model_.cont().data.as_enum()->variants; }
  const internals::ast::Variant& variant(size_t i) const { return variants()[i]; }

 private:
  korvo::testing::Model model_;
  Parameters params_;
};

inline platform::TokenList ident(std::string_view text) {
  return platform::TokenList{platform::make_ident(text)};
}

// The tokens after the generated variant identifier (`enum __Field` and its
// visitor and impls), which open every tagged body.
inline platform::TokenList after_identifier(const platform::TokenList& body) {
  for (size_t i = 0; i + 1 < body.size(); ++i) {
    if (!body[i].is_ident("for") || !body[i + 1].is_ident("__Field")) continue;
    for (size_t j = i + 2; j < body.size(); ++j) {
      if (body[j].is_group(platform::GroupDelimiter::Brace)) {
        return korvo::testing::slice(body, j + 1, static_cast<long>(body.size()));
      }
    }
  }
  ADD_FAILURE() << "no variant identifier in " << platform::to_string(body);
  return {};
}

// The tokens before that point: the variant identifier itself.
inline platform::TokenList identifier_of(const platform::TokenList& body) {
  const size_t rest = after_identifier(body).size();
  return korvo::testing::slice(body, 0, static_cast<long>(body.size() - rest));
}

// The children of the brace group after `match «scrutinee…»`, the scrutinee
// being the tokens of `scrutinee`; searched depth first.
inline const platform::TokenList* find_match(const platform::TokenList& list,
                                             std::string_view scrutinee) {
  platform::TokenList want = korvo::testing::rust(scrutinee);
  for (size_t i = 0; i + want.size() + 1 < list.size(); ++i) {
    if (!list[i].is_ident("match")) continue;
    bool same = true;
    for (size_t k = 0; k < want.size() && same; ++k) same = list[i + 1 + k] == want[k];
    const auto& group = list[i + 1 + want.size()];
    if (same && group.is_group(platform::GroupDelimiter::Brace)) return &group.children;
  }
  for (const auto& node : list) {
    if (!node.is_group()) continue;
    if (const auto* found = find_match(node.children, scrutinee)) return found;
  }
  return nullptr;
}

inline platform::TokenList match_arms(const platform::TokenList& list, std::string_view scrutinee) {
  const platform::TokenList* found = find_match(list, scrutinee);
  if (found == nullptr) {
    ADD_FAILURE() << "no match " << scrutinee << " in " << platform::to_string(list);
    return {};
  }
  return *found;
}

// The variants of the generated `enum __Field { … }`.
inline platform::TokenList field_enum(const platform::TokenList& list) {
  for (size_t i = 0; i + 2 < list.size(); ++i) {
    if (!list[i].is_ident("enum") || !list[i + 1].is_ident("__Field")) continue;
    for (size_t j = i + 2; j < list.size(); ++j) {
      if (list[j].is_group(platform::GroupDelimiter::Brace)) return list[j].children;
    }
  }
  ADD_FAILURE() << "no enum __Field in " << platform::to_string(list);
  return {};
}

// True when the tokens of `text` stand, in a row, in `list` or in a group of it.
inline bool contains_tokens(const platform::TokenList& list, std::string_view text) {
  platform::TokenList want = korvo::testing::rust(text);
  for (size_t i = 0; i + want.size() <= list.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < want.size() && same; ++k) same = list[i + k] == want[k];
    if (same) return true;
  }
  for (const auto& node : list) {
    if (node.is_group() && contains_tokens(node.children, text)) return true;
  }
  return false;
}

// The `__DeserializeWith` wrapper declaration of a container `E` without
// generics, for the value type `ty` read by `path`.
inline std::string wrapper(std::string_view ty, std::string_view path) {
  return "#[doc(hidden)] struct __DeserializeWith<'de> { value: " + std::string(ty) +
         ", phantom: _korvo::__private::PhantomData<E>, lifetime: "
         "_korvo::__private::PhantomData<&'de ()>, } #[automatically_derived] impl<'de> "
         "_korvo::Deserialize<'de> for __DeserializeWith<'de> { fn "
         "deserialize<__D>(__deserializer: "
         "__D) -> _korvo::__private::Result<Self, __D::Error> where __D: "
         "_korvo::Deserializer<'de>, { _korvo::__private::Ok(__DeserializeWith { value: " +
         std::string(path) +
         "(__deserializer)?, phantom: _korvo::__private::PhantomData, lifetime: "
         "_korvo::__private::PhantomData, }) } } ";
}

inline std::string variants_const(std::string_view names) {
  return "#[doc(hidden)] const VARIANTS: &'static [&'static str] = &[" + std::string(names) + "]; ";
}

}  // namespace korvo::de::enum_expect
