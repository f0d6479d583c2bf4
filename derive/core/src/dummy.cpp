#include "src/dummy.hpp"

#include "platform/printer.hpp"
#include "platform/template.hpp"

namespace korvo::dummy {

using platform::TokenList;
using platform::TokenTemplate;

TokenList wrap_in_const(const platform::PathSyntax* runtime_path, TokenList code) {
  static const TokenTemplate k_wrap{
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { «import» «code» };"};
  static const TokenTemplate k_use{"use «path» as _korvo;"};
  static const TokenTemplate k_extern{
      "#[allow(unused_extern_crates, clippy::useless_attribute)] extern crate korvo as _korvo;"};

  // Frozen: each expansion shares it rather than building it again.
  static const TokenList k_extern_tokens = [] {
    TokenList tokens = k_extern.expand({});
    tokens.freeze();
    return tokens;
  }();
  TokenList import =
      runtime_path ? k_use.expand({{"path", platform::to_tokens(*runtime_path)}}) : k_extern_tokens;
  return k_wrap.expand({{"import", std::move(import)}, {"code", std::move(code)}});
}

}  // namespace korvo::dummy
