/*
 * Builds errors that carry source spans and turns them into tokens that make the compiler report
 * them. Each public constructor stores exactly one message, which text() relies on when it reads
 * the front of the list. combine() only appends, so the first error stays the text form while
 * to_compile_error() still reports the later ones.
 */
#include "platform/syntax_error.hpp"

namespace korvo::platform {

SyntaxError::SyntaxError(SourceSpan span, std::string message)
    : SyntaxError(span, span, std::move(message)) {}

SyntaxError::SyntaxError(SourceSpan start, SourceSpan end, std::string message) {
  messages_.push_back(SyntaxErrorMessage{std::move(message), start, end});
}

SyntaxError SyntaxError::spanned(const TokenList& printed, std::string message) {
  // Must come first: front() and back() need at least one token.
  if (printed.empty()) return SyntaxError(SourceSpan::call_site(), std::move(message));
  return SyntaxError(printed.front().span, printed.back().span, std::move(message));
}

void SyntaxError::combine(SyntaxError later) {
  for (auto& m : later.messages_) messages_.push_back(std::move(m));
}

// `::core::compile_error!{"message"}`: the path and `!` at the start span,
// the braces and the literal at the end span, so the compiler underlines the
// whole range.
TokenList SyntaxError::to_compile_error() const {
  TokenList out;
  // Two messages give two macro calls side by side; the brace form needs no semicolon between
  // them.
  for (const auto& m : messages_) {
    out.push_back(make_punct(':', PunctSpacing::Joint, m.start));
    out.push_back(make_punct(':', PunctSpacing::Alone, m.start));
    out.push_back(make_ident("core", m.start));
    out.push_back(make_punct(':', PunctSpacing::Joint, m.start));
    out.push_back(make_punct(':', PunctSpacing::Alone, m.start));
    out.push_back(make_ident("compile_error", m.start));
    out.push_back(make_punct('!', PunctSpacing::Alone, m.start));
    out.push_back(
        make_group(GroupDelimiter::Brace, TokenList{make_string_literal(m.message, m.end)}, m.end));
  }
  return out;
}

}  // namespace korvo::platform
