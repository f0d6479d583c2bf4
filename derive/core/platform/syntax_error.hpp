// Located errors and the result type that carries them.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/one_of.hpp"
#include "platform/token.hpp"

namespace korvo::platform {

struct SyntaxErrorMessage {
  std::string message;
  SourceSpan start;
  SourceSpan end;
};

// An ordered list of messages, each with a start and an end span.
class SyntaxError {
 public:
  SyntaxError(SourceSpan span, std::string message);
  SyntaxError(SourceSpan start, SourceSpan end, std::string message);

  // Start span: first token of `printed`; end span: its last token. No token
  // gives the call-site span for both; one token gives that token's span for
  // both. A group counts as one token (its whole span).
  static SyntaxError spanned(const TokenList& printed, std::string message);

  // Appends the messages of `later`, in order.
  void combine(SyntaxError later);

  // The text form of an error is its first message.
  const std::string& text() const { return messages_.front().message; }
  const std::vector<SyntaxErrorMessage>& messages() const { return messages_; }

  // `::core::compile_error!{"message"}` per message, in order.
  TokenList to_compile_error() const;

 private:
  std::vector<SyntaxErrorMessage> messages_;
};

namespace result_detail {

// A value or an error, in one tagged union.
template <class T>
class UnionStorage {
 public:
  template <class V>
  explicit UnionStorage(std::in_place_index_t<0>, V&& value) : v_(std::forward<V>(value)) {}
  explicit UnionStorage(SyntaxError error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  T& value() { return *v_.template get_if<T>(); }
  SyntaxError& error() { return *v_.template get_if<SyntaxError>(); }

 private:
  OneOf<T, SyntaxError> v_;
};

// For a value with nothing to destroy (a status, a pointer): the value and an
// optional error side by side, so that the common success is dropped with one
// test instead of a visit.
template <class T>
class PlainStorage {
 public:
  template <class... Args>
  explicit PlainStorage(std::in_place_index_t<0>, Args&&... args)
      : value_(std::forward<Args>(args)...) {}
  explicit PlainStorage(SyntaxError error) : error_(std::move(error)) {}
  bool ok() const { return !error_.has_value(); }
  T& value() { return value_; }
  SyntaxError& error() { return *error_; }

 private:
  T value_{};
  std::optional<SyntaxError> error_;
};

template <class T>
using Storage =
    std::conditional_t<std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T> &&
                           std::is_default_constructible_v<T>,
                       PlainStorage<T>, UnionStorage<T>>;

}  // namespace result_detail

// A value or the SyntaxError that prevented it.
template <class T>
class [[nodiscard]] Result {
 public:
  // Two overloads rather than one by value: a returned node is moved once.
  Result(T&& value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(const T& value) : v_(std::in_place_index<0>, value) {}
  Result(SyntaxError error) : v_(std::move(error)) {}

  bool ok() const { return v_.ok(); }
  explicit operator bool() const { return ok(); }

  T& value() & { return checked_value(); }
  const T& value() const& { return const_cast<Result*>(this)->checked_value(); }
  T&& value() && { return std::move(checked_value()); }
  T* operator->() { return &checked_value(); }
  const T* operator->() const { return &const_cast<Result*>(this)->checked_value(); }
  T& operator*() & { return checked_value(); }
  const T& operator*() const& { return const_cast<Result*>(this)->checked_value(); }

  SyntaxError& error() & {
    internal_assert(!ok(), "result holds a value, not an error");
    return v_.error();
  }
  const SyntaxError& error() const& { return const_cast<Result*>(this)->error(); }
  SyntaxError&& error() && { return std::move(error()); }

 private:
  T& checked_value() {
    internal_assert(ok(), "result holds an error, not a value");
    return v_.value();
  }
  result_detail::Storage<T> v_;
};

// Success without a value.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() {
  return Unit{};
}

}  // namespace korvo::platform
