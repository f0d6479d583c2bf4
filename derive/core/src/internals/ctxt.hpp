// The error context of one expansion: every problem is recorded with the node
// the compiler should underline, and building goes on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/syntax_error.hpp"
#include "platform/token.hpp"
#include "src/internals/case.hpp"
#include "src/internals/symbol.hpp"

namespace korvo::internals::ctxt {

// The text a message value stands for.
inline std::string message_text(std::string_view text) {
  return std::string(text);
}
inline std::string message_text(const std::string& text) {
  return text;
}
inline std::string message_text(const char* text) {
  return std::string(text);
}
inline std::string message_text(symbol::Symbol word) {
  return std::string(word.text());
}
inline std::string message_text(const case_::ParseError& error) {
  return error.text();
}
// Only the first message of a located error.
inline std::string message_text(const platform::SyntaxError& error) {
  return error.text();
}

// The spans of the first and last token a node prints as, the call site for
// both when it prints nothing: all a message needs of the node.
struct PrintedSpan {
  platform::SourceSpan start = platform::SourceSpan::call_site();
  platform::SourceSpan end = platform::SourceSpan::call_site();

  static PrintedSpan of(const platform::TokenList& printed) {
    if (printed.empty()) return PrintedSpan{};
    return PrintedSpan{printed.front().span, printed.back().span};
  }
};

template <class Node>
PrintedSpan printed_span(const Node& node) {
  return PrintedSpan::of(platform::to_tokens(node));
}
// Without printing for the plain paths of attribute keys.
PrintedSpan printed_span(const platform::PathSyntax& path);

class Ctxt {
 public:
  Ctxt();
  // An unchecked context ends the expansion with the internal failure
  // "forgot to check for errors", unless another failure is already unwinding.
  ~Ctxt() noexcept(false);
  Ctxt(const Ctxt&) = delete;
  Ctxt& operator=(const Ctxt&) = delete;

  // Records `message` spanned from the first to the last token `node` prints
  // as (the call-site span when it prints nothing). Recording goes through a
  // const reference: the list is interior-mutable, one expansion per thread.
  template <class Node, class Message>
  void error_spanned_by(const Node& node, const Message& message) const {
    error_spanned_by(printed_span(node), message);
  }
  template <class Message>
  void error_spanned_by(const platform::TokenList& tokens, const Message& message) const {
    error_spanned_by(PrintedSpan::of(tokens), message);
  }
  template <class Message>
  void error_spanned_by(const PrintedSpan& where, const Message& message) const {
    syntax_error(platform::SyntaxError(where.start, where.end, message_text(message)));
  }

  // Records an already located error unchanged, with all its messages.
  void syntax_error(platform::SyntaxError error) const;

  // Takes the recorded errors: success when there are none, else one error
  // holding every message in recording order. Call exactly once.
  platform::Status check();

 private:
  // Recording after `check` is a fault of the caller.
  void assert_open() const;

  mutable std::optional<std::vector<platform::SyntaxError>> errors_;
  int uncaught_at_start_;
};

}  // namespace korvo::internals::ctxt
