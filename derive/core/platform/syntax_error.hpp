// Located errors and the result type that carries them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/internal_error.hpp"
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

// A value or the SyntaxError that prevented it.
template <class T>
class [[nodiscard]] Result {
 public:
  // Two overloads rather than one by value: a returned node is moved once.
  Result(T&& value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(const T& value) : v_(std::in_place_index<0>, value) {}
  Result(SyntaxError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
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
    return std::get<1>(v_);
  }
  const SyntaxError& error() const& { return const_cast<Result*>(this)->error(); }
  SyntaxError&& error() && { return std::move(error()); }

 private:
  T& checked_value() {
    internal_assert(ok(), "result holds an error, not a value");
    return std::get<0>(v_);
  }
  std::variant<T, SyntaxError> v_;
};

// Success without a value.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() {
  return Unit{};
}

}  // namespace korvo::platform
