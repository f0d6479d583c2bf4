// A list of items with the punctuation between them, kept so that printing
// gives back the source tokens (trailing separator included).
#pragma once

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

template <class T>
class SeparatedList {
 public:
  struct Pair {
    T value;
    std::optional<Punct> punct;

    Pair() = default;
    // The item built in place from `args` (its members in order, for a
    // plain struct).
    template <class... Args>
    explicit Pair(std::in_place_t, Args&&... args) : value(make(std::forward<Args>(args)...)) {}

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

  std::vector<Pair>& pairs() { return pairs_; }
  const std::vector<Pair>& pairs() const { return pairs_; }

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
  using iterator = ValueIterator<typename std::vector<Pair>::iterator, T>;
  using const_iterator = ValueIterator<typename std::vector<Pair>::const_iterator, const T>;
  iterator begin() { return iterator(pairs_.begin()); }
  iterator end() { return iterator(pairs_.end()); }
  const_iterator begin() const { return const_iterator(pairs_.begin()); }
  const_iterator end() const { return const_iterator(pairs_.end()); }

 private:
  std::vector<Pair> pairs_;
};

}  // namespace korvo::platform
