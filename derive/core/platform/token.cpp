// Token constructors, structural equality and the readable dump.
#include "platform/token.hpp"

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/internal_error.hpp"
#include "platform/literal.hpp"

namespace korvo::platform {

namespace {

// The characters the compiler accepts as one punctuation token.
constexpr std::string_view kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

bool is_punct_char(char c) {
  return kPunctChars.find(c) != std::string_view::npos;
}

// Declared ahead because lists and nodes compare each other recursively through groups.
bool node_equal(const TokenNode& a, const TokenNode& b);

bool list_equal(const TokenList& a, const TokenList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!node_equal(a[i], b[i])) return false;
  }
  return true;
}

// Spans are ignored, so tokens from different places can be equal; same_spans() covers positions.
// Spacing counts for punctuation: a joint `:` differs from an alone one. Literals compare by
// spelling, so `1` and `0x1` differ.
bool node_equal(const TokenNode& a, const TokenNode& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TokenKind::Group:
      return a.delimiter == b.delimiter && list_equal(a.children, b.children);
    case TokenKind::Punct:
      return a.text == b.text && a.spacing == b.spacing;
    case TokenKind::Ident:
    case TokenKind::Literal:
      return a.text == b.text;
  }
  return false;
}

void append_text(std::string& out, const TokenList& list);

void append_text(std::string& out, const TokenNode& node) {
  if (!node.is_group()) {
    out += node.text;
    return;
  }
  // A group without a delimiter prints only its contents, so the text does not show that the group
  // was there.
  if (node.delimiter != GroupDelimiter::None) out += open_char(node.delimiter);
  append_text(out, node.children);
  if (node.delimiter != GroupDelimiter::None) out += close_char(node.delimiter);
}

void append_text(std::string& out, const TokenList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    append_text(out, list[i]);
    // A joint mark sticks to the next token and everything else is followed by a space, except at
    // the end of a list. The path `a::b` prints as `a :: b`, while a lifetime, whose quote is
    // joint, prints as `'a`.
    bool joint = list[i].is_punct() && list[i].spacing == PunctSpacing::Joint;
    if (i + 1 < list.size() && !joint) out += ' ';
  }
}

}  // namespace

// ---- TokenList storage ----------------------------------------------------------

namespace {

constexpr size_t k_max_nodes = (size_t{1} << 31) - 1;

TokenNode* allocate_nodes(size_t n) {
  if (n > k_max_nodes) throw std::length_error("token list too long");
  return static_cast<TokenNode*>(::operator new(n * sizeof(TokenNode)));
}

// Compared as addresses: `p` may belong to another allocation.
bool points_into(const TokenNode* p, const TokenNode* data, size_t n) {
  auto at = reinterpret_cast<uintptr_t>(p);
  auto begin = reinterpret_cast<uintptr_t>(data);
  return at >= begin && at < begin + n * sizeof(TokenNode);
}

// Ranges up to this many nodes are copied node by node.
constexpr size_t k_short_range = 8;

// Moves nodes to fresh storage by their bytes; see TokenList.
void relocate(TokenNode* to, const TokenNode* from, size_t n) {
  if (n != 0)
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(TokenNode));
}

// A frozen list's storage starts with its count of holders. Atomic: a static
// template's fixed tokens are copied by every thread that expands it.
struct alignas(TokenNode) SharedHeader {
  std::atomic<uint32_t> holders;
};

SharedHeader* header_of(TokenNode* data) {
  return reinterpret_cast<SharedHeader*>(data) - 1;
}

}  // namespace

// Delegating: should a copy throw, the destructor frees what was built.
TokenList::TokenList(std::initializer_list<TokenNode> nodes) : TokenList() {
  append(nodes.begin(), nodes.end());
}

void TokenList::copy_from(const TokenList& other) {
  if (other.shared_ != 0) {
    header_of(other.data_)->holders.fetch_add(1, std::memory_order_relaxed);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    shared_ = 1;
    return;
  }
  append(other.data_, other.data_ + other.size_);
}

TokenList& TokenList::copy_assign(const TokenList& other) {
  if (this != &other) {
    TokenList copy(other);
    swap(copy);
  }
  return *this;
}

TokenList& TokenList::operator=(TokenList&& other) noexcept {
  if (this != &other) {
    TokenList taken(std::move(other));
    swap(taken);
  }
  return *this;
}

// destroy_nodes() destroys these two members only.
static_assert(sizeof(TokenNode) == 16 + sizeof(TokenText) + sizeof(TokenList));

// Member by member rather than through ~TokenNode, which recursion keeps out
// of line: most nodes are leaves with inline text and need no work at all.
void TokenList::destroy_nodes() {
  for (uint32_t i = 0; i < size_; ++i) {
    TokenNode& node = data_[i];
    if (node.children.data_ != nullptr) node.children.release();
    if (!node.text.is_inline()) node.text.~TokenText();
  }
  size_ = 0;
}

