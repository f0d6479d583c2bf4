/*
 * Builds the generics of a generated impl by editing a copy of the item's. Some functions extend
 * the where clause, others rewrite the parameter list. Bound inference runs in three steps:
 * FindTyParams takes in the names of the type parameters, is shown the fields the filter selects,
 * and then yields predicates to append to the clause. It compares names as text and never resolves
 * a type, so a field counts by what is written in it.
 */
#include "src/bound.hpp"

#include <set>
#include <string>
#include <utility>

#include "platform/internal_error.hpp"
#include "src/internals/mod.hpp"

namespace korvo::bound {

using platform::AngleBracketedArgsSyntax;
using platform::BoundSyntax;
using platform::GenericArgumentSyntax;
using platform::PathArgumentsSyntax;
using platform::PathSegmentSyntax;
using platform::PredicateTypeSyntax;
using platform::ReturnTypeSyntax;
using platform::TokenNode;
using platform::TraitBoundSyntax;
using platform::TypePathSyntax;

namespace {

WherePredicateSyntax type_predicate(TypeSyntax ty, const PathSyntax& bound) {
  PredicateTypeSyntax predicate;
  predicate.bounded_ty = std::move(ty);
  predicate.colon = platform::make_punct(':');
  TraitBoundSyntax trait;
  trait.path = bound;
  predicate.bounds.push_value(BoundSyntax{std::move(trait)});
  return WherePredicateSyntax{std::move(predicate)};
}

TypeSyntax path_type(PathSyntax path) {
  return TypeSyntax{TypePathSyntax{std::nullopt, std::move(path)}};
}

void append_predicates(GenericsSyntax& generics,
                       const std::vector<WherePredicateSyntax>& predicates) {
  auto& clause = generics.make_where_clause();
  for (const auto& predicate : predicates) clause.predicates.push(predicate);
}

// Which type parameters the selected field types use, and which
// associated-type paths (`T::Item`) they are.
class FindTyParams {
 public:
  // Lifetime and const names stay out: for `<'a, T, const N: usize>` the set is {T}. The `N` in
  // `Buf<N>` can look like a type path in the source, and this keeps it from counting as a type in
  // use.
  explicit FindTyParams(const GenericsSyntax& generics) {
    for (const auto& param : generics.params) {
      if (const auto* ty = param.type()) all_type_params_.insert(ty->ident.text.str());
    }
  }

  // A field of type `T::Item` is recorded whole, giving `T::Item: Bound`. The walk that follows
  // does not mark `T` as well, since visit_path wants a single segment, but it still finds the `U`
  // in `T::Item<U>`. A nested `Vec<T::Item>` starts with `Vec`, so it is not recorded and yields
  // no predicate.
  void visit_field(const TypeSyntax& field_ty) {
    const TypeSyntax& ty = internals::ungroup(field_ty);
    if (const auto* path = ty.as<TypePathSyntax>()) {
      const auto& segments = path->path.segments;
      if (segments.size() >= 2 && is_type_param(segments.first().ident)) {
        associated_type_usage_.push_back(ty);
      }
    }
    visit_type(field_ty);
  }

  std::vector<WherePredicateSyntax> predicates(const GenericsSyntax& generics,
                                               const PathSyntax& bound) const {
    std::vector<WherePredicateSyntax> out;
    // Going through the parameters puts A before B for `<A, B>` even if a field uses B first, and
    // takes the name token from the declaration. Names are matched by text, so `generics` has to
    // be the list the constructor saw.
    for (const auto& param : generics.params) {
      const auto* ty = param.type();
      if (ty == nullptr || relevant_type_params_.count(ty->ident.text.str()) == 0) continue;
      out.push_back(type_predicate(path_type(PathSyntax::from_ident(ty->ident)), bound));
    }
    for (const auto& usage : associated_type_usage_) out.push_back(type_predicate(usage, bound));
    return out;
  }

 private:
  bool is_type_param(const TokenNode& ident) const {
    return all_type_params_.count(ident.text.str()) != 0;
  }

