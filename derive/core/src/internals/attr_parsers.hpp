// Value parsers for the items of a `#[korvo(...)]` list.
//
// A parser either records its problem in the context and returns normally
// (usually with no value), or returns a SyntaxError that ends the reading of
// the rest of that one attribute list.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/function_ref.hpp"
#include "platform/parser.hpp"
#include "platform/syntax.hpp"
#include "platform/syntax_error.hpp"
#include "src/internals/attr.hpp"
#include "src/internals/attr_holders.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/symbol.hpp"

namespace korvo::internals::attr {

using platform::MetaItemCursor;
using platform::Result;
using platform::StringLitSyntax;

Result<std::optional<StringLitSyntax>> get_lit_str2(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                                    symbol::Symbol meta_item_name,
                                                    MetaItemCursor& meta);
Result<std::optional<StringLitSyntax>> get_lit_str(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                                   MetaItemCursor& meta);
Result<std::optional<platform::PathSyntax>> parse_lit_into_path(const ctxt::Ctxt& cx,
                                                                symbol::Symbol attr_name,
                                                                MetaItemCursor& meta);
Result<std::optional<platform::ExprPathSyntax>> parse_lit_into_expr_path(const ctxt::Ctxt& cx,
                                                                         symbol::Symbol attr_name,
                                                                         MetaItemCursor& meta);
Result<std::optional<platform::TypeSyntax>> parse_lit_into_ty(const ctxt::Ctxt& cx,
                                                              symbol::Symbol attr_name,
                                                              MetaItemCursor& meta);
// A failed or non-string value gives the empty list.
Result<WherePredicates> parse_lit_into_where(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                             symbol::Symbol meta_item_name, MetaItemCursor& meta);
// Lifetimes joined by `+` under the key word `borrow`; failure gives the empty set.
Result<LifetimeSet> parse_lit_into_lifetimes(const ctxt::Ctxt& cx, MetaItemCursor& meta);

template <class T>
struct SerAndDe {
  VecAttr<T> ser;
  VecAttr<T> de;
};

template <class T>
using SideParser = platform::FunctionRef<Result<std::optional<T>>(const ctxt::Ctxt&, symbol::Symbol,
                                                                  symbol::Symbol, MetaItemCursor&)>;

// `key = v`, or `key(serialize = v, deserialize = v)` with either side or both.
template <class T>
Result<SerAndDe<T>> get_ser_and_de(const ctxt::Ctxt& cx, symbol::Symbol attr_name,
                                   MetaItemCursor& meta, const SideParser<T>& f);

using LitPair = std::pair<std::optional<StringLitSyntax>, std::optional<StringLitSyntax>>;

// At most one literal per side.
Result<LitPair> get_renames(const ctxt::Ctxt& cx, symbol::Symbol attr_name, MetaItemCursor& meta);
// At most one serialize literal; every deserialize literal, in order.
Result<std::pair<std::optional<StringLitSyntax>, std::vector<StringLitSyntax>>>
get_multiple_renames(const ctxt::Ctxt& cx, MetaItemCursor& meta);
// At most one predicate list per side.
Result<std::pair<std::optional<WherePredicates>, std::optional<WherePredicates>>>
get_where_predicates(const ctxt::Ctxt& cx, MetaItemCursor& meta);

// The key's path printed with every space removed, for "unknown …" messages.
std::string path_text(const platform::PathSyntax& path);

// Runs `routine` over one `korvo` attribute's items and records an ending
// error; other attributes and `#[korvo()]` are passed over.
void read_korvo_attribute(const ctxt::Ctxt& cx, const platform::AttributeSyntax& attr,
                          platform::FunctionRef<platform::Status(MetaItemCursor&)> routine);

// ---- Key readers shared by the container, variant and field readers -------------
// Each reads one key's value at `meta` and stores it with the key as occurrence.

// `rename` of a variant or field: the serialize name, and every deserialize
// name, which fills the deserialize holder if empty and joins `accepted`.
platform::Status read_multiple_renames(const ctxt::Ctxt& cx, MetaItemCursor& meta,
                                       Attr<name::Name>& ser, Attr<name::Name>& de,
                                       VecAttr<name::Name>& accepted);
// `alias`: joins `accepted`.
platform::Status read_alias(const ctxt::Ctxt& cx, MetaItemCursor& meta,
                            VecAttr<name::Name>& accepted);
// Looks up each side of a `rename_all`-style pair and stores the rules at
// `key`. In the string form one literal serves both sides, so a bad name is
// reported once.
void set_rename_rules(const ctxt::Ctxt& cx, const platform::PathSyntax& key, const LitPair& lits,
                      bool string_form, Attr<case_::RenameRule>& ser, Attr<case_::RenameRule>& de);
// `bound`: each given side.
platform::Status read_bound(const ctxt::Ctxt& cx, MetaItemCursor& meta, Attr<WherePredicates>& ser,
                            Attr<WherePredicates>& de);
// `with = "m"`: `m::serialize` and `m::deserialize`.
platform::Status read_with(const ctxt::Ctxt& cx, MetaItemCursor& meta,
                           Attr<platform::ExprPathSyntax>& ser, Attr<platform::ExprPathSyntax>& de);
// A key whose string value is an expression path.
platform::Status read_expr_path(const ctxt::Ctxt& cx, MetaItemCursor& meta, symbol::Symbol word,
                                Attr<platform::ExprPathSyntax>& holder);

}  // namespace korvo::internals::attr
