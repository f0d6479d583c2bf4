#include "src/dummy.hpp"

#include <utility>

#include "platform/printer.hpp"
#include "platform/template.hpp"

namespace korvo::dummy {

using platform::TokenList;
using platform::TokenTemplate;

TokenList wrap_in_const(const platform::PathSyntax* runtime_path, TokenList code) {
  TokenList block = const_block(runtime_path, code.size());
  block.append(std::move(code));
  return wrap_block(std::move(block));
}

TokenList const_block(const platform::PathSyntax* runtime_path, size_t more) {
  static const TokenTemplate k_use{"use «path» as _korvo;"};
  static const TokenTemplate k_extern{
      "#[allow(unused_extern_crates, clippy::useless_attribute)] extern crate korvo as _korvo;"};

  // Frozen: each expansion shares it rather than building it again.
  static const TokenList k_extern_tokens = [] {
    TokenList tokens = k_extern.expand({});
    tokens.freeze();
    return tokens;
  }();
  TokenList block;
  if (runtime_path != nullptr) {
    k_use.expand_into(block, {{"path", platform::to_tokens(*runtime_path)}});
    block.reserve_more(more);
    return block;
  }
  block.reserve(k_extern_tokens.size() + more);
  block.append(k_extern_tokens);
  return block;
}

TokenList wrap_block(TokenList block) {
  static const TokenTemplate k_wrap{
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { «block» };"};
  return k_wrap.expand({{"block", std::move(block)}});
}

}  // namespace korvo::dummy
