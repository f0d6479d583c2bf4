// Generated code that is either one expression or a block of statements, and
// the three ways of printing it into a larger template.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

// The tokens of a template without holes, frozen: for a static list that
// every expansion copies, which then shares its groups instead.
platform::TokenList frozen(std::string_view text);

// A template expanded once with a marker in each hole. Filling it appends the
// template's tokens, values in the holes, to a list the caller already has:
// the template itself builds a list of its own per expansion, which costs an
// allocation and a move when the pieces are gathered into one list anyway.
class Shape {
 public:
  // A hole's value: one token or a list of them. Moved from where the hole
  // occurs once, copied otherwise; `kept` is always copied, for a value that
  // many fillings share.
  struct Value {
    platform::TokenNode* node = nullptr;
    platform::TokenList* list = nullptr;
    const platform::TokenList* kept = nullptr;
  };

  // `holes` names every hole of `tmpl`, which has no repetition; values are
  // given in this order. A template that does not fit throws InternalError.
  Shape(const platform::TokenTemplate& tmpl, std::initializer_list<std::string_view> holes);

  // With `path_span` other than the call site, the tokens before the first
  // group take it, as respan_call_path gives a call's method path.
  void append_to(platform::TokenList& out, std::span<const Value> values,
                 platform::SourceSpan path_span = platform::SourceSpan::call_site()) const;

  // Top-level tokens of one expansion, a list value counted as one.
  size_t size() const { return proto_.size(); }

 private:
  // A run of fixed nodes [first, last) of one list, a value, or a group with
  // values inside.
  struct Piece {
    enum Kind : uint8_t { Fixed, Value, Group };
    Kind kind = Fixed;
    uint32_t first = 0;  // Value: the hole; Group: the group's index
    uint32_t last = 0;   // Fixed: one past the run; Group: nodes the inner fixed pieces add
    std::vector<Piece> inner;
    std::vector<uint32_t> inner_holes;  // Group: the holes directly inside, for sizing
  };

  std::vector<Piece> pieces_of(const platform::TokenList& list) const;
  void append(platform::TokenList& out, const platform::TokenList& src,
              const std::vector<Piece>& pieces, std::span<const Value> values) const;

  platform::TokenList proto_;
  std::vector<Piece> pieces_;
  // Per hole: it occurs once, so its value can be moved in.
  std::vector<bool> single_use_;
};

// A fragment in expression position as a shape's value, as Expr prints it: a
// block is the one brace group.
class ExprValue {
 public:
  explicit ExprValue(Fragment fragment);
  bool is_block() const { return is_block_; }
  // Valid while this lives; the shape moves the tokens out.
  Shape::Value value() {
    return is_block_ ? Shape::Value{&group_} : Shape::Value{nullptr, &tokens_};
  }

 private:
  bool is_block_;
  platform::TokenNode group_;
  platform::TokenList tokens_;
};

}  // namespace korvo::fragment
