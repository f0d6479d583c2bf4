#include "src/de/parameters.hpp"

#include <set>
#include <utility>

#include "platform/internal_error.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "platform/template.hpp"
#include "src/bound.hpp"
#include "src/this.hpp"

namespace korvo::de {

using platform::GenericParamSyntax;
using platform::GenericsSyntax;
using platform::LifetimeParamSyntax;
using platform::LifetimeSyntax;
using platform::TokenList;

namespace {

// `param` first, then the parameters of `generics`, with plain call-site
// commas between them and none after the last. Only the generics views print
// it, which show no where clause: none is copied.
GenericsSyntax with_first_param(const GenericsSyntax& generics, GenericParamSyntax param) {
  GenericsSyntax out;
  out.lt = generics.lt ? *generics.lt : platform::make_punct('<');
  out.gt = generics.gt ? *generics.gt : platform::make_punct('>');
  out.params.push(std::move(param));
  for (const GenericParamSyntax& existing : generics.params) out.params.push(existing);
  return out;
}

// The tokens come from this file's own templates, so a parse failure is a generator bug and is
// raised as an internal error instead of a message about the user's type.
platform::PathSyntax parse_bound_path(const TokenList& tokens) {
  auto path = platform::parse_path(tokens);
  platform::internal_assert(path.ok(), "generated bound path does not parse");
  return std::move(path).value();
}

// `«remote» «ty_generics»: «bound»`. The body builds its default value of the
// remote type, so that type is what must implement `Default`; the local
// mirror usually does not.
GenericsSyntax with_remote_self_bound(const internals::ast::Container& cont,
                                      GenericsSyntax generics, const platform::PathSyntax& bound) {
  TokenList tokens = platform::to_tokens(this_::this_type(cont));
  tokens.append(platform::to_tokens(platform::TypeGenericsView{cont.generics}));
  auto ty = platform::parse_type(tokens);
  platform::internal_assert(ty.ok(), "remote type does not parse");
  platform::PredicateTypeSyntax predicate;
  predicate.bounded_ty = std::move(ty).value();
  predicate.colon = platform::make_punct(':');
  platform::TraitBoundSyntax trait;
  trait.path = bound;
  predicate.bounds.push_value(platform::BoundSyntax{std::move(trait)});
  return bound::with_where_predicates(std::move(generics),
                                      {platform::WherePredicateSyntax{std::move(predicate)}});
}

}  // namespace

LifetimeSyntax BorrowedLifetimes::de_lifetime() const {
  return LifetimeSyntax::make(is_static_ ? "static" : "de");
}

std::optional<LifetimeParamSyntax> BorrowedLifetimes::de_lifetime_param() const {
  // Rust reserves 'static and does not let it be declared as a parameter, so the caller must leave
  // the parameter out.
  if (is_static_) return std::nullopt;
  LifetimeParamSyntax param;
  param.lifetime = LifetimeSyntax::make("de");
  // The colon is set only if a bound follows, so a type that borrows nothing gets a bare 'de.
  if (!lifetimes_.empty()) param.colon = platform::make_punct(':');
  for (const LifetimeSyntax& lifetime : lifetimes_) param.bounds.push(lifetime, "+");
  return param;
}

BorrowedLifetimes borrowed_lifetimes(const internals::ast::Container& cont) {
  // Ordered by name; the first occurrence in field order keeps its span.
  std::set<LifetimeSyntax> lifetimes;
  // Covers the fields of all variants as well as those of a struct. A skipped field reads nothing
  // from the input, so its lifetimes must not constrain 'de.
  for (const internals::ast::Field* field : cont.data.all_fields()) {
    if (field->attrs.skip_deserializing()) continue;
    for (const LifetimeSyntax& lifetime : field->attrs.borrowed_lifetimes()) {
      lifetimes.insert(lifetime);
    }
  }
  // One 'static borrow decides for the whole type, and the other lifetimes are dropped. Nothing is
  // lost: 'static outlives them all, so bounds such as 'de: 'a are no longer needed.
  for (const LifetimeSyntax& lifetime : lifetimes) {
    if (lifetime.name() == "static") return BorrowedLifetimes::static_();
  }
  return BorrowedLifetimes::borrowed({lifetimes.begin(), lifetimes.end()});
}

GenericsSyntax build_generics(const internals::ast::Container& cont,
                              const BorrowedLifetimes& borrowed) {
  static const platform::TokenTemplate k_deserialize{"_korvo::Deserialize<«delife»>"};
  static const platform::TokenTemplate k_default{"_korvo::__private::Default"};

  GenericsSyntax generics = bound::without_defaults(cont.generics);
  generics = bound::with_where_predicates_from_fields(
      cont, std::move(generics), [](const internals::attr::Field& f) { return f.de_bound(); });
  generics = bound::with_where_predicates_from_variants(
      cont, std::move(generics), [](const internals::attr::Variant& v) { return v.de_bound(); });
  if (const auto* predicates = cont.attrs.de_bound()) {
    return bound::with_where_predicates(std::move(generics), *predicates);
  }
  // Parsed once: the paths are the same for every derive.
  static const platform::PathSyntax k_default_path = parse_bound_path(k_default.expand({}));
  static const platform::PathSyntax k_deserialize_de = parse_bound_path(
      k_deserialize.expand({{"delife", platform::to_tokens(LifetimeSyntax::make("de"))}}));
  static const platform::PathSyntax k_deserialize_static = parse_bound_path(
      k_deserialize.expand({{"delife", platform::to_tokens(LifetimeSyntax::make("static"))}}));
  if (cont.attrs.default_().is_default()) {
    generics = cont.attrs.remote() != nullptr
                   ? with_remote_self_bound(cont, std::move(generics), k_default_path)
                   : bound::with_self_bound(cont, std::move(generics), k_default_path);
  }
  const platform::PathSyntax& deserialize_path =
      borrowed.is_static() ? k_deserialize_static : k_deserialize_de;
  generics =
      bound::with_bound(cont, std::move(generics), needs_deserialize_bound, deserialize_path);
  return bound::with_bound(cont, std::move(generics), requires_default, k_default_path);
}

// A field drops out when it is not read, when a custom function reads it, or when it states its
// own bound. For an enum the same three tests apply to the variant too, so a variant with its own
// function removes all its fields from the inference.
bool needs_deserialize_bound(const internals::attr::Field& field,
                             const internals::attr::Variant* variant) {
  bool field_needs = !field.skip_deserializing() && field.deserialize_with() == nullptr &&
                     field.de_bound() == nullptr;
  if (variant == nullptr) return field_needs;
  return field_needs && !variant->skip_deserializing() && variant->deserialize_with() == nullptr &&
         variant->de_bound() == nullptr;
}

// Skipping is deliberately not tested: a skipped field with a default still takes its value from
// Default, so its type needs the bound as much as a field that is read.
bool requires_default(const internals::attr::Field& field, const internals::attr::Variant*) {
  return field.default_().is_default();
}

namespace {

SplitGenerics print_split_generics(const GenericsSyntax& generics,
                                   const BorrowedLifetimes& borrowed) {
  SplitGenerics split;
  if (auto param = borrowed.de_lifetime_param()) {
    GenericsSyntax with_de = with_first_param(generics, GenericParamSyntax{std::move(*param)});
    split.de_impl_generics = platform::to_tokens(platform::ImplGenericsView{with_de});
  } else {
    split.de_impl_generics = platform::to_tokens(platform::ImplGenericsView{generics});
  }
  de_type_generics_to_tokens(generics, borrowed, split.de_ty_generics);
  split.ty_generics = platform::to_tokens(platform::TypeGenericsView{generics});
  if (generics.where_clause) split.where_clause = platform::to_tokens(*generics.where_clause);
  return split;
}

}  // namespace

Parameters Parameters::new_(const internals::ast::Container& cont) {
  Parameters params{cont.ident,
                    this_::this_type(cont),
                    this_::this_value(cont),
                    {},
                    borrowed_lifetimes(cont),
                    cont.data.has_getter(),
                    cont.attrs.is_packed(),
                    {}};
  params.generics = build_generics(cont, params.borrowed);
  params.printed.this_type = platform::to_tokens(params.this_type);
  params.printed.this_value = platform::to_tokens(params.this_value);
  params.printed.delife = platform::to_tokens(params.borrowed.de_lifetime());
  params.printed.split = print_split_generics(params.generics, params.borrowed);
  // Frozen: the templates take copies of them, which then share their storage.
  for (platform::TokenList* list :
       {&params.printed.this_type, &params.printed.this_value, &params.printed.delife,
        &params.printed.split.de_impl_generics, &params.printed.split.de_ty_generics,
        &params.printed.split.ty_generics, &params.printed.split.where_clause}) {
    list->freeze();
  }
  return params;
}

std::string Parameters::type_name() const {
  platform::internal_assert(!this_type.segments.empty(), "type path without segments");
  return this_type.segments.last().ident.text.str();
}

const SplitGenerics& split_with_de_lifetime(const Parameters& params) {
  return params.printed.split;
}

void de_type_generics_to_tokens(const GenericsSyntax& generics, const BorrowedLifetimes& borrowed,
                                TokenList& out) {
  if (borrowed.is_static()) {
    platform::print(out, platform::TypeGenericsView{generics});
    return;
  }
  LifetimeParamSyntax plain;
  plain.lifetime = LifetimeSyntax::make("de");
  platform::print(out, platform::TypeGenericsView{
                           with_first_param(generics, GenericParamSyntax{std::move(plain)})});
}

const TokenList& delife(const Parameters& params) {
  return params.printed.delife;
}

}  // namespace korvo::de
