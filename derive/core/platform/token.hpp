// The token model: what the compiler hands in and takes back.
//
// A token tree mirrors the compiler's: a group is one node that owns the list
// between its delimiters. Spans are opaque indices into the caller's span
// table; index 0 is the call-site span.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/token_text.hpp"

namespace korvo::platform {

// Opaque location handle. Index 0 is the call-site span (the derive).
struct SourceSpan {
  uint32_t index = 0;

  static constexpr SourceSpan call_site() { return SourceSpan{0}; }
  friend constexpr bool operator==(SourceSpan a, SourceSpan b) { return a.index == b.index; }
};

enum class TokenKind : uint8_t { Group, Ident, Punct, Literal };
enum class GroupDelimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class PunctSpacing : uint8_t { Alone, Joint };

struct TokenNode;

// An ordered sequence of token trees; may be empty.
class TokenList {
 public:
  TokenList() = default;
  TokenList(std::initializer_list<TokenNode> nodes);

  bool empty() const;
  size_t size() const;
  const TokenNode& operator[](size_t i) const;
  TokenNode& operator[](size_t i);
  const TokenNode& back() const;
  const TokenNode& front() const;

  std::vector<TokenNode>::const_iterator begin() const;
  std::vector<TokenNode>::const_iterator end() const;
  std::vector<TokenNode>::iterator begin();
  std::vector<TokenNode>::iterator end();

  void push_back(const TokenNode& node);
  void push_back(TokenNode&& node);
  void append(const TokenList& other);
  void append(TokenList&& other);
  void reserve(size_t n);
  void clear();

  std::vector<TokenNode>& nodes() { return nodes_; }
  const std::vector<TokenNode>& nodes() const { return nodes_; }

  // Same shape and text (kind, text, delimiter, spacing, children); spans are
  // not compared.
  friend bool operator==(const TokenList& a, const TokenList& b);

 private:
  std::vector<TokenNode> nodes_;
};

// One token tree. Which fields are meaningful depends on `kind`:
// - Group: delimiter, children, span (whole), span_open, span_close.
// - Ident: text (a raw identifier keeps its `r#`), span.
// - Punct: text (one character), spacing, span.
// - Literal: text (the literal as source text, e.g. `"a\n"`, `1u32`), span.
struct TokenNode {
  TokenKind kind = TokenKind::Punct;
  GroupDelimiter delimiter = GroupDelimiter::None;
  PunctSpacing spacing = PunctSpacing::Alone;
  SourceSpan span;
  SourceSpan span_open;
  SourceSpan span_close;
  TokenText text;
  TokenList children;

  bool is_group() const { return kind == TokenKind::Group; }
  bool is_group(GroupDelimiter d) const { return kind == TokenKind::Group && delimiter == d; }
  bool is_ident() const { return kind == TokenKind::Ident; }
  bool is_ident(std::string_view t) const { return kind == TokenKind::Ident && text == t; }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_punct(char c) const {
    return kind == TokenKind::Punct && text.size() == 1 && text[0] == c;
  }
  bool is_literal() const { return kind == TokenKind::Literal; }
  char punct_char() const { return text.empty() ? '\0' : text[0]; }

