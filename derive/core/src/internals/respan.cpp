/*
 * Copies token trees under a new span, with the two respan functions calling each other to descend
 * into groups, and re-spans the head of a call in place.
 */
#include "src/internals/respan.hpp"

namespace korvo::internals::respan {

platform::TokenList respan(const platform::TokenList& tokens, platform::SourceSpan span) {
  platform::TokenList out;
  out.reserve(tokens.size());
  for (const platform::TokenNode& token : tokens) out.push_back(respan_token(token, span));
  return out;
}

platform::TokenNode respan_token(const platform::TokenNode& token, platform::SourceSpan span) {
  platform::TokenNode out = token;
  if (out.is_group()) out.children = respan(token.children, span);
  out.set_span(span);
  return out;
}

void respan_call_path(platform::TokenList& call, platform::SourceSpan span) {
  // With the call site as target the tokens keep whatever spans they already carry.
  if (span == platform::SourceSpan::call_site()) return;
  for (platform::TokenNode& node : call) {
    if (node.is_group()) return;
    node.set_span(span);
  }
}

}  // namespace korvo::internals::respan
