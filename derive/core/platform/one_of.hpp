// A value that is one of a fixed list of types: the tagged union of the syntax
// tree and of Result. Much cheaper to compile than std::variant, whose
// recursive unions and generated visit tables cost every file that uses one:
// here the storage is raw bytes with a one-byte index, and every operation is
// one fold over the alternatives. It always holds a value: alternatives must
// move without throwing, and a throwing construction leaves the old value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/internal_error.hpp"

namespace korvo::platform {

namespace one_of_detail {

// Position of `T` among `Ts`, or sizeof...(Ts) when it is not one of them.
template <class T, class... Ts>
constexpr size_t index_of() {
  constexpr bool same[] = {std::is_same_v<T, Ts>...};
  for (size_t i = 0; i < sizeof...(Ts); ++i) {
    if (same[i]) return i;
  }
  return sizeof...(Ts);
}

template <class... Ts>
constexpr size_t max_size() {
  size_t size = 0;
  ((size = sizeof(Ts) > size ? sizeof(Ts) : size), ...);
  return size;
}

template <class T, class...>
struct First {
  using type = T;
};

}  // namespace one_of_detail

template <class... Ts>
class OneOf {
  static_assert(sizeof...(Ts) > 0 && sizeof...(Ts) < 256);
  using Indices = std::index_sequence_for<Ts...>;

 public:
  template <class T>
  static constexpr size_t index_of = one_of_detail::index_of<T, Ts...>();

  // The first alternative, value-initialized.
  OneOf() : index_(0) { ::new (raw()) typename one_of_detail::First<Ts...>::type(); }
  // From one of the alternatives.
  template <class A, class T = std::remove_cvref_t<A>>
  requires(index_of<T> < sizeof...(Ts)) OneOf(A&& alt) : index_(index_of<T>) {
    ::new (raw()) T(std::forward<A>(alt));
  }
  OneOf(const OneOf& other) : index_(other.index_) { copy_from(other, Indices{}); }
  OneOf(OneOf&& other) noexcept : index_(other.index_) {
    static_assert((std::is_nothrow_move_constructible_v<Ts> && ...));
    move_from(other, Indices{});
  }
  // Assignment builds the new value before it destroys the old one, so that a
  // node may be given the value of a part of itself.
  OneOf& operator=(const OneOf& other) {
    if (this != &other) *this = OneOf(other);
    return *this;
  }
  OneOf& operator=(OneOf&& other) noexcept {
    if (this != &other) {
      OneOf taken(std::move(other));
      destroy(Indices{});
      index_ = taken.index_;
      move_from(taken, Indices{});
    }
    return *this;
  }
  ~OneOf() { destroy(Indices{}); }

  size_t index() const { return index_; }

  template <class T>
  bool holds() const {
    static_assert(index_of<T> < sizeof...(Ts), "not an alternative");
    return index_ == index_of<T>;
  }
  template <class T>
  T* get_if() {
    return holds<T>() ? ptr<T>() : nullptr;
  }
  template <class T>
  const T* get_if() const {
    return holds<T>() ? ptr<T>() : nullptr;
  }

  // Replaces the value with a `T` made from `args`.
  template <class T, class... Args>
  T& emplace(Args&&... args) {
    static_assert(index_of<T> < sizeof...(Ts), "not an alternative");
    if constexpr (std::is_nothrow_constructible_v<T, Args&&...>) {
      destroy(Indices{});
      ::new (raw()) T(std::forward<Args>(args)...);
    } else {
      T made(std::forward<Args>(args)...);
      destroy(Indices{});
      ::new (raw()) T(std::move(made));
    }
    index_ = index_of<T>;
    return *ptr<T>();
  }

  // Calls `f` with the value; visitors here print or collect, and return
  // nothing.
  template <class F>
  void visit(F&& f) const {
    visit_impl(f, *this, Indices{});
  }
  template <class F>
  void visit(F&& f) {
    visit_impl(f, *this, Indices{});
  }

 private:
  void* raw() { return storage_; }
  template <class T>
  T* ptr() {
    return std::launder(reinterpret_cast<T*>(storage_));
  }
  template <class T>
  const T* ptr() const {
    return std::launder(reinterpret_cast<const T*>(storage_));
  }

  template <size_t... Is>
  void copy_from(const OneOf& other, std::index_sequence<Is...>) {
    ((index_ == Is ? (void)::new (raw()) Ts(*other.ptr<Ts>()) : void()), ...);
  }
  template <size_t... Is>
  void move_from(OneOf& other, std::index_sequence<Is...>) noexcept {
    ((index_ == Is ? (void)::new (raw()) Ts(std::move(*other.ptr<Ts>())) : void()), ...);
  }
  template <size_t... Is>
  void destroy(std::index_sequence<Is...>) noexcept {
    ((index_ == Is ? ptr<Ts>()->~Ts() : void()), ...);
  }
  template <class F, class Self, size_t... Is>
  static void visit_impl(F& f, Self& self, std::index_sequence<Is...>) {
    (void)((self.index_ == Is && (f(*self.template ptr<Ts>()), true)) || ...);
  }

  alignas(Ts...) unsigned char storage_[one_of_detail::max_size<Ts...>()];
  uint8_t index_;
};

// The std::variant spellings, for call sites.
template <class T, class... Ts>
T* get_if(OneOf<Ts...>* v) {
  return v->template get_if<T>();
}
template <class T, class... Ts>
const T* get_if(const OneOf<Ts...>* v) {
  return v->template get_if<T>();
}
template <class T, class... Ts>
bool holds_alternative(const OneOf<Ts...>& v) {
  return v.template holds<T>();
}
template <class T, class... Ts>
T& get(OneOf<Ts...>& v) {
  T* p = v.template get_if<T>();
  internal_assert(p != nullptr, "value holds another alternative");
  return *p;
}
template <class T, class... Ts>
const T& get(const OneOf<Ts...>& v) {
  const T* p = v.template get_if<T>();
  internal_assert(p != nullptr, "value holds another alternative");
  return *p;
}
template <class T, class... Ts>
T&& get(OneOf<Ts...>&& v) {
  return std::move(get<T>(v));
}
template <class F, class... Ts>
void visit(F&& f, const OneOf<Ts...>& v) {
  v.visit(f);
}

}  // namespace korvo::platform
