// The three views of generics: after `impl`, after the type name, and in
// expression position.
//
// Lifetimes come first, as the language requires once parameters are
// reordered. Separators between printed parameters are the parameters' own
// commas where they have one, call-site commas otherwise; a view never ends
// in a comma, and generics without parameters print nothing, even when the
// source wrote `<>`.
#include "platform/printer.hpp"

namespace korvo::platform {

namespace {

enum class View { Impl, Type };

void print_param(TokenList& out, const GenericParamSyntax& param, View view) {
  if (const auto* l = param.lifetime()) {
    print(out, l->lifetime);
    if (view == View::Impl && l->colon) {
      out.push_back(*l->colon);
      print(out, l->bounds);
    }
  } else if (const auto* t = param.type()) {
    out.push_back(t->ident);
    if (view == View::Impl && t->colon) {
      out.push_back(*t->colon);
      print(out, t->bounds);
    }
  } else if (const auto* c = param.constant()) {
    if (view == View::Impl) out.push_back(c->const_kw);
    out.push_back(c->ident);
    if (view == View::Impl) {
      out.push_back(c->colon);
      print(out, c->ty);
    }
  }
}

void print_view(TokenList& out, const GenericsSyntax& generics, View view) {
  if (generics.params.empty()) return;
  out.push_back(generics.lt ? *generics.lt : make_punct('<'));
  const std::optional<Punct>* previous = nullptr;
  bool any = false;
  for (bool lifetimes : {true, false}) {
    for (const auto& pair : generics.params.pairs()) {
      if ((pair.value.lifetime() != nullptr) != lifetimes) continue;
      if (any) {
        if (previous != nullptr && *previous) {
          (*previous)->tokens.append_to(out);
        } else {
          out.push_back(make_punct(','));
        }
      }
      print_param(out, pair.value, view);
      previous = &pair.punct;
      any = true;
    }
  }
  out.push_back(generics.gt ? *generics.gt : make_punct('>'));
}

}  // namespace

void print(TokenList& out, const ImplGenericsView& view) {
  print_view(out, view.generics, View::Impl);
}

void print(TokenList& out, const TypeGenericsView& view) {
  print_view(out, view.generics, View::Type);
}

void print(TokenList& out, const ExprGenericsView& view) {
  if (view.generics.params.empty()) return;
  out.push_back(make_punct(':', PunctSpacing::Joint));
  out.push_back(make_punct(':'));
  print_view(out, view.generics, View::Type);
}

}  // namespace korvo::platform
