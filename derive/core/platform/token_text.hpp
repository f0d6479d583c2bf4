// The text of one token.
//
// Nearly every identifier and all punctuation fit in 23 bytes, which live in
// the value itself; a longer text owns an exact-size heap copy. Nothing points
// into the value, so a move is three word copies and copying a short text
// never allocates: tokens are copied and moved far more often than read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace korvo::platform {

class TokenText {
 public:
  static constexpr size_t k_inline_capacity = 23;

  TokenText() noexcept { raw_[k_tag] = 0; }
  // Implicit on purpose: token texts are written as string literals and views.
  TokenText(std::string_view s) { init(s); }               // NOLINT
  TokenText(const std::string& s) { init(s); }             // NOLINT
  TokenText(const char* s) { init(std::string_view(s)); }  // NOLINT
  TokenText(const TokenText& other) {
    if (other.is_heap()) {
      init(other.view());
    } else {
      std::memcpy(raw_, other.raw_, sizeof raw_);
    }
  }
  TokenText(TokenText&& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof raw_);
    other.raw_[k_tag] = 0;
  }
  TokenText& operator=(const TokenText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  TokenText& operator=(TokenText&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(raw_, other.raw_, sizeof raw_);
      other.raw_[k_tag] = 0;
    }
    return *this;
  }
  TokenText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  TokenText& operator=(const std::string& s) {
    assign(s);
    return *this;
  }
  TokenText& operator=(const char* s) {
    assign(std::string_view(s));
    return *this;
  }
  ~TokenText() { release(); }

  // `s` may view this very text. Written in place: copying a value just built
  // would read back bytes still in flight as narrower stores.
  void assign(std::string_view s) {
    if (is_heap()) {
      auto at = reinterpret_cast<uintptr_t>(s.data());
      auto heap = reinterpret_cast<uintptr_t>(heap_ptr());
      if (at >= heap && at < heap + heap_size()) {
        TokenText fresh(s);
        *this = std::move(fresh);
        return;
      }
    }
    release();
    init(s);
  }

  // Makes the text `n` bytes long and returns where to write them; what is
  // there before they are written is unspecified.
  char* write(size_t n) {
    release();
    return storage_for(n);
  }
  // True for the one-character text `c`, read off the inline bytes.
  bool is_char(char c) const {
    return raw_[k_tag] == 1 && raw_[0] == static_cast<unsigned char>(c);
  }

  void clear() { release(); }
  // True when the text lives in the value itself, owning no memory.
  bool is_inline() const { return !is_heap(); }

  size_t size() const { return is_heap() ? heap_size() : raw_[k_tag]; }
  bool empty() const { return size() == 0; }
  const char* data() const { return is_heap() ? heap_ptr() : reinterpret_cast<const char*>(raw_); }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](size_t i) const { return data()[i]; }

  std::string_view view() const { return std::string_view(data(), size()); }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  std::string str() const { return std::string(view()); }

  std::string_view substr(size_t pos, size_t n = std::string_view::npos) const {
    return view().substr(pos, n);
  }

  friend bool operator==(const TokenText& a, const TokenText& b) { return a.view() == b.view(); }
  friend bool operator==(const TokenText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TokenText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const TokenText& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const TokenText& a, const TokenText& b) { return a.view() <=> b.view(); }
  friend auto operator<=>(const TokenText& a, std::string_view b) { return a.view() <=> b; }

  friend std::string operator+(const std::string& a, const TokenText& b) {
    std::string out = a;
    out += b.view();
    return out;
  }
  friend std::string operator+(std::string&& a, const TokenText& b) {
    a += b.view();
    return std::move(a);
  }
  friend std::string operator+(const char* a, const TokenText& b) {
    std::string out = a;
    out += b.view();
    return out;
  }
  friend std::string operator+(const TokenText& a, std::string_view b) {
    std::string out = a.str();
    out += b;
    return out;
  }
  friend std::string operator+(const TokenText& a, const char* b) {
    return a + std::string_view(b);
  }

 private:
  static constexpr size_t k_tag = k_inline_capacity;
  static constexpr unsigned char k_heap = 0xFF;

  bool is_heap() const { return raw_[k_tag] == k_heap; }
  char* heap_ptr() const {
    char* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  size_t heap_size() const {
    uint64_t n;
    std::memcpy(&n, raw_ + sizeof(char*), sizeof n);
    return static_cast<size_t>(n);
  }
  // Room for `n` bytes, inline or on the heap, with the size recorded; the
  // text holds nothing to free.
  char* storage_for(size_t n) {
    if (n <= k_inline_capacity) {
      raw_[k_tag] = static_cast<unsigned char>(n);
      return reinterpret_cast<char*>(raw_);
    }
    char* p = new char[n];
    uint64_t size = n;
    std::memcpy(raw_, &p, sizeof p);
    std::memcpy(raw_ + sizeof p, &size, sizeof size);
    raw_[k_tag] = k_heap;
    return p;
  }
  void init(std::string_view s) {
    // memmove: `s` may be a view of this inline text, which the tag byte
    // (past the longest inline text) does not overlap.
    char* p = storage_for(s.size());
    if (!s.empty()) std::memmove(p, s.data(), s.size());
  }
  void release() {
    if (is_heap()) delete[] heap_ptr();
    raw_[k_tag] = 0;
  }

  alignas(8) unsigned char raw_[k_inline_capacity + 1];
};

static_assert(sizeof(TokenText) == 24);

// For readable test failures; defined by the test support library
// (tests/support/token_printing.cpp), as the core prints no streams.
std::ostream& operator<<(std::ostream& out, const TokenText& text);

}  // namespace korvo::platform