void TokenList::release() {
  bool last =
      shared_ == 0 || header_of(data_)->holders.fetch_sub(1, std::memory_order_acq_rel) == 1;
  if (last) {
    destroy_nodes();
    ::operator delete(shared_ != 0 ? static_cast<void*>(header_of(data_)) : data_);
  }
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  shared_ = 0;
}

void TokenList::unshare() {
  TokenList copy;
  copy.append(data_, data_ + size_);
  swap(copy);
}

void TokenList::freeze() {
  if (data_ == nullptr || shared_ != 0) return;
  for (uint32_t i = 0; i < size_; ++i) data_[i].children.freeze();
  void* raw = ::operator new (sizeof(SharedHeader) + size_t{size_} * sizeof(TokenNode));
  auto* header = new (raw) SharedHeader{1};
  move_to(reinterpret_cast<TokenNode*>(header + 1), size_);
  shared_ = 1;
}

void TokenList::reallocate(size_t capacity) {
  move_to(allocate_nodes(capacity), capacity);
}

void TokenList::move_to(TokenNode* fresh, size_t capacity) {
  relocate(fresh, data_, size_);
  ::operator delete(data_);
  data_ = fresh;
  capacity_ = static_cast<uint32_t>(capacity);
}

void TokenList::grow_to(size_t n) {
  if (n <= capacity_) return;
  size_t doubled = size_t{capacity_} * 2;
  reallocate(n > doubled ? n : (doubled < 4 ? 4 : doubled));
}

void TokenList::append(const TokenNode* first, const TokenNode* last) {
  size_t n = static_cast<size_t>(last - first);
  if (n == 0) return;
  bool ours = points_into(first, data_, size_);
  if (shared_ != 0) {
    if (ours) {
      // Taking storage of our own may free these nodes: copy them out first.
      TokenList range;
      range.append(first, last);
      own();
      append(std::move(range));
      return;
    }
    own();
  }
  if (size_ + n > capacity_) {
    if (ours) {
      // Our own nodes: find them again after the storage moves.
      size_t offset = static_cast<size_t>(first - data_);
      grow_to(size_ + n);
      first = data_ + offset;
    } else {
      grow_to(size_ + n);
    }
  }
  // A leaf with inline text owns nothing, so its bytes are its copy: copy all
  // bytes at once, then construct the others over theirs; a few nodes are
  // copied one by one, in a single pass without a library call. Should one
  // throw, only the nodes before it are counted.
  TokenNode* to = data_ + size_;
  bool bulk = n > k_short_range;
  if (bulk) relocate(to, first, n);
  size_t i = 0;
  try {
    for (; i < n; ++i) {
      const TokenNode& from = first[i];
      if (from.children.data() != nullptr || !from.text.is_inline()) {
        new (to + i) TokenNode(from);
      } else if (!bulk) {
        relocate(to + i, &from, 1);
      }
    }
  } catch (...) {
    size_ += static_cast<uint32_t>(i);
    throw;
  }
  size_ += static_cast<uint32_t>(n);
}

void TokenList::append(TokenList&& other) {
  if (&other == this) return append(data_, data_ + size_);
  // Taken first: `other` may be the children of one of our nodes, which move
  // when our storage does.
  TokenList taken(std::move(other));
  if (size_ == 0 && taken.capacity_ >= capacity_) {
    swap(taken);
    return;
  }
  own();
  if (taken.shared_ != 0) {
    // Its nodes are other lists' too: copy them.
    append(taken.data_, taken.data_ + taken.size_);
    return;
  }
  // Range appends grow geometrically; an exact reserve per call would make
  // repeated appends quadratic.
  grow_to(size_ + size_t{taken.size_});
  relocate(data_ + size_, taken.data_, taken.size_);
  size_ += taken.size_;
  taken.size_ = 0;
}

void TokenList::assign(const TokenNode* first, const TokenNode* last) {
  TokenList fresh;
  fresh.append(first, last);
  swap(fresh);
}

void TokenList::clear() {
  if (data_ == nullptr) return;
  if (shared_ != 0) {
    release();
  } else {
    destroy_nodes();
  }
}

void TokenList::swap(TokenList& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  uint32_t capacity = capacity_;
  capacity_ = other.capacity_;
  other.capacity_ = capacity;
  uint32_t shared = shared_;
  shared_ = other.shared_;
  other.shared_ = shared;
}

bool operator==(const TokenList& a, const TokenList& b) {
  return list_equal(a, b);
}

bool operator==(const TokenNode& a, const TokenNode& b) {
  return node_equal(a, b);
}

// Compares positions and tree shape but not text, spacing or delimiters; use it together with
// operator== for full equality. Groups also compare their opening and closing spans.
bool same_spans(const TokenNode& a, const TokenNode& b) {
  if (a.span != b.span || a.kind != b.kind) return false;
  if (!a.is_group()) return true;
  return a.span_open == b.span_open && a.span_close == b.span_close &&
         same_spans(a.children, b.children);
}

bool same_spans(const TokenList& a, const TokenList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same_spans(a[i], b[i])) return false;
  }
  return true;
}

