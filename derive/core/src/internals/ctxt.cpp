/*
 * Collects located errors in a list that lives from construction until check() takes it. An empty
 * optional marks a checked context, and both the destructor and assert_open() go by that state, so
 * a context with no errors must be checked as well.
 */
#include "src/internals/ctxt.hpp"

#include <exception>

#include "platform/internal_error.hpp"

namespace korvo::internals::ctxt {

PrintedSpan printed_span(const platform::PathSyntax& path) {
  const auto& segments = path.segments;
  // Arguments or a trailing `::` would print after the last identifier, whose span would then no
  // longer be the end of the path.
  const bool plain = !segments.empty() && !segments.trailing_punct() &&
                     segments.last().arguments.is_none() &&
                     (!path.leading_colon || !path.leading_colon->tokens.empty());
  if (!plain) return PrintedSpan::of(platform::to_tokens(path));
  return PrintedSpan{platform::span_of(path), segments.last().ident.span};
}

Ctxt::Ctxt()
    : errors_(std::vector<platform::SyntaxError>{}),
      uncaught_at_start_(std::uncaught_exceptions()) {}

Ctxt::~Ctxt() noexcept(false) {
  // Throwing while another exception unwinds would terminate the compiler;
  // that failure is the one to report.
  if (errors_ && std::uncaught_exceptions() <= uncaught_at_start_) {
    throw platform::InternalError("forgot to check for errors");
  }
}

void Ctxt::assert_open() const {
  platform::internal_assert(errors_.has_value(), "error context used after check");
}

void Ctxt::syntax_error(platform::SyntaxError error) const {
  assert_open();
  errors_->push_back(std::move(error));
}

platform::Status Ctxt::check() {
  assert_open();
  std::vector<platform::SyntaxError> errors = std::move(*errors_);
  // A moved-from vector leaves the optional engaged; without the reset the destructor would throw
  // after a successful check.
  errors_.reset();
  if (errors.empty()) return platform::ok_status();
  platform::SyntaxError combined = std::move(errors.front());
  for (size_t i = 1; i < errors.size(); ++i) combined.combine(std::move(errors[i]));
  return combined;
}

}  // namespace korvo::internals::ctxt
