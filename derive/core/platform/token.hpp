// The token model: what the compiler hands in and takes back.
//
// A token tree mirrors the compiler's: a group is one node that owns the list
// between its delimiters. Spans are opaque indices into the caller's span
// table; index 0 is the call-site span.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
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
//
// Its own small vector rather than std::vector: a token holds no pointer into
// itself (its text and children live inline or on the heap), so growing,
// appending a moved list and swapping move tokens by copying their bytes, and
// destroying a leaf's empty children list is one inline test.
//
// A frozen list shares its storage with every copy, counted, and any non-const
// access first takes storage of its own (one level: the children stay
// shared). Templates freeze their fixed tokens, which each expansion copies.
// So, unlike std::vector, the first non-const access to a copy of a frozen
// list may move its nodes: references and iterators taken from it through
// const access before then are no longer valid.
class TokenList {
 public:
  using iterator = TokenNode*;
  using const_iterator = const TokenNode*;

  TokenList() noexcept = default;
  TokenList(std::initializer_list<TokenNode> nodes);
  // Inline for the empty list, which every leaf token's copy copies.
  // Delegating: should a node's copy throw, the destructor frees the rest.
  TokenList(const TokenList& other) : TokenList() {
    if (other.data_ != nullptr) copy_from(other);
  }
  TokenList(TokenList&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_), shared_(other.shared_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
    other.shared_ = 0;
  }
  // Inline for two empty lists: assigning a leaf token to a leaf.
  TokenList& operator=(const TokenList& other) {
    if (data_ == nullptr && other.data_ == nullptr) return *this;
    return copy_assign(other);
  }
  TokenList& operator=(TokenList&& other) noexcept;
  ~TokenList() {
    if (data_ != nullptr) release();
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  const TokenNode& operator[](size_t i) const;
  TokenNode& operator[](size_t i);
  const TokenNode& back() const;
  TokenNode& back();
  const TokenNode& front() const;
  const TokenNode* data() const { return data_; }
  TokenNode* data() {
    own();
    return data_;
  }

  const_iterator begin() const { return data_; }
  const_iterator end() const;
  iterator begin() {
    own();
    return data_;
  }
  iterator end();

  void push_back(const TokenNode& node);
  void push_back(TokenNode&& node);
  // Appends a default (punctuation-kind, empty) node and returns it.
  TokenNode& emplace_back();
  void append(const TokenList& other);
  // Copies the nodes [first, last), which may lie in this list.
  void append(const TokenNode* first, const TokenNode* last);
  // Leaves `other` empty.
  void append(TokenList&& other);
  void assign(const TokenNode* first, const TokenNode* last);
  void reserve(size_t n);
  // Room for `extra` more nodes, growing geometrically as appends do.
  void reserve_more(size_t extra);
  void clear();
  void swap(TokenList& other) noexcept;

  // Shares this list's storage, and that of every list inside it, with all
  // later copies. For lists that are only read from then on.
  void freeze();
  bool frozen() const { return shared_ != 0; }

  // Same shape and text (kind, text, delimiter, spacing, children); spans are
  // not compared.
  friend bool operator==(const TokenList& a, const TokenList& b);

 private:
  // Before a write: a shared list takes storage of its own.
  void own() {
    if (shared_ != 0) unshare();
  }
  void unshare();
  void release();
  void destroy_nodes();
  void copy_from(const TokenList& other);
  TokenList& copy_assign(const TokenList& other);
  // Room for at least `n` nodes, growing geometrically.
  void grow_to(size_t n);
  void reallocate(size_t capacity);
  // Moves the nodes of unshared storage to `fresh`, which holds `capacity`.
  void move_to(TokenNode* fresh, size_t capacity);

  TokenNode* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ : 31 = 0;
  uint32_t shared_ : 1 = 0;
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
  bool is_punct(char c) const { return kind == TokenKind::Punct && text.is_char(c); }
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

inline const TokenNode& TokenList::operator[](size_t i) const {
  return data_[i];
}
inline TokenNode& TokenList::operator[](size_t i) {
  own();
  return data_[i];
}
inline const TokenNode& TokenList::back() const {
  return data_[size_ - 1];
}
inline TokenNode& TokenList::back() {
  own();
  return data_[size_ - 1];
}
inline const TokenNode& TokenList::front() const {
  return data_[0];
}
inline TokenList::const_iterator TokenList::end() const {
  return data_ + size_;
}
inline TokenList::iterator TokenList::end() {
  own();
  return data_ + size_;
}
inline void TokenList::push_back(const TokenNode& node) {
  if (size_ == capacity_ || shared_ != 0) {
    // `node` may be one of ours: copy it before the storage moves.
    TokenNode copy(node);
    own();
    grow_to(size_ + 1);
    new (data_ + size_) TokenNode(std::move(copy));
  } else {
    new (data_ + size_) TokenNode(node);
  }
  ++size_;
}
inline void TokenList::push_back(TokenNode&& node) {
  own();
  if (size_ == capacity_) {
    TokenNode moved(std::move(node));
    grow_to(size_ + 1);
    new (data_ + size_) TokenNode(std::move(moved));
  } else {
    new (data_ + size_) TokenNode(std::move(node));
  }
  ++size_;
}
inline TokenNode& TokenList::emplace_back() {
  own();
  if (size_ == capacity_) grow_to(size_ + 1);
  TokenNode* node = new (data_ + size_) TokenNode();
  ++size_;
  return *node;
}
inline void TokenList::append(const TokenList& other) {
  append(other.begin(), other.end());
}
inline void TokenList::reserve(size_t n) {
  own();
  if (n > capacity_) reallocate(n);
}
inline void TokenList::reserve_more(size_t extra) {
  own();
  grow_to(size_t{size_} + extra);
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
