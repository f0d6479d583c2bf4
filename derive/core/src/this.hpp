// The paths that name the derived type in generated code: the remote type's
// path for a `remote` container, else the item's own name. Neither carries
// the item's generic parameters.
//
// `this` is a C++ keyword, hence the trailing underscore.
#pragma once

#include "platform/syntax.hpp"
#include "src/internals/ast.hpp"

namespace korvo::this_ {

// Type position: no `::` before `<`.
platform::PathSyntax this_type(const internals::ast::Container& cont);
// Expression and pattern position: `::` before every `<`.
platform::PathSyntax this_value(const internals::ast::Container& cont);

// The two rewrites on a given path.
platform::PathSyntax without_turbofish(platform::PathSyntax path);
platform::PathSyntax with_turbofish(platform::PathSyntax path);

}  // namespace korvo::this_
