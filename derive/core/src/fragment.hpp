// Generated code that is either one expression or a block of statements, and
// the three ways of printing it into a larger template.
#pragma once

#include <utility>

#include "platform/template.hpp"
#include "platform/token.hpp"

namespace korvo::fragment {

class Fragment {
 public:
  // Exactly one expression.
  static Fragment Expr(platform::TokenList tokens) { return Fragment(false, std::move(tokens)); }
  // Statements ending in an expression, without the braces of their block.
  static Fragment Block(platform::TokenList tokens) { return Fragment(true, std::move(tokens)); }

  bool is_block() const { return is_block_; }
  const platform::TokenList& tokens() const { return tokens_; }
  platform::TokenList take_tokens() && { return std::move(tokens_); }

 private:
  Fragment(bool is_block, platform::TokenList tokens)
      : is_block_(is_block), tokens_(std::move(tokens)) {}
  bool is_block_;
  platform::TokenList tokens_;
};

// Expression position: an expression as is, a block in braces.
platform::TokenList Expr(Fragment fragment);
// The same as a template hole's value: a block is the one brace group, which a
// hole takes without a list around it.
platform::TemplateArg ExprArg(Fragment fragment);
// Statement position: either one without braces.
platform::TokenList Stmts(Fragment fragment);
// Match-arm body: an expression followed by `,`, a block in braces.
platform::TokenList Match(Fragment fragment);

}  // namespace korvo::fragment
