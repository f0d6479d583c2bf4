// The per-derive context of the Serialize generator and the small pieces
// every body generator shares.
#pragma once

#include <string>

#include "platform/printer.hpp"
#include "platform/syntax.hpp"
#include "platform/template.hpp"
#include "platform/token.hpp"
#include "src/internals/ast.hpp"

namespace korvo::ser {

struct Parameters {
  // How the body reaches the value: `self`, or `__self` in the remote form.
  platform::TokenNode self_ident;
  platform::PathSyntax this_type;
  platform::PathSyntax this_value;
  // For an enum, `this_value` printed once and frozen: every arm starts with it.
  platform::TokenList this_value_tokens;
  // The container's serialized name as a string literal, made once: every
  // variant's call repeats it.
  platform::TokenNode type_name_literal;
  platform::GenericsSyntax generics;
  bool is_remote = false;
  bool is_packed = false;

  static Parameters new_(const internals::ast::Container& cont);

  // The Rust name of the type: the last segment of `this_type`.
  std::string type_name() const;
};

platform::GenericsSyntax build_generics(const internals::ast::Container& cont);

// Whether a field's type needs `_korvo::Serialize`; `variant` is null for a
// struct's own fields.
bool needs_serialize_bound(const internals::attr::Field& field,
                           const internals::attr::Variant* variant);

// The expression that borrows one field of the value being serialized.
platform::TokenList get_member(const Parameters& params, const internals::ast::Field& field,
                               const platform::MemberSyntax& member);

// `mut`, or nothing.
platform::TemplateArg mut_if(bool is_mut);

// A newtype variant whose field is skipped serializes as a unit variant.
internals::ast::Style effective_style(const internals::ast::Variant& variant);

using platform::span_of;

}  // namespace korvo::ser