TokenNode make_ident(std::string_view text, SourceSpan span) {
  if (!is_valid_ident(text)) {
    throw InternalError("invalid identifier `" + std::string(text) + "`");
  }
  TokenNode node;
  node.kind = TokenKind::Ident;
  node.text.assign(text);
  node.set_span(span);
  return node;
}

TokenNode make_punct(char c, PunctSpacing spacing, SourceSpan span) {
  if (!is_punct_char(c)) {
    throw InternalError("invalid punctuation character `" + std::string(1, c) + "`");
  }
  TokenNode node;
  node.kind = TokenKind::Punct;
  node.spacing = spacing;
  node.text.assign(std::string_view(&c, 1));
  node.set_span(span);
  return node;
}

TokenNode make_group(GroupDelimiter delimiter, TokenList children, SourceSpan span) {
  TokenNode node;
  node.kind = TokenKind::Group;
  node.delimiter = delimiter;
  node.children = std::move(children);
  node.set_span(span);
  return node;
}

namespace {

TokenNode literal_node(std::string_view text, SourceSpan span) {
  internal_assert(!text.empty(), "empty literal text");
  TokenNode node;
  node.kind = TokenKind::Literal;
  node.text.assign(text);
  node.set_span(span);
  return node;
}

}  // namespace

TokenNode make_literal_raw(std::string text, SourceSpan span) {
  return literal_node(text, span);
}

namespace {

// `prefix"text"` written straight into the token: plain text needs no escapes.
TokenNode plain_quoted_literal(std::string_view prefix, std::string_view text, SourceSpan span) {
  TokenNode node;
  node.kind = TokenKind::Literal;
  char* out = node.text.write(prefix.size() + text.size() + 2);
  std::memcpy(out, prefix.data(), prefix.size());
  out += prefix.size();
  *out++ = '"';
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = '"';
  node.set_span(span);
  return node;
}

}  // namespace

TokenNode make_string_literal(std::string_view value, SourceSpan span) {
  if (is_plain_debug_text(value)) return plain_quoted_literal("", value, span);
  return make_literal_raw(escape_debug(value), span);
}

TokenNode make_byte_string_literal(std::string_view bytes, SourceSpan span) {
  if (is_plain_debug_text(bytes)) return plain_quoted_literal("b", bytes, span);
  return make_literal_raw(escape_byte_string(bytes), span);
}

TokenNode make_int_literal(uint64_t value, std::string_view suffix, SourceSpan span) {
  if (!suffix.empty() && !is_int_suffix(suffix)) {
    throw InternalError("invalid integer suffix `" + std::string(suffix) + "`");
  }
  // Digits and suffix written in place: no string is built for an index. A
  // uint64_t has at most 20 digits and every suffix at most 5 characters.
  char text[20 + 8];
  char* start = text + 20;
  do {
    *--start = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (!suffix.empty()) std::memcpy(text + 20, suffix.data(), suffix.size());
  return literal_node(
      std::string_view(start, static_cast<size_t>(text + 20 - start) + suffix.size()), span);
}

TokenNode make_literal(std::string_view source, SourceSpan span) {
  if (!is_template_literal(source)) {
    throw InternalError("invalid literal `" + std::string(source) + "`");
  }
  return literal_node(source, span);
}

// All characters but the last are joint, so they read as one operator: `..=` becomes joint `.`,
// joint `.`, alone `=`. If make_punct() rejects a character, the ones before it have already been
// added to `out`.
void append_punct(TokenList& out, std::string_view puncts, SourceSpan span) {
  internal_assert(!puncts.empty(), "empty punctuation");
  for (size_t i = 0; i < puncts.size(); ++i) {
    bool last = i + 1 == puncts.size();
    out.push_back(make_punct(puncts[i], last ? PunctSpacing::Alone : PunctSpacing::Joint, span));
  }
}

// Gives a null character for GroupDelimiter::None, so callers must test for that case first, as
// append_text() does; otherwise the null would end up in the output string.
char open_char(GroupDelimiter d) {
  switch (d) {
    case GroupDelimiter::Parenthesis:
      return '(';
    case GroupDelimiter::Brace:
      return '{';
    case GroupDelimiter::Bracket:
      return '[';
    case GroupDelimiter::None:
      break;
  }
  return '\0';
}

// Has to stay paired with open_char(), since append_text() writes one of each around a group.
char close_char(GroupDelimiter d) {
  switch (d) {
    case GroupDelimiter::Parenthesis:
      return ')';
    case GroupDelimiter::Brace:
      return '}';
    case GroupDelimiter::Bracket:
      return ']';
    case GroupDelimiter::None:
      break;
  }
  return '\0';
}

// An empty list gives an empty string.
std::string to_string(const TokenList& list) {
  std::string out;
  append_text(out, list);
  return out;
}

std::string to_string(const TokenNode& node) {
  std::string out;
  append_text(out, node);
  return out;
}

}  // namespace korvo::platform
