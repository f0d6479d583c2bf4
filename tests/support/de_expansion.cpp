/*
 * Expands Deserialize for an item given as text and offers the result as tokens, as error messages
 * or as the body of the generated function. When an environment variable names a directory,
 * successful expansions are also written there as Rust sources, so that rustc can compile them.
 */
#include "support/de_expansion.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/parser.hpp"
#include "src/de/de.hpp"
#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::testing {

using platform::TokenList;
using platform::TokenNode;

namespace {

bool is_korvo_attribute(const TokenList& list, size_t i) {
  if (i + 1 >= list.size() || !list[i].is_punct() || list[i].text != "#") return false;
  const TokenNode& group = list[i + 1];
  return group.is_group() && group.delimiter == platform::GroupDelimiter::Bracket &&
         !group.children.empty() && group.children.front().text == "korvo";
}

// The tokens without any `#[korvo(...)]` attribute, at any depth.
TokenList without_korvo_attributes(const TokenList& list) {
  // A derive's helper attribute is unknown to rustc once the derive itself is gone, so it has to
  // be removed from the written item. Variant and field attributes sit inside groups, hence the
  // recursion.
  TokenList out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (is_korvo_attribute(list, i)) {
      // Steps over the bracket group; the loop's own increment steps over the #.
      ++i;
      continue;
    }
    TokenNode node = list[i];
    if (node.is_group()) node.children = without_korvo_attributes(node.children);
    out.push_back(std::move(node));
  }
  return out;
}

std::string one_line(std::string_view text) {
  std::string out(text);
  // The item is repeated after // in the output, where a line break would turn its remainder into
  // code. Support text is joined too, so a // comment within it would swallow what follows.
  for (char& c : out) {
    if (c == '\n') c = ' ';
  }
  return out;
}

// Stable across runs, unlike std::hash.
uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  // Unsigned char keeps bytes above 127 from being sign-extended before the xor.
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Gives the test name plus 16 hex digits, so several items in one test get separate names, while
// repeating the same item and support text reuses one.
std::string file_stem(std::string_view item, std::string_view rust_support) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name()
                                     : std::string("outside_a_test");
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  char hash[17];
  std::snprintf(
      hash, sizeof hash, "%016llx",
      static_cast<unsigned long long>(fnv1a(std::string(item) + "\n" + std::string(rust_support))));
  return name + "_" + hash;
}

}  // namespace

void write_for_rustc(std::string_view item, std::string_view rust_support,
                     const TokenList& output) {
  const char* dir = std::getenv("KORVO_DE_RUSTC_DIR");
  // An unset or empty variable turns writing off, which is the normal case for a test run.
  if (dir == nullptr || *dir == '\0') return;
  const std::string path = std::string(dir) + "/" + file_stem(item, rust_support) + ".rs";
  std::ofstream file(path);
  // Common names as glob imports, which the item's own definitions shadow.
  file << "#![allow(warnings)]\n"
       << "mod __prelude { pub use std::borrow::Cow; pub use std::collections::{BTreeMap, "
          "HashMap}; pub use std::marker::PhantomData; } use __prelude::*;\n"
       << one_line(rust_support) << "\n"
       << platform::to_string(without_korvo_attributes(rust(item))) << " // " << one_line(item)
       << "\n"
       << platform::to_string(output) << "\n";
  if (!file) ADD_FAILURE() << "cannot write " << path;
}

platform::Result<TokenList> expand_deserialize(std::string_view item) {
  platform::ItemSyntax parsed = parse_item_text(item);
  return de::expand_derive_deserialize(parsed);
}

TokenList expand_deserialize_ok(std::string_view item) {
  return expand_deserialize_ok(item, "");
}

// A failed expansion is recorded without stopping the test; the caller then gets an empty list and
// nothing is written for rustc.
TokenList expand_deserialize_ok(std::string_view item, std::string_view rust_support) {
  auto out = expand_deserialize(item);
  if (!out.ok()) {
    ADD_FAILURE() << "expansion failed: " << out.error().text();
    return {};
  }
  TokenList tokens = std::move(out).value();
  write_for_rustc(item, rust_support, tokens);
  return tokens;
}

std::vector<std::string> deserialize_errors(std::string_view item) {
  auto out = expand_deserialize(item);
  std::vector<std::string> messages;
  // An empty result means the expansion succeeded.
  if (out.ok()) return messages;
  for (const auto& m : out.error().messages()) messages.push_back(m.message);
  return messages;
}

TokenList deserialize_fn_body(const TokenList& output) {
  // Same frame shape as the Serialize side: the impl's last brace group holds
  // the function, whose last brace group is its body.
  return serialize_fn_body(output);
}

}  // namespace korvo::testing
