// A list of items with the punctuation between them, kept so that printing
// gives back the source tokens (trailing separator included).
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/token.hpp"

namespace korvo::platform {

// The tokens of one separator, kept in the value: nearly every list item has
// a separator, and a token list of its own would allocate for each.
class PunctTokens {
 public:
  static constexpr size_t k_capacity = 3;

  // `token` must be single-character punctuation; at most three of them.
  void push_back(const TokenNode& token) {
    internal_assert(size_ < k_capacity && token.is_punct() && token.text.size() == 1,
                    "separator token is not one punctuation character");
    items_[size_++] = Item{token.text[0], token.spacing, token.span};
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  TokenNode operator[](size_t i) const {
    const Item& item = items_[i];
    TokenNode node;
    node.kind = TokenKind::Punct;
    node.spacing = item.spacing;
    node.text = std::string_view(&item.c, 1);
    node.set_span(item.span);
    return node;
  }
  TokenNode front() const { return (*this)[0]; }
  SourceSpan front_span() const { return items_[0].span; }
  void append_to(TokenList& out) const {
    for (size_t i = 0; i < size_; ++i) out.push_back((*this)[i]);
  }
  TokenList to_list() const {
    TokenList out;
    out.reserve(size_);
    append_to(out);
    return out;
  }

 private:
  struct Item {
    char c;
    PunctSpacing spacing;
    SourceSpan span;
  };
  Item items_[k_capacity] = {};
  uint8_t size_ = 0;
};

// One separator: one to three single-character punctuation tokens (`,`, `+`, `::`).
struct Punct {
  PunctTokens tokens;

  static Punct make(std::string_view text, SourceSpan span = SourceSpan::call_site()) {
    Punct p;
    TokenList list;
    append_punct(list, text, span);
    for (const TokenNode& token : list) p.tokens.push_back(token);
    return p;
  }
  SourceSpan span() const { return tokens.empty() ? SourceSpan::call_site() : tokens.front_span(); }
};

// How many items a list of `T` holds without allocating: zero (a plain
// vector) unless a node type says otherwise.
template <class T>
struct SeparatedListInline {
  static constexpr size_t value = 0;
};

// A vector whose first `N` elements live in the object itself. Unlike a
// vector's, those elements move with the object: a reference to one does not
// survive moving the container.
template <class T, size_t N>
class InlineVector {
 public:
  using iterator = T*;
  using const_iterator = const T*;

  // User-provided, so that value initialization leaves the storage alone.
  InlineVector() noexcept {}
  InlineVector(const InlineVector& other) {
    reserve(other.size_);
    for (const T& x : other) new (data_ + size_++) T(x);
  }
  InlineVector(InlineVector&& other) noexcept { take(other); }
  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) {
      InlineVector copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  InlineVector& operator=(InlineVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~InlineVector() {
    for (size_t i = 0; i < size_; ++i) data_[i].~T();
    if (!is_inline()) ::operator delete(data_);
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(size_t n) {
    if (n > capacity_) regrow(n, nullptr);
  }
  void push_back(const T& x) { emplace_back(x); }
  void push_back(T&& x) { emplace_back(std::move(x)); }
  // `args` may refer to an element: the new one is made before any moves.
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) {
      T* fresh = allocate(capacity_ * 2);
      new (fresh + size_) T(std::forward<Args>(args)...);
      regrow(capacity_ * 2, fresh);
    } else {
      new (data_ + size_) T(std::forward<Args>(args)...);
    }
    return data_[size_++];
  }

 private:
  bool is_inline() const { return data_ == inline_data(); }
  T* inline_data() { return reinterpret_cast<T*>(storage_); }
  const T* inline_data() const { return reinterpret_cast<const T*>(storage_); }
  static T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }

