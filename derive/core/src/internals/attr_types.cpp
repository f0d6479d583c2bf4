// Syntactic type tests and the lifetimes written in a type.
#include <string>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/parse_cursor.hpp"
#include "src/internals/attr.hpp"
#include "src/internals/mod.hpp"

namespace korvo::internals::attr {

using platform::GenericArgumentSyntax;
using platform::TokenList;
using platform::TokenNode;
using platform::TypeSyntax;

namespace {

// The parser bounds the depth of every tree it builds; a deeper tree here
// means a fault of whoever built it.
constexpr size_t k_max_walk_depth = platform::k_max_tree_depth + 16;

// The arguments of `…Name<…>`'s last segment, when the type has that shape.
const platform::AngleBracketedArgsSyntax* last_segment_args(const TypeSyntax& ty,
                                                            std::string_view name) {
  // The match is made on what ungroup returns, as in the other type tests here, so a grouped type
  // is judged by the type inside.
  const auto* p = ungroup(ty).as<platform::TypePathSyntax>();
  if (!p || p->path.segments.empty()) return nullptr;
  // Only the last segment is compared. `Option<T>` and `std::option::Option<T>` match alike, and
  // so does an unrelated type that happens to be called `Option`, because no names are resolved.
  const auto& seg = p->path.segments.last();
  const auto* args = seg.arguments.angle();
  if (!args || !seg.ident.is_ident(name)) return nullptr;
  return args;
}

// Null for an argument that is not a type, such as a lifetime, so callers must test the result
// before using it.
const TypeSyntax* type_arg(const GenericArgumentSyntax& arg) {
  const auto* t = platform::get_if<platform::Box<TypeSyntax>>(&arg.arg);
  return t ? &**t : nullptr;
}

void collect(const TypeSyntax& ty, LifetimeSet& set, size_t depth);

// In `<T as Trait>::Out` the type `T` sits in `qself` and not in the path, so it is walked
// separately. Every segment is searched, not just the last, because arguments may stand on an
// earlier one, as in `A<'a>::B`.
void collect_path(const std::optional<platform::QualifiedSelfSyntax>& qself,
                  const platform::PathSyntax& path, LifetimeSet& set, size_t depth) {
  if (qself) collect(*qself->ty, set, depth + 1);
  for (const auto& seg : path.segments) {
    const auto* args = seg.arguments.angle();
    if (!args) continue;
    // For `Foo<'a, Bar<'b>, Item = &'c str>` the first argument is inserted directly, the second
    // is walked as a type and the third through the type it is bound to, giving 'a, 'b and 'c.
    // Other kinds of argument add nothing.
    for (const auto& arg : args->args) {
      if (const auto* lt = platform::get_if<platform::LifetimeSyntax>(&arg.arg)) {
        set.insert(*lt);
      } else if (const auto* t = type_arg(arg)) {
        collect(*t, set, depth + 1);
      } else if (const auto* assoc = platform::get_if<platform::AssocTypeSyntax>(&arg.arg)) {
        collect(*assoc->ty, set, depth + 1);
      }
    }
  }
}

void collect(const TypeSyntax& ty, LifetimeSet& set, size_t depth) {
  // The recursion uses the call stack, so each nested type passes `depth + 1` and the assertion
  // stops runaway input.
  platform::internal_assert(depth < k_max_walk_depth, "type too deep for lifetime collection");
  platform::visit(
      [&](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        // These types wrap a single element type. For an array only the element is walked, not the
        // length expression.
        if constexpr (std::is_same_v<T, platform::TypeSliceSyntax> ||
                      std::is_same_v<T, platform::TypeArraySyntax> ||
                      std::is_same_v<T, platform::TypePtrSyntax> ||
                      std::is_same_v<T, platform::TypeParenSyntax> ||
                      std::is_same_v<T, platform::TypeGroupSyntax>) {
          collect(*t.elem, set, depth + 1);
        } else if constexpr (std::is_same_v<T, platform::TypeReferenceSyntax>) {
          // An elided lifetime, as in `&str`, has no name to insert, but the referenced type may
          // still hold some.
          if (t.lifetime) set.insert(*t.lifetime);
          collect(*t.elem, set, depth + 1);
        } else if constexpr (std::is_same_v<T, platform::TypeTupleSyntax>) {
          for (const auto& e : t.elems) collect(e, set, depth + 1);
        } else if constexpr (std::is_same_v<T, platform::TypePathSyntax>) {
          // The depth is passed on unchanged because collect_path adds one for each type it
          // enters.
          collect_path(t.qself, t.path, set, depth);
        } else if constexpr (std::is_same_v<T, platform::MacroSyntax>) {
          // The arguments of a macro are bare tokens and not a parsed type, so they are scanned
          // for anything that looks like a lifetime.
          collect_lifetimes_from_tokens(t.group.children, set);
        }
        // Function pointers, trait objects, `impl` bounds, `_`, `!` and
        // verbatim tokens borrow nothing.
      },
      ty.type);
}

}  // namespace

// True for `&str`, `&[u8]`, `Option<&str>` and `Option<&[u8]>`. The option is opened once only, so
// `Option<Option<&str>>` is false.
bool is_implicitly_borrowed(const TypeSyntax& ty) {
  return is_implicitly_borrowed_reference(ty) || is_option(ty, is_implicitly_borrowed_reference);
}

bool is_implicitly_borrowed_reference(const TypeSyntax& ty) {
  return is_reference(ty, is_str) || is_reference(ty, is_slice_u8);
}

// Needs exactly a lifetime followed by a type: `Cow<'a, str>` can match, while `Cow<str>` with the
// lifetime left out has one argument and does not.
bool is_cow(const TypeSyntax& ty, TypeTest elem) {
  const auto* args = last_segment_args(ty, "Cow");
  if (!args || args->args.size() != 2) return false;
  if (!platform::holds_alternative<platform::LifetimeSyntax>(args->args[0].arg)) return false;
  const TypeSyntax* inner = type_arg(args->args[1]);
  return inner && elem(*inner);
}

bool is_option(const TypeSyntax& ty, TypeTest elem) {
  const auto* args = last_segment_args(ty, "Option");
  if (!args || args->args.size() != 1) return false;
  const TypeSyntax* inner = type_arg(args->args[0]);
  return inner && elem(*inner);
}

bool is_reference(const TypeSyntax& ty, TypeTest elem) {
  const auto* r = ungroup(ty).as<platform::TypeReferenceSyntax>();
  // A `&mut` reference fails whatever it points to.
  return r && !r->mut_kw && elem(*r->elem);
}

bool is_str(const TypeSyntax& ty) {
  return is_primitive_type(ty, "str");
}

bool is_slice_u8(const TypeSyntax& ty) {
  const auto* s = ungroup(ty).as<platform::TypeSliceSyntax>();
  return s && is_primitive_type(*s->elem, "u8");
}

bool is_primitive_type(const TypeSyntax& ty, std::string_view name) {
  const auto* p = ungroup(ty).as<platform::TypePathSyntax>();
  return p && !p->qself && is_primitive_path(p->path, name);
}

// Accepts a bare name only: `str` matches, `::str` and `std::str` do not. Empty angle brackets, as
// in `str<>`, count as no arguments.
bool is_primitive_path(const platform::PathSyntax& path, std::string_view name) {
  if (path.leading_colon || path.segments.size() != 1) return false;
  const auto& seg = path.segments.first();
  if (!seg.ident.is_ident(name)) return false;
  if (seg.arguments.is_none()) return true;
  const auto* angle = seg.arguments.angle();
  return angle && angle->args.empty();
}

void collect_lifetimes(const TypeSyntax& ty, LifetimeSet& set) {
  collect(ty, set, 0);
}

void collect_lifetimes_from_tokens(const TokenList& tokens, LifetimeSet& set) {
  // An explicit stack: macro arguments may nest groups arbitrarily deep.
  struct Frame {
    const TokenList* list;
    size_t pos;
  };
  std::vector<Frame> stack{{&tokens, 0}};
  while (!stack.empty()) {
    // `f` refers into the vector, so a push_back may leave it dangling. Its position is advanced
    // before a group is pushed, and `f` is not used again in that round.
    Frame& f = stack.back();
    if (f.pos >= f.list->size()) {
      stack.pop_back();
      continue;
    }
    const TokenNode& tok = (*f.list)[f.pos++];
    if (tok.is_group()) {
      stack.push_back(Frame{&tok.children, 0});
      continue;
    }
    if (!tok.is_punct('\'') || tok.spacing != platform::PunctSpacing::Joint) continue;
    // A joint `'` takes the next token; at the end of a list there is none.
    if (f.pos >= f.list->size()) continue;
    // A lifetime arrives as two tokens, so `'a` is read as a joint `'` and the identifier `a`.
    // Both are consumed, and the pair is inserted only if the second is an identifier.
    const TokenNode& next = (*f.list)[f.pos++];
    if (next.is_ident()) set.insert(platform::LifetimeSyntax{tok, next});
  }
}

// An empty set is never returned: a field without lifetimes is reported and gives nullopt, so a
// caller holding a value has at least one lifetime.
std::optional<LifetimeSet> borrowable_lifetimes(const ctxt::Ctxt& cx, const name::Name& name,
                                                const platform::FieldSyntax& field) {
  LifetimeSet set;
  collect_lifetimes(field.ty, set);
  if (set.empty()) {
    cx.error_spanned_by(field, "field `" + name.value + "` has no lifetimes to borrow");
    return std::nullopt;
  }
  return set;
}

}  // namespace korvo::internals::attr