  // Searches at any depth, but does not enter an array's length or a reference's lifetime. For
  // `Option<(T, &'a [U])>` it goes from the path to its argument, the tuple, the reference and the
  // slice, and marks T and U.
  void visit_type(const TypeSyntax& ty) {
    using namespace platform;
    if (const auto* t = ty.as<TypeArraySyntax>()) return visit_type(*t->elem);
    if (const auto* t = ty.as<TypeBareFnSyntax>()) {
      for (const auto& input : t->inputs) visit_type(*input.ty);
      return visit_return(t->output);
    }
    if (const auto* t = ty.as<TypeGroupSyntax>()) return visit_type(*t->elem);
    if (const auto* t = ty.as<TypeParenSyntax>()) return visit_type(*t->elem);
    if (const auto* t = ty.as<TypeImplTraitSyntax>()) {
      for (const auto& b : t->bounds) visit_bound(b);
      return;
    }
    if (const auto* t = ty.as<TypeTraitObjectSyntax>()) {
      for (const auto& b : t->bounds) visit_bound(b);
      return;
    }
    if (const auto* t = ty.as<TypePathSyntax>()) {
      // In `<T as Trait>::Item` the T sits in the qualified self and not in the path. It is
      // visited on its own, so here T itself gets the bound, unlike with `T::Item`.
      if (t->qself) visit_type(*t->qself->ty);
      return visit_path(t->path);
    }
    if (const auto* t = ty.as<TypePtrSyntax>()) return visit_type(*t->elem);
    if (const auto* t = ty.as<TypeReferenceSyntax>()) return visit_type(*t->elem);
    if (const auto* t = ty.as<TypeSliceSyntax>()) return visit_type(*t->elem);
    if (const auto* t = ty.as<TypeTupleSyntax>()) {
      for (const auto& elem : t->elems) visit_type(elem);
      return;
    }
    // Macros, `_`, `!` and verbatim tokens name no parameter we can see.
  }

  void visit_path(const PathSyntax& path) {
    if (path.segments.empty()) return;
    // Leaving before the arguments are visited means that `PhantomData<T>` puts no bound on T. The
    // last segment is compared, so `std::marker::PhantomData<T>` is covered too. A T in another
    // field still counts.
    if (path.segments.last().ident.is_ident("PhantomData")) return;
    // A bare `T` is what counts as a use. `T::Item` has two segments and `::T` does not start in
    // the item's scope, so neither matches.
    if (!path.leading_colon && path.segments.size() == 1 &&
        is_type_param(path.segments.first().ident)) {
      relevant_type_params_.insert(path.segments.first().ident.text.str());
    }
    for (const PathSegmentSyntax& segment : path.segments) visit_arguments(segment.arguments);
  }

  void visit_arguments(const PathArgumentsSyntax& arguments) {
    if (const auto* angle = arguments.angle()) {
      for (const GenericArgumentSyntax& arg : angle->args) {
        if (const auto* ty = platform::get_if<platform::Box<TypeSyntax>>(&arg.arg)) {
          visit_type(**ty);
        } else if (const auto* assoc = platform::get_if<platform::AssocTypeSyntax>(&arg.arg)) {
          // The T in `dyn Iterator<Item = T>` is reached here. Other arguments, such as lifetimes,
          // are passed over.
          visit_type(*assoc->ty);
        }
      }
    } else if (const auto* paren = arguments.paren()) {
      for (const auto& input : paren->inputs) visit_type(input);
      visit_return(paren->output);
    }
  }

  void visit_return(const ReturnTypeSyntax& output) {
    if (output.ty) visit_type(**output.ty);
  }

  void visit_bound(const BoundSyntax& b) {
    if (const auto* trait = b.trait()) visit_path(trait->path);
  }

