// An owning pointer with value semantics, for recursive syntax nodes. It owns
// its node by hand: every file includes this header, and <memory> would add a
// fifth to each one's compile time.
#pragma once

#include <utility>

#include "platform/internal_error.hpp"

namespace korvo::platform {

template <class T>
class Box {
 public:
  Box() = default;
  Box(T value) : p_(new T(std::move(value))) {}
  // A default node made where the box keeps it, for a parser to fill.
  static Box make_default() {
    Box b;
    b.p_ = new T();
    return b;
  }
  Box(const Box& other) : p_(other.p_ ? new T(*other.p_) : nullptr) {}
  Box(Box&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  // The new value is made first, so a box may take the value of a node it
  // owns itself.
  Box& operator=(const Box& other) {
    Box copy(other);
    std::swap(p_, copy.p_);
    return *this;
  }
  Box& operator=(Box&& other) noexcept {
    Box taken(std::move(other));
    std::swap(p_, taken.p_);
    return *this;
  }
  ~Box() { delete p_; }

  bool has_value() const { return p_ != nullptr; }
  T& operator*() { return get(); }
  const T& operator*() const { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

 private:
  T& get() const {
    internal_assert(p_ != nullptr, "empty syntax box");
    return *p_;
  }
  T* p_ = nullptr;
};

}  // namespace korvo::platform
