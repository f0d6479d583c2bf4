// Consistency checks over the finished container model: attribute
// combinations that are only wrong together, or for a certain shape of item.
// Every finding is recorded; the transparent check also marks the one field
// a transparent container delegates to.
#pragma once

#include <string>

#include "platform/syntax.hpp"
#include "src/internals/ast.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/mod.hpp"

namespace korvo::internals::check {

// Runs every check in its fixed order.
void check(const ctxt::Ctxt& cx, ast::Container& cont, Derive derive);

void check_default_on_tuple(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_remote_generic(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_getter(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_flatten(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_flatten_field(const ctxt::Ctxt& cx, ast::Style style, const ast::Field& field);
void check_identifier(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_variant_skip_attrs(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_internal_tag_field_name_conflict(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_struct_tag_field_name_conflict(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_adjacent_tag_conflict(const ctxt::Ctxt& cx, const ast::Container& cont);
void check_transparent(const ctxt::Ctxt& cx, ast::Container& cont, Derive derive);
void check_from_and_try_from(const ctxt::Ctxt& cx, const ast::Container& cont);

// "`name`" for a named field, "#0" for an unnamed one.
std::string member_message(const platform::MemberSyntax& member);
// Whether `field` may be the field a transparent container delegates to.
bool allow_transparent(const ast::Field& field, Derive derive);

}  // namespace korvo::internals::check
