// The per-derive context of the Deserialize generators: the type's paths, the
// implementation's generics with the deserializer lifetime, and the generics
// holes every visitor and wrapper template prints.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/syntax.hpp"
#include "platform/token.hpp"
#include "src/internals/ast.hpp"

namespace korvo::de {

// The lifetimes the input lends to the value, ordered by name, or the static
// case when some field borrows `'static`.
class BorrowedLifetimes {
 public:
  static BorrowedLifetimes borrowed(std::vector<platform::LifetimeSyntax> lifetimes) {
    return BorrowedLifetimes(false, std::move(lifetimes));
  }
  static BorrowedLifetimes static_() { return BorrowedLifetimes(true, {}); }

  bool is_static() const { return is_static_; }
  // Empty in the static case.
  const std::vector<platform::LifetimeSyntax>& lifetimes() const { return lifetimes_; }
  // `'de`, or `'static` in the static case; call-site span.
  platform::LifetimeSyntax de_lifetime() const;
  // `'de: 'a + 'b`; absent in the static case.
  std::optional<platform::LifetimeParamSyntax> de_lifetime_param() const;

 private:
  BorrowedLifetimes(bool is_static, std::vector<platform::LifetimeSyntax> lifetimes)
      : is_static_(is_static), lifetimes_(std::move(lifetimes)) {}
  bool is_static_;
  std::vector<platform::LifetimeSyntax> lifetimes_;
};

BorrowedLifetimes borrowed_lifetimes(const internals::ast::Container& cont);

platform::GenericsSyntax build_generics(const internals::ast::Container& cont,
                                        const BorrowedLifetimes& borrowed);

// The two field filters of bound inference; `variant` is null for a struct's
// own fields.
bool needs_deserialize_bound(const internals::attr::Field& field,
                             const internals::attr::Variant* variant);
bool requires_default(const internals::attr::Field& field, const internals::attr::Variant* variant);

// The generics holes of the Deserialize templates, printed.
struct SplitGenerics {
  platform::TokenList de_impl_generics;  // «de_impl_generics»
  platform::TokenList de_ty_generics;    // «de_ty_generics»
  platform::TokenList ty_generics;       // «ty_generics»
  platform::TokenList where_clause;      // «where_clause», possibly empty
};

struct Parameters {
  platform::TokenNode local;
  platform::PathSyntax this_type;
  platform::PathSyntax this_value;
  platform::GenericsSyntax generics;
  BorrowedLifetimes borrowed;
  bool has_getter = false;
  bool is_packed = false;

  // What the generators print of the fields above, printed once by new_:
  // every visitor, wrapper and impl of a derive prints the same tokens. The
  // fields above are not changed after new_, so these stay in step.
  struct Printed {
    platform::TokenList this_type;
    platform::TokenList this_value;
    platform::TokenList delife;
    SplitGenerics split;
  };
  Printed printed;

  static Parameters new_(const internals::ast::Container& cont);

  // The Rust name of the type (last segment of `this_type`), for expecting
  // texts and messages.
  std::string type_name() const;
};

// Printed once, by Parameters::new_.
const SplitGenerics& split_with_de_lifetime(const Parameters& params);

// The printing behind «de_ty_generics»: a bare `'de` first unless static.
void de_type_generics_to_tokens(const platform::GenericsSyntax& generics,
                                const BorrowedLifetimes& borrowed, platform::TokenList& out);

// «delife», printed.
const platform::TokenList& delife(const Parameters& params);

}  // namespace korvo::de