  // Moves the elements to `fresh` (allocated for `n`, made here when null).
  void regrow(size_t n, T* fresh) {
    if (fresh == nullptr) fresh = allocate(n);
    for (size_t i = 0; i < size_; ++i) {
      new (fresh + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    if (!is_inline()) ::operator delete(data_);
    data_ = fresh;
    capacity_ = n;
  }
  void release() {
    for (size_t i = 0; i < size_; ++i) data_[i].~T();
    if (!is_inline()) ::operator delete(data_);
    data_ = inline_data();
    size_ = 0;
    capacity_ = N;
  }
  // From an emptied-or-fresh `this`; leaves `other` empty.
  void take(InlineVector& other) {
    if (other.is_inline()) {
      for (size_t i = 0; i < other.size_; ++i) {
        new (data_ + i) T(std::move(other.data_[i]));
        other.data_[i].~T();
      }
    } else {
      data_ = other.data_;
      capacity_ = other.capacity_;
      other.data_ = other.inline_data();
      other.capacity_ = N;
    }
    size_ = other.size_;
    other.size_ = 0;
  }

  alignas(T) unsigned char storage_[N * sizeof(T)];
  T* data_ = inline_data();
  size_t size_ = 0;
  size_t capacity_ = N;
};

template <class T>
class SeparatedList {
 public:
  struct Pair {
    T value;
    std::optional<Punct> punct;

    Pair() = default;
    // An empty item, default-initialized: `T{}` would zero a large node
    // before constructing it. Every node member has an initializer.
    explicit Pair(std::in_place_t) {}
    // The item built in place from `args` (its members in order, for a
    // plain struct).
    template <class Arg, class... Args>
    explicit Pair(std::in_place_t, Arg&& arg, Args&&... args)
        : value(make(std::forward<Arg>(arg), std::forward<Args>(args)...)) {}

   private:
    template <class... Args>
    static T make(Args&&... args) {
      if constexpr (std::is_aggregate_v<T>) {
        return T{std::forward<Args>(args)...};
      } else {
        return T(std::forward<Args>(args)...);
      }
    }
  };

  using Storage = std::conditional_t<SeparatedListInline<T>::value == 0, std::vector<Pair>,
                                     InlineVector<Pair, SeparatedListInline<T>::value>>;

  bool empty() const { return pairs_.empty(); }
  size_t size() const { return pairs_.size(); }

  T& operator[](size_t i) { return pairs_[i].value; }
  const T& operator[](size_t i) const { return pairs_[i].value; }
  T& last() { return pairs_.back().value; }
  const T& last() const { return pairs_.back().value; }
  T& first() { return pairs_.front().value; }
  const T& first() const { return pairs_.front().value; }

  // Appends an item; the previous item must already have its separator, which
  // push() supplies (`default_punct`, call-site span) when it is missing.
  void push(T value, std::string_view default_punct = ",") {
    if (!pairs_.empty() && !pairs_.back().punct) pairs_.back().punct = Punct::make(default_punct);
    pairs_.emplace_back(std::in_place, std::move(value));
  }
  void push_value(T value) { emplace_value(std::move(value)); }
  // Appends an item built in place from `args` (under the same rule as
  // push_value) and returns it, so that a parser can fill it where it stays.
  template <class... Args>
  T& emplace_value(Args&&... args) {
    internal_assert(pairs_.empty() || pairs_.back().punct.has_value(),
                    "separated list: item pushed without a separator");
    return pairs_.emplace_back(std::in_place, std::forward<Args>(args)...).value;
  }
  void push_punct(Punct punct) { emplace_punct() = std::move(punct); }
  // Gives the last item an empty separator to be filled in place.
  Punct& emplace_punct() {
    internal_assert(!pairs_.empty() && !pairs_.back().punct.has_value(),
                    "separated list: separator pushed without an item");
    return pairs_.back().punct.emplace();
  }
  void reserve(size_t n) { pairs_.reserve(n); }
  bool trailing_punct() const { return !pairs_.empty() && pairs_.back().punct.has_value(); }
  // Ensures the last item has a separator, as before extending.
  void push_trailing(std::string_view punct = ",") {
    if (!pairs_.empty() && !pairs_.back().punct) pairs_.back().punct = Punct::make(punct);
  }
  void extend(const SeparatedList& other, std::string_view punct = ",") {
    for (const auto& p : other.pairs_) {
      push(p.value, punct);
      if (p.punct) pairs_.back().punct = p.punct;
    }
  }

  Storage& pairs() { return pairs_; }
  const Storage& pairs() const { return pairs_; }

  // Iteration over the items alone.
  template <class PairIt, class V>
  class ValueIterator {
   public:
    explicit ValueIterator(PairIt it) : it_(it) {}
    V& operator*() const { return it_->value; }
    V* operator->() const { return &it_->value; }
    ValueIterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const ValueIterator& o) const { return it_ == o.it_; }
    bool operator!=(const ValueIterator& o) const { return it_ != o.it_; }

   private:
    PairIt it_;
  };
  using iterator = ValueIterator<typename Storage::iterator, T>;
  using const_iterator = ValueIterator<typename Storage::const_iterator, const T>;
  iterator begin() { return iterator(pairs_.begin()); }
  iterator end() { return iterator(pairs_.end()); }
  const_iterator begin() const { return const_iterator(pairs_.begin()); }
  const_iterator end() const { return const_iterator(pairs_.end()); }

 private:
  Storage pairs_;
};

}  // namespace korvo::platform