  // Membership only; no output order comes from these sets.
  std::set<std::string> all_type_params_;
  std::set<std::string> relevant_type_params_;
  // One entry for each matching field, repeats included: two fields of type `T::Item` give the
  // same predicate twice, which Rust accepts.
  std::vector<TypeSyntax> associated_type_usage_;
};

}  // namespace

GenericsSyntax without_defaults(const GenericsSyntax& generics) {
  GenericsSyntax out = generics;
  for (auto& param : out.params) {
    if (auto* ty = param.type()) {
      // The `=` must go together with the default, or it would be printed alone. `<T = u8, const
      // N: usize = 4>` becomes `<T, const N: usize>`.
      ty->eq.reset();
      ty->default_type.reset();
    } else if (auto* constant = param.constant()) {
      constant->eq.reset();
      constant->default_value.reset();
    }
  }
  return out;
}

GenericsSyntax with_where_predicates(GenericsSyntax generics,
                                     const std::vector<WherePredicateSyntax>& predicates) {
  append_predicates(generics, predicates);
  return generics;
}

GenericsSyntax with_where_predicates_from_fields(const internals::ast::Container& cont,
                                                 GenericsSyntax generics,
                                                 const FieldPredicates& from_field) {
  auto& clause = generics.make_where_clause();
  for (const internals::ast::Field* field : cont.data.all_fields()) {
    if (const auto* predicates = from_field(field->attrs)) {
      for (const auto& predicate : *predicates) clause.predicates.push(predicate);
    }
  }
  return generics;
}

GenericsSyntax with_where_predicates_from_variants(const internals::ast::Container& cont,
                                                   GenericsSyntax generics,
                                                   const VariantPredicates& from_variant) {
  const auto* data = cont.data.as_enum();
  // Returns before make_where_clause is called, unlike the field version above, which calls it for
  // a struct too.
  if (data == nullptr) return generics;
  auto& clause = generics.make_where_clause();
  for (const auto& variant : data->variants) {
    if (const auto* predicates = from_variant(variant.attrs)) {
      for (const auto& predicate : *predicates) clause.predicates.push(predicate);
    }
  }
  return generics;
}

GenericsSyntax with_bound(const internals::ast::Container& cont, GenericsSyntax generics,
                          const FieldFilter& filter, const PathSyntax& bound) {
  // Without type parameters no field type can use one: nothing to visit.
  bool has_type_param = false;
  for (const auto& param : generics.params)
    has_type_param = has_type_param || param.type() != nullptr;
  if (!has_type_param) {
    generics.make_where_clause();
    return generics;
  }
  FindTyParams visitor(generics);
  if (const auto* data = cont.data.as_enum()) {
    for (const auto& variant : data->variants) {
      for (const auto& field : variant.fields) {
        if (filter(field.attrs, &variant.attrs)) visitor.visit_field(field.ty);
      }
    }
  } else {
    for (const auto& field : cont.data.as_struct()->fields) {
      if (filter(field.attrs, nullptr)) visitor.visit_field(field.ty);
    }
  }
  // The predicates are complete before the clause is touched. For `struct S<T, U> { a: Vec<T>, b:
  // PhantomData<U>, c: T::Item }` with all fields selected they are `T: Bound, T::Item: Bound`.
  append_predicates(generics, visitor.predicates(generics, bound));
  return generics;
}

GenericsSyntax with_self_bound(const internals::ast::Container& cont, GenericsSyntax generics,
                               const PathSyntax& bound) {
  // The type's arguments come from the container's own generics, not from those passed in, so a
  // lifetime added to the latter does not show up in it. A const parameter makes type_of_item
  // throw.
  append_predicates(generics, {type_predicate(type_of_item(cont), bound)});
  return generics;
}

GenericsSyntax with_lifetime_bound(const GenericsSyntax& generics, std::string_view lifetime) {
  // A lone apostrophe is refused, because the name passed to LifetimeSyntax::make would be empty.
  // With `'__a`, `<'a, T: Debug>` becomes `<'__a, 'a: '__a, T: Debug + '__a>`.
  platform::internal_assert(lifetime.size() > 1 && lifetime[0] == '\'',
                            "with_lifetime_bound: not a lifetime");
  const platform::LifetimeSyntax bound = platform::LifetimeSyntax::make(lifetime.substr(1));

  GenericsSyntax out;
  // An item without generics has no angle brackets to copy, yet the new lifetime needs them.
  out.lt = generics.lt ? *generics.lt : platform::make_punct('<');
  out.gt = generics.gt ? *generics.gt : platform::make_punct('>');
  out.where_clause = generics.where_clause;
  platform::LifetimeParamSyntax fresh;
  fresh.lifetime = bound;
  out.params.push(platform::GenericParamSyntax{std::move(fresh)});
  for (const auto& pair : generics.params.pairs()) {
    platform::GenericParamSyntax param = pair.value;
    if (auto* lt = param.lifetime()) {
      if (!lt->colon) lt->colon = platform::make_punct(':');
      lt->bounds.push(bound, "+");
    } else if (auto* ty = param.type()) {
      if (!ty->colon) ty->colon = platform::make_punct(':');
      ty->bounds.push(BoundSyntax{bound}, "+");
    }
    out.params.push(std::move(param));
    // The separator that followed the parameter in the item also follows its copy, a trailing
    // comma included.
    if (pair.punct) out.params.pairs().back().punct = pair.punct;
  }
  return out;
}

// Names alone are used, since bounds and defaults belong to the declaration: `S<'a, T: Debug =
// u8>` gives `S<'a, T>`, and an item without parameters gives `S<>`.
TypeSyntax type_of_item(const internals::ast::Container& cont) {
  AngleBracketedArgsSyntax args;
  args.lt = platform::make_punct('<');
  args.gt = platform::make_punct('>');
  for (const auto& param : cont.generics.params) {
    if (const auto* lt = param.lifetime()) {
      args.args.push(GenericArgumentSyntax{lt->lifetime});
    } else if (const auto* ty = param.type()) {
      args.args.push(GenericArgumentSyntax{
          platform::Box<TypeSyntax>(path_type(PathSyntax::from_ident(ty->ident)))});
    } else {
      throw platform::InternalError("Korvo does not support const generics yet");
    }
  }
  PathSegmentSyntax segment{cont.ident, PathArgumentsSyntax{std::move(args)}};
  PathSyntax path;
  path.segments.push(std::move(segment));
  return path_type(std::move(path));
}

}  // namespace korvo::bound
