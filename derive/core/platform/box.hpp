// An owning pointer with value semantics, for recursive syntax nodes.
#pragma once

#include <memory>
#include <utility>

#include "platform/internal_error.hpp"

namespace korvo::platform {

template <class T>
class Box {
 public:
  Box() = default;
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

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
  std::unique_ptr<T> p_;
};

}  // namespace korvo::platform
