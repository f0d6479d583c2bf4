/*
 * Turns Rust text into token lists and checks generated tokens against them. Expected code comes
 * from `rust` and test items from `spanned`, which also numbers the tokens so their origin can be
 * traced. The two public comparisons end in `compare`, which decides on the token lists and
 * flattens them to text only to describe a mismatch. Lookups walk groups depth first and return
 * references into the list they were given, so that list must outlive the result.
 */
#include "support/expansion.hpp"

#include <optional>
#include <sstream>

#include "platform/parser.hpp"

namespace korvo::testing {

using platform::TokenList;
using platform::TokenNode;

// Expected code and test items are both lexed in the spacing of generated
// code, so that fixed tokens and tokens copied from the item compare alike.
TokenList rust(std::string_view text) {
  platform::LexOptions options;
  options.operator_spacing = true;
  return platform::lex_or_throw(text, options);
}

SpannedSource spanned(std::string_view text) {
  SpannedSource out;
  platform::LexOptions options;
  options.distinct_spans = true;
  options.first_span = 1;
  // The lexer fills `out.positions` through this pointer, so `out` must already exist when lexing
  // starts.
  options.positions = &out.positions;
  options.operator_spacing = true;
  out.tokens = platform::lex_or_throw(text, options);
  return out;
}

namespace {

// `remaining` is shared by reference across the recursion, so matches inside groups count too. In
// `a (b a) a` with `remaining` 2, the first `a` lowers it to 1, the one in the group to 0, and the
// last is returned.
const TokenNode* find_in(const TokenList& list, std::string_view text, size_t& remaining) {
  for (const TokenNode& node : list) {
    if (!node.is_group() && node.text == text) {
      if (remaining == 0) return &node;
      --remaining;
    }
    if (node.is_group()) {
      if (const TokenNode* found = find_in(node.children, text, remaining)) return found;
    }
  }
  return nullptr;
}

// Flat text of every token, groups as their delimiters, for locating a mismatch.
void flatten(const TokenList& list, std::vector<std::string>& out) {
  for (const TokenNode& node : list) {
    if (node.is_group()) {
      // A group without delimiters has nothing to show, so its children appear as if they stood
      // directly in the outer list.
      if (node.delimiter != platform::GroupDelimiter::None)
        out.push_back(std::string(1, platform::open_char(node.delimiter)));
      flatten(node.children, out);
      if (node.delimiter != platform::GroupDelimiter::None)
        out.push_back(std::string(1, platform::close_char(node.delimiter)));
    } else if (node.is_punct()) {
      // The `~` makes tokens that differ only in spacing differ in text as well; otherwise such a
      // mismatch could not be located.
      out.push_back(node.text + (node.spacing == platform::PunctSpacing::Joint ? "~" : ""));
    } else {
      out.push_back(node.text.str());
    }
  }
}

}  // namespace

platform::SourceSpan SpannedSource::span_of(std::string_view text, size_t nth) const {
  return find_token(tokens, text, nth).span;
}

const TokenNode& find_token(const TokenList& list, std::string_view text, size_t nth) {
  size_t remaining = nth;
  const TokenNode* found = find_in(list, text, remaining);
  if (found == nullptr) {
    // This records a failure but does not stop the test, so the caller still needs a token to go
    // on with. It is static because a reference to it is returned.
    ADD_FAILURE() << "no token `" << text << "` #" << nth << " in " << platform::to_string(list);
    static const TokenNode k_missing = platform::make_ident("__missing");
    return k_missing;
  }
  return *found;
}

TokenList slice(const TokenList& list, size_t from, long to) {
  // With 10 tokens, `from` 2 and `to` -1 the result is tokens 2 to 8. A positive `to` beyond the
  // end is cut off by the loop's second condition.
  size_t end = to < 0 ? list.size() - static_cast<size_t>(-to) : static_cast<size_t>(to);
  TokenList out;
  for (size_t i = from; i < end && i < list.size(); ++i) out.push_back(list[i]);
  return out;
}

platform::ItemSyntax parse_item_text(std::string_view text) {
  auto item = platform::parse_item(spanned(text).tokens);
  if (!item.ok()) throw platform::InternalError("test item does not parse: " + item.error().text());
  return std::move(item).value();
}

namespace {

void all_alone(TokenList& list) {
  for (TokenNode& node : list) {
    node.spacing = platform::PunctSpacing::Alone;
    all_alone(node.children);
  }
}

::testing::AssertionResult compare(const TokenList& actual, const TokenList& expected);

}  // namespace

::testing::AssertionResult same_tokens(const TokenList& actual, std::string_view expected_text) {
  return compare(actual, rust(expected_text));
}

::testing::AssertionResult same_tokens_any_spacing(const TokenList& actual,
                                                   std::string_view expected_text) {
  // `all_alone` edits in place, so it works on a copy and the caller's tokens keep their spacing.
  TokenList a = actual;
  TokenList e = rust(expected_text);
  all_alone(a);
  all_alone(e);
  return compare(a, e);
}

namespace {

::testing::AssertionResult compare(const TokenList& actual, const TokenList& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::vector<std::string> a;
  std::vector<std::string> e;
  flatten(actual, a);
  flatten(expected, e);
  // `i` stops at the first difference, or at the end of the shorter list, whose side is then shown
  // as `<end>`.
  size_t i = 0;
  while (i < a.size() && i < e.size() && a[i] == e[i]) ++i;
  std::ostringstream context;
  // Up to eight preceding tokens give the context: `i` = 12 starts at 4, while `i` = 3 starts at
  // 0, since the unsigned subtraction would wrap.
  for (size_t k = (i > 8 ? i - 8 : 0); k < i; ++k) context << a[k] << ' ';
  return ::testing::AssertionFailure()
         << "\n  actual:   " << platform::to_string(actual)
         << "\n  expected: " << platform::to_string(expected) << "\n  first difference after `"
         << context.str() << "`: actual `" << (i < a.size() ? a[i] : "<end>") << "`, expected `"
         << (i < e.size() ? e[i] : "<end>") << "` (`~` marks joint punctuation)";
}

}  // namespace

}  // namespace korvo::testing
