#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/ser/fields.hpp"
#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::ser {
namespace {

using korvo::testing::expand_serialize_ok;
using korvo::testing::same_tokens;
using korvo::testing::serialize_fn_body;

// A wide field list: `count` fields of type u8, those in `conditional` with
// `skip_serializing_if = "p"` and those in `skipped` with `skip_serializing`.
struct Layout {
  size_t count;
  std::set<size_t> conditional;
  std::set<size_t> skipped;

  std::string fields(bool named) const {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
      if (conditional.contains(i)) out += "#[korvo(skip_serializing_if = \"p\")] ";
      if (skipped.contains(i)) out += "#[korvo(skip_serializing)] ";
      if (named) out += "f" + std::to_string(i) + ": ";
      out += "u8, ";
    }
    return out;
  }

  // `init` and the terms, one per field in order, or with the `1`s folded
  // into one number ahead of the conditional terms, which are summed in
  // parenthesised chunks when there are more than the limit. `arg` is the
  // member with `#` for the field's position.
  std::string len(const std::string& init, const std::string& arg, bool folded) const {
    auto conditional_term = [&](size_t i) {
      std::string a = arg;
      a.replace(a.find('#'), 1, std::to_string(i));
      return "if p(" + a + ") { 0 } else { 1 }";
    };
    std::string out = init;
    const size_t ones = count - conditional.size() - skipped.size();
    if (!folded) {
      for (size_t i = 0; i < count; ++i) {
        if (skipped.contains(i)) continue;
        out += conditional.contains(i) ? " + " + conditional_term(i) : " + 1";
      }
      return out;
    }
    if (ones > 0) out += " + " + std::to_string(ones);
    const bool chunked = conditional.size() > k_max_len_terms;
    size_t in_chunk = 0;
    for (size_t i : conditional) {
      if (skipped.contains(i)) continue;
      if (!chunked) {
        out += " + " + conditional_term(i);
        continue;
      }
      out += in_chunk == 0 ? " + (" : " + ";
      out += conditional_term(i);
      if (++in_chunk == k_max_len_terms) {
        out += ")";
        in_chunk = 0;
      }
    }
    if (in_chunk > 0) out += ")";
    return out;
  }
};

// The arguments of the body's opening call: the first parenthesized group
// among `body`'s tokens.
platform::TokenList opening_args(const platform::TokenList& body) {
  for (const auto& token : body) {
    if (token.is_group(platform::GroupDelimiter::Parenthesis)) return token.children;
  }
  ADD_FAILURE() << "no opening call: " << platform::to_string(body);
  return {};
}

// The body of the only arm of an enum's match.
platform::TokenList arm_body(const platform::TokenList& body) {
  if (body.empty() || body.back().children.empty()) {
    ADD_FAILURE() << "not a one-arm match: " << platform::to_string(body);
    return {};
  }
  return body.back().children.back().children;
}

struct Shape {
  const char* name;
  std::string (*item)(const std::string& fields);
  bool named;
  bool is_enum;
  // The expected arguments: «len» stands for the length expression.
  std::string args;
  std::string init;
  std::string arg;  // `#` for the position
};

const Shape k_shapes[] = {
    {"braced struct", [](const std::string& f) { return "struct W { " + f + "}"; }, true, false,
     "__serializer, \"W\", «len»", "false as usize", "&self.f#"},
    {"tagged braced struct",
     [](const std::string& f) { return "#[korvo(tag = \"t\")] struct W { " + f + "}"; }, true,
     false, "__serializer, \"W\", «len»", "true as usize", "&self.f#"},
    {"tuple struct", [](const std::string& f) { return "struct W(" + f + ");"; }, false, false,
     "__serializer, \"W\", «len»", "0", "&self.#"},
    {"tuple variant", [](const std::string& f) { return "enum E { V(" + f + ") }"; }, false, true,
     "__serializer, \"E\", 0u32, \"V\", «len»", "0", "__field#"},
    {"untagged tuple variant",
     [](const std::string& f) { return "#[korvo(untagged)] enum E { V(" + f + ") }"; }, false, true,
     "__serializer, «len»", "0", "__field#"},
    {"struct variant", [](const std::string& f) { return "enum E { V { " + f + "} }"; }, true, true,
     "__serializer, \"E\", 0u32, \"V\", «len»,", "0", "f#"},
    {"internally tagged struct variant",
     [](const std::string& f) { return "#[korvo(tag = \"t\")] enum E { V { " + f + "} }"; }, true,
     true, "__serializer, \"E\", «len» + 1,", "0", "f#"},
};

::testing::AssertionResult announces(const Shape& shape, const Layout& layout, bool folded) {
  const platform::TokenList body =
      serialize_fn_body(expand_serialize_ok(shape.item(layout.fields(shape.named))));
  std::string expected = shape.args;
  expected.replace(expected.find("«len»"), std::string("«len»").size(),
                   layout.len(shape.init, shape.arg, folded));
  return same_tokens(opening_args(shape.is_enum ? arm_body(body) : body), expected);
}

// Past the limit every shape announces its `1`s as one number and keeps the
// conditional terms in order; a skipped field is no term.
TEST(SerLenTest, PastTheLimitTheConstantTermsFold) {
  const size_t n = k_max_len_terms + 1;
  const Layout layout{n + 1, {0, 500, n}, {7}};
  for (const Shape& shape : k_shapes) EXPECT_TRUE(announces(shape, layout, true)) << shape.name;
}

// At the limit the sum keeps one term per field, skipped fields not counted.
TEST(SerLenTest, AtTheLimitTheSumIsUnchanged) {
  const Layout layout{k_max_len_terms + 1, {0, 3, k_max_len_terms}, {k_max_len_terms - 1}};
  for (const Shape& shape : k_shapes) EXPECT_TRUE(announces(shape, layout, false)) << shape.name;
}

// With no constant term there is nothing to fold and no `+ 0`; more
// conditional terms than the limit are summed in parenthesised chunks.
TEST(SerLenTest, AllConditionalPastTheLimitKeepsEveryTermInChunks) {
  Layout layout{k_max_len_terms + 1, {}, {}};
  for (size_t i = 0; i < layout.count; ++i) layout.conditional.insert(i);
  EXPECT_TRUE(announces(k_shapes[0], layout, true));
  EXPECT_TRUE(announces(k_shapes[3], layout, true));
}

}  // namespace
}  // namespace korvo::ser
