/*
 * Walks the generics and field types of one item and replaces each `Self` it reaches with the
 * item's own type. replace_receiver() prints that type to tokens once and then starts the walk, in
 * which types, bounds, path arguments and array-length expressions call each other recursively. A
 * `Self` that is a whole type is swapped at the type node, while one that starts a longer path, or
 * stands in an expression, is rewritten inside the path. Each replacement is parsed afresh from
 * the stored tokens.
 */
#include "src/internals/receiver.hpp"

#include <utility>

#include "platform/internal_error.hpp"
#include "platform/parser.hpp"
#include "platform/printer.hpp"
#include "src/internals/respan.hpp"

namespace korvo::internals::receiver {

using platform::ExprSyntax;
using platform::PathArgumentsSyntax;
using platform::PathSyntax;
using platform::QualifiedSelfSyntax;
using platform::SourceSpan;
using platform::TypePathSyntax;
using platform::TypeSyntax;

namespace {

bool is_self_ident(const platform::TokenNode& ident) {
  return ident.is_ident("Self");
}

// The walk over one item. It holds the item's own type, `«name»«type
// generics»`, as tokens, and hands out copies spanned at each `Self`.
class ReplaceReceiver {
 public:
  explicit ReplaceReceiver(platform::TokenList self_ty) : self_ty_(std::move(self_ty)) {}

  // Bounds sit in two places, on the parameters and in the where clause, and both are walked. A
  // where predicate also has its left side visited, so `Self: Clone` becomes `Node<T>: Clone` for
  // an item `Node<T>`.
  void visit_generics(platform::GenericsSyntax& generics) {
    for (auto& param : generics.params) {
      if (auto* type_param = param.type()) {
        for (auto& bound : type_param->bounds) visit_bound(bound);
      }
    }
    if (!generics.where_clause) return;
    for (auto& predicate : generics.where_clause->predicates) {
      if (auto* type_predicate = predicate.type()) {
        visit_type(*type_predicate->bounded_ty);
        for (auto& bound : type_predicate->bounds) visit_bound(bound);
      }
    }
  }

  void visit_fields(platform::FieldsSyntax& fields) {
    for (auto& field : fields.fields) visit_type(field.ty);
  }

  void visit_type(TypeSyntax& ty) {
    if (auto* path = ty.as<TypePathSyntax>()) {
      if (!path->qself && is_bare_self(path->path)) {
        // `path` points into `ty`, so this assignment leaves it dangling and the return has to
        // follow at once. The span argument is read before the old node goes away.
        ty = TypeSyntax{self_ty_at(path->path.segments.first().ident.span)};
        return;
      }
      // Covers what is not a lone `Self`: `Self::Item`, `Vec<Self>`, `<Self as Tr>::Out`, and
      // ordinary paths whose arguments may hold a `Self` further down.
      visit_qualified_path(path->qself, path->path);
    } else if (auto* array = ty.as<platform::TypeArraySyntax>()) {
      visit_type(*array->elem);
      visit_expr(*array->len);
    } else if (auto* bare_fn = ty.as<platform::TypeBareFnSyntax>()) {
      for (auto& input : bare_fn->inputs) visit_type(*input.ty);
      if (bare_fn->output.ty) visit_type(**bare_fn->output.ty);
    } else if (auto* group = ty.as<platform::TypeGroupSyntax>()) {
      visit_type(*group->elem);
    } else if (auto* paren = ty.as<platform::TypeParenSyntax>()) {
      visit_type(*paren->elem);
    } else if (auto* ptr = ty.as<platform::TypePtrSyntax>()) {
      visit_type(*ptr->elem);
    } else if (auto* reference = ty.as<platform::TypeReferenceSyntax>()) {
      visit_type(*reference->elem);
    } else if (auto* slice = ty.as<platform::TypeSliceSyntax>()) {
      visit_type(*slice->elem);
    } else if (auto* impl_trait = ty.as<platform::TypeImplTraitSyntax>()) {
      for (auto& bound : impl_trait->bounds) visit_bound(bound);
    } else if (auto* object = ty.as<platform::TypeTraitObjectSyntax>()) {
      for (auto& bound : object->bounds) visit_bound(bound);
    } else if (auto* tuple = ty.as<platform::TypeTupleSyntax>()) {
      for (auto& elem : tuple->elems) visit_type(elem);
    }
    // Macros keep their tokens as written; inferred, never and verbatim
    // types hold no type to visit.
  }

 private:
  // The leading colon, the segment count and the arguments all matter: `Self::Item` must keep its
  // tail, so it may not be replaced as a whole type.
  static bool is_bare_self(const PathSyntax& path) {
    return !path.leading_colon && path.segments.size() == 1 &&
           path.segments.first().arguments.is_none() && is_self_ident(path.segments.first().ident);
  }

  // The trait path of a bound is never rewritten, only its arguments.
  void visit_bound(platform::BoundSyntax& bound) {
    if (auto* trait = bound.trait()) {
      for (auto& segment : trait->path.segments) visit_arguments(segment.arguments);
    }
  }

  // In `Map<Self, Item = Self>` both the type argument and the bound type are visited; other kinds
  // of angle argument stay as written. The parenthesized form, as in `Fn(Self) -> Self`, has its
  // inputs and its output visited.
  void visit_arguments(PathArgumentsSyntax& arguments) {
    if (auto* angle = arguments.angle()) {
      for (auto& argument : angle->args) {
        if (auto* ty = platform::get_if<platform::Box<TypeSyntax>>(&argument.arg)) {
          visit_type(**ty);
        } else if (auto* binding = platform::get_if<platform::AssocTypeSyntax>(&argument.arg)) {
          visit_type(*binding->ty);
        }
      }
    } else if (auto* paren = arguments.paren()) {
      for (auto& input : paren->inputs) visit_type(input);
      if (paren->output.ty) visit_type(**paren->output.ty);
    }
  }

