// Giving generated copies of tokens one span.
#pragma once

#include "platform/token.hpp"

namespace korvo::internals::respan {

// Every token at every depth takes `span`; a group keeps its delimiter and
// takes `span` for its whole, open and close spans.
platform::TokenList respan(const platform::TokenList& tokens, platform::SourceSpan span);
platform::TokenNode respan_token(const platform::TokenNode& token, platform::SourceSpan span);

// Gives the tokens before the first group `span`: a call template's method
// path, spanned as if expanded at `span` on its own while the arguments keep
// the call site.
void respan_call_path(platform::TokenList& call, platform::SourceSpan span);

}  // namespace korvo::internals::respan
