/*
 * Matches a parsed path against a fixed word, testing the segment count before first() so that
 * only a one-segment path is looked into.
 */
#include "src/internals/symbol.hpp"

namespace korvo::internals::symbol {

bool operator==(const platform::PathSyntax& path, Symbol word) {
  if (path.leading_colon || path.segments.size() != 1) return false;
  const platform::PathSegmentSyntax& segment = path.segments.first();
  return segment.arguments.is_none() && segment.ident.is_ident() &&
         segment.ident.text == word.text();
}

}  // namespace korvo::internals::symbol