  // Only array lengths lead here.
  void visit_expr(ExprSyntax& expr) {
    // The recursion goes down to the paths: `[u8; Self::N as usize]` passes through the cast to
    // `Self::N`, which becomes `<Node<T>>::N`.
    if (auto* binary = expr.as<platform::ExprBinarySyntax>()) {
      visit_expr(*binary->left);
      visit_expr(*binary->right);
    } else if (auto* call = expr.as<platform::ExprCallSyntax>()) {
      visit_expr(*call->func);
      for (auto& arg : call->args) visit_expr(arg);
    } else if (auto* cast = expr.as<platform::ExprCastSyntax>()) {
      visit_expr(*cast->expr);
      visit_type(*cast->ty);
    } else if (auto* field = expr.as<platform::ExprFieldSyntax>()) {
      visit_expr(*field->base);
    } else if (auto* index = expr.as<platform::ExprIndexSyntax>()) {
      visit_expr(*index->expr);
      visit_expr(*index->index);
    } else if (auto* paren = expr.as<platform::ExprParenSyntax>()) {
      visit_expr(*paren->expr);
    } else if (auto* unary = expr.as<platform::ExprUnarySyntax>()) {
      visit_expr(*unary->expr);
    } else if (auto* path = expr.as<platform::ExprPathSyntax>()) {
      visit_qualified_path(path->qself, path->path);
    }
    // Literals, blocks, invisible groups, macros and the other opaque forms
    // are left as written.
  }

  void visit_qualified_path(std::optional<QualifiedSelfSyntax>& qself, PathSyntax& path) {
    // An explicit self type means the path does not begin with the receiver, so only the type in
    // the angle brackets is visited. When the rewrite has just filled `qself`, the visit below
    // finds the item's own type there, which holds no further `Self`.
    if (!qself) rewrite_self_prefix(qself, path);
    if (qself) visit_type(*qself->ty);
    for (auto& segment : path.segments) visit_arguments(segment.arguments);
  }

  // `Self<..>` or `Self` in expression position becomes the item's path with
  // turbofish arguments; `Self::Rest` becomes `<«item type»>::Rest`.
  void rewrite_self_prefix(std::optional<QualifiedSelfSyntax>& qself, PathSyntax& path) {
    if (path.leading_colon || path.segments.empty() ||
        !is_self_ident(path.segments.first().ident)) {
      return;
    }
    // Copied out first, because both branches overwrite the segment it comes from.
    SourceSpan span = path.segments.first().ident.span;
    if (path.segments.size() == 1) {
      // Only the path is taken over, and arguments written on the `Self` itself are dropped in
      // favour of the item's own.
      path = self_ty_at(span).path;
      for (auto& segment : path.segments) {
        auto* angle = segment.arguments.angle();
        // In an expression a bare `<` would read as less-than, so `Node<T>` has to become
        // `Node::<T>`. An item without arguments needs no `::`.
        if (angle != nullptr && !angle->args.empty() && !angle->colon2) {
          angle->colon2 = platform::Punct::make("::");
        }
      }
      return;
    }
    auto& pairs = path.segments.pairs();
    PathSyntax rest;
    // For `Self::Item` the `::` after `Self` becomes the leading colon of the rest, giving
    // `::Item` behind `<Node<T>>`. `pairs` refers into `path`, which is why `path` is assigned
    // only after the remaining segments have been moved out.
    rest.leading_colon = std::move(pairs.front().punct);
    for (size_t i = 1; i < pairs.size(); ++i) rest.segments.pairs().push_back(std::move(pairs[i]));
    QualifiedSelfSyntax q;
    q.lt = platform::make_punct('<', platform::PunctSpacing::Alone, span);
    q.ty = TypeSyntax{self_ty_at(span)};
    // No segment of the path belongs inside the angle brackets, since there is no `as Trait` part.
    q.position = 0;
    q.gt = platform::make_punct('>', platform::PunctSpacing::Alone, span);
    qself = std::move(q);
    path = std::move(rest);
  }

  // Parsing on every call gives each place a tree of its own, with every token spanned at that
  // `Self`. A failed parse is an internal fault, because the tokens were printed from the item
  // itself.
  TypePathSyntax self_ty_at(SourceSpan span) const {
    platform::Result<TypePathSyntax> parsed =
        platform::parse_type_path(respan::respan(self_ty_, span));
    platform::internal_assert(parsed.ok(), "the item's own type does not parse back");
    return std::move(parsed).value();
  }

  platform::TokenList self_ty_;
};

}  // namespace

void replace_receiver(platform::ItemSyntax& item) {
  // Printed before the walk changes `item.generics`, and held as separate tokens, so rewriting the
  // bounds cannot affect the replacement text.
  platform::TokenList self_ty;
  self_ty.push_back(item.ident);
  platform::print(self_ty, platform::TypeGenericsView{item.generics});
  ReplaceReceiver walk(std::move(self_ty));

  walk.visit_generics(item.generics);
  switch (item.body.kind) {
    case platform::ItemBodySyntax::Kind::Struct:
      walk.visit_fields(item.body.fields);
      break;
    case platform::ItemBodySyntax::Kind::Enum:
      for (auto& variant : item.body.variants) walk.visit_fields(variant.fields);
      break;
    // The generics of a union have been rewritten by now, but its fields are left as written.
    case platform::ItemBodySyntax::Kind::Union:
      break;
  }
}

}  // namespace korvo::internals::receiver
