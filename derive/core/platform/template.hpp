// Token templates: generated code written as Rust text with holes.
//
// A template is Rust source with two kinds of marks, written with guillemets:
//   «name»               a hole, filled with the tokens bound to `name`;
//   «( body )SEP*»       a repetition of `body`, with the punctuation SEP (zero or
//                        more characters) between consecutive copies.
// Inside a repetition, every hole bound to a list of token lists (`many`)
// advances by one element per copy, and all of them must have the same length;
// holes bound to one token list repeat unchanged. A `many` hole is driven by the
// innermost repetition around it. Holes and repetitions may sit inside groups.
//
// Fixed text is lexed once, when the template is constructed; multi-character
// punctuation becomes single characters, all but the last joint, and `'a` is a
// joint `'` followed by the identifier `a`.
//
//   static const TokenTemplate k_tmpl{"_korvo::Serializer::serialize_unit_struct(__serializer,
//   «type_name»)"}; return k_tmpl.expand({{"type_name", name_literal}});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/box.hpp"
#include "platform/token.hpp"

namespace korvo::platform {

// A hole's value: one token list, one token, or a list of token lists that a
// repetition walks. Holds only the one it is: bindings are built and dropped
// on every expansion.
class TemplateArg {
 public:
  // Implicit on purpose: bindings read `{"name", tokens}` at the call site.
  TemplateArg(TokenList one)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::List) {
    new (&one_) TokenList(std::move(one));
  }
  // One token is kept as it is: a list of one would allocate.
  TemplateArg(TokenNode one)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::Node) {
    new (&node_) TokenNode(std::move(one));
  }
  TemplateArg(std::vector<TokenList> many)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::Many) {
    new (&many_) std::vector<TokenList>(std::move(many));
  }
  TemplateArg(const TemplateArg& other);
  TemplateArg(TemplateArg&& other) noexcept;
  TemplateArg& operator=(const TemplateArg&) = delete;
  TemplateArg& operator=(TemplateArg&&) = delete;
  ~TemplateArg() {
    switch (kind_) {
      case Kind::List:
        one_.~TokenList();
        break;
      case Kind::Node:
        node_.~TokenNode();
        break;
      case Kind::Many:
        many_.~vector();
        break;
    }
  }

  bool is_many() const { return kind_ == Kind::Many; }
  // The values a repetition walks; meaningful only when is_many().
  const std::vector<TokenList>& many() const { return many_; }

 private:
  friend class TokenTemplate;
  enum class Kind : uint8_t { List, Node, Many };
  Kind kind_;
  // Mutable so that an expansion from a braced binding list, whose values are
  // temporaries, can move out a value it uses only once instead of copying it.
  union {
    mutable TokenList one_;
    mutable TokenNode node_;
    mutable std::vector<TokenList> many_;
  };
};

struct TemplateBinding {
  std::string_view name;
  TemplateArg value;
};

class TokenTemplate {
 public:
  // Lexes and compiles `text` once; throws InternalError on a malformed template.
  explicit TokenTemplate(std::string_view text);

  // Fills the holes. Every fixed token gets `span` (call-site by default);
  // interpolated tokens keep their own spans. A missing, unknown, repeated or
  // mis-shaped binding throws InternalError. The braced-list form treats its
  // bindings as temporaries: a value the template uses once is moved out of
  // them rather than copied.
  TokenList expand(std::initializer_list<TemplateBinding> args,
                   SourceSpan span = SourceSpan::call_site()) const;
  TokenList expand(const std::vector<TemplateBinding>& args,
                   SourceSpan span = SourceSpan::call_site()) const;
  // The same tokens appended to `out`: a run of expansions, such as one
  // statement per field, fills one list instead of one list each.
  void expand_into(TokenList& out, std::initializer_list<TemplateBinding> args,
                   SourceSpan span = SourceSpan::call_site()) const;

  TokenTemplate(TokenTemplate&&) noexcept;
  TokenTemplate& operator=(TokenTemplate&&) noexcept;
  ~TokenTemplate();

  // The hole names in order of first appearance.
  const std::vector<std::string>& hole_names() const;

 private:
  struct Program;  // the compiled instructions; see template.cpp
  Box<Program> program_;
};

// Identifier from a pattern with one `{}` and a number:
// format_ident("__field{}", 3) -> __field3. Throws InternalError if the pattern
// has no `{}` or the result is not an identifier.
TokenNode format_ident(std::string_view pattern, uint64_t n,
                       SourceSpan span = SourceSpan::call_site());

}  // namespace korvo::platform
