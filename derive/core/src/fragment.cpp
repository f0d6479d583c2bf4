#include "src/fragment.hpp"

namespace korvo::fragment {

using platform::GroupDelimiter;
using platform::TokenList;

namespace {

TokenList braced(TokenList tokens) {
  TokenList out;
  out.push_back(platform::make_group(GroupDelimiter::Brace, std::move(tokens)));
  return out;
}

}  // namespace

TokenList Expr(Fragment fragment) {
  if (fragment.is_block()) return braced(std::move(fragment).take_tokens());
  return std::move(fragment).take_tokens();
}

platform::TemplateArg ExprArg(Fragment fragment) {
  if (fragment.is_block()) {
    return platform::make_group(GroupDelimiter::Brace, std::move(fragment).take_tokens());
  }
  return std::move(fragment).take_tokens();
}

TokenList Stmts(Fragment fragment) {
  return std::move(fragment).take_tokens();
}

TokenList Match(Fragment fragment) {
  if (fragment.is_block()) return braced(std::move(fragment).take_tokens());
  TokenList out = std::move(fragment).take_tokens();
  out.push_back(platform::make_punct(','));
  return out;
}

}  // namespace korvo::fragment
