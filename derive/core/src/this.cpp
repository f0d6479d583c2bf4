/*
 * Chooses between a container's remote path and its own identifier, and adjusts the `::` before
 * angle brackets on the remote path only, since a bare identifier has no generic arguments to
 * adjust.
 */
#include "src/this.hpp"

namespace korvo::this_ {

using platform::PathSyntax;

PathSyntax without_turbofish(PathSyntax path) {
  for (auto& segment : path.segments) {
    if (auto* angle = segment.arguments.angle()) angle->colon2.reset();
  }
  return path;
}

PathSyntax with_turbofish(PathSyntax path) {
  for (auto& segment : path.segments) {
    auto* angle = segment.arguments.angle();
    // A `::` already present keeps its own token; an added one takes the span of `<`.
    if (angle != nullptr && !angle->colon2)
      angle->colon2 = platform::Punct::make("::", angle->lt.span);
  }
  return path;
}

namespace {

PathSyntax own_name(const internals::ast::Container& cont) {
  return PathSyntax::from_ident(cont.ident);
}

}  // namespace

PathSyntax this_type(const internals::ast::Container& cont) {
  if (const PathSyntax* remote = cont.attrs.remote()) return without_turbofish(*remote);
  return own_name(cont);
}

PathSyntax this_value(const internals::ast::Container& cont) {
  if (const PathSyntax* remote = cont.attrs.remote()) return with_turbofish(*remote);
  return own_name(cont);
}

}  // namespace korvo::this_