  // Gives the node (and, for a group, its delimiters) one span; children keep theirs.
  void set_span(SourceSpan s) {
    span = s;
    span_open = s;
    span_close = s;
  }
};

// As for lists: kind, text, delimiter, spacing and children; not spans.
bool operator==(const TokenNode& a, const TokenNode& b);

// True if both have the same shape and every span agrees (a group's whole,
// open and close spans, recursively). Texts are not compared.
bool same_spans(const TokenNode& a, const TokenNode& b);
bool same_spans(const TokenList& a, const TokenList& b);

inline TokenList::TokenList(std::initializer_list<TokenNode> nodes) : nodes_(nodes) {}
inline bool TokenList::empty() const {
  return nodes_.empty();
}
inline size_t TokenList::size() const {
  return nodes_.size();
}
inline const TokenNode& TokenList::operator[](size_t i) const {
  return nodes_[i];
}
inline TokenNode& TokenList::operator[](size_t i) {
  return nodes_[i];
}
inline const TokenNode& TokenList::back() const {
  return nodes_.back();
}
inline const TokenNode& TokenList::front() const {
  return nodes_.front();
}
inline std::vector<TokenNode>::const_iterator TokenList::begin() const {
  return nodes_.begin();
}
inline std::vector<TokenNode>::const_iterator TokenList::end() const {
  return nodes_.end();
}
inline std::vector<TokenNode>::iterator TokenList::begin() {
  return nodes_.begin();
}
inline std::vector<TokenNode>::iterator TokenList::end() {
  return nodes_.end();
}
inline void TokenList::reserve(size_t n) {
  nodes_.reserve(n);
}
inline void TokenList::clear() {
  nodes_.clear();
}
inline void TokenList::push_back(const TokenNode& node) {
  nodes_.push_back(node);
}
inline void TokenList::push_back(TokenNode&& node) {
  nodes_.push_back(std::move(node));
}
inline void TokenList::append(const TokenList& other) {
  nodes_.insert(nodes_.end(), other.nodes_.begin(), other.nodes_.end());
}
inline void TokenList::append(TokenList&& other) {
  if (nodes_.empty()) {
    nodes_ = std::move(other.nodes_);
    other.nodes_.clear();
    return;
  }
  // Range insert grows geometrically; an exact reserve per call would make
  // repeated appends quadratic.
  nodes_.insert(nodes_.end(), std::make_move_iterator(other.nodes_.begin()),
                std::make_move_iterator(other.nodes_.end()));
  other.nodes_.clear();
}

// ---- Constructors -------------------------------------------------------------
// Text-taking constructors validate their input and throw InternalError on text
// that is not a token of that kind: that is a fault of the generator, not of the
// user's input.

// `text` may be a keyword or `r#name`; `_` is accepted. Lifetimes are `'` + ident.
TokenNode make_ident(std::string_view text, SourceSpan span = SourceSpan::call_site());
TokenNode make_punct(char c, PunctSpacing spacing = PunctSpacing::Alone,
                     SourceSpan span = SourceSpan::call_site());
TokenNode make_group(GroupDelimiter delimiter, TokenList children,
                     SourceSpan span = SourceSpan::call_site());
// A literal from its source text as the lexer produced it (not re-validated).
TokenNode make_literal_raw(std::string text, SourceSpan span = SourceSpan::call_site());
// A string literal whose value is `value` (UTF-8), escaped as a Rust debug string.
TokenNode make_string_literal(std::string_view value, SourceSpan span = SourceSpan::call_site());
// A byte-string literal; every non-printable or non-ASCII byte is escaped.
TokenNode make_byte_string_literal(std::string_view bytes,
                                   SourceSpan span = SourceSpan::call_site());
// An integer literal such as `3`, or `3u32` with a suffix.
TokenNode make_int_literal(uint64_t value, std::string_view suffix = {},
                           SourceSpan span = SourceSpan::call_site());
// Parses a short literal text written in a template (`0`, `"a"`, `1usize`).
TokenNode make_literal(std::string_view source, SourceSpan span = SourceSpan::call_site());

// Multi-character punctuation (`::`, `->`, `=>`, `..`) as single characters, all
// but the last joint.
void append_punct(TokenList& out, std::string_view puncts,
                  SourceSpan span = SourceSpan::call_site());

// True if `text` is a valid identifier (or keyword, or `r#` raw identifier).
bool is_valid_ident(std::string_view text);
// True for the keywords that cannot be raw identifiers (`crate`, `self`, `super`, `Self`, `_`).
bool is_non_raw_keyword(std::string_view text);
// True for every reserved word of the language (strict and reserved, all editions).
bool is_keyword(std::string_view text);

// Text of a group's delimiters.
char open_char(GroupDelimiter d);
char close_char(GroupDelimiter d);

// Readable source text of a list, one space between tokens except after joint
// punctuation. For diagnostics and tests; never parsed back by the system.
std::string to_string(const TokenList& list);
std::string to_string(const TokenNode& node);

}  // namespace korvo::platform
