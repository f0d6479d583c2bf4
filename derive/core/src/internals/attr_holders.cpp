#include "src/internals/attr_holders.hpp"

#include <string>

#include "src/internals/attr.hpp"

namespace korvo::internals::attr {

std::string duplicate_message(symbol::Symbol name) {
  return "duplicate korvo attribute `" + std::string(name.text()) + "`";
}

platform::TokenNode unraw(const platform::TokenNode& ident) {
  platform::TokenNode out = ident;
  if (out.text.size() > 2 && out.text.compare(0, 2, "r#") == 0) out.text = out.text.substr(2);
  return out;
}

RenameAllRules RenameAllRules::or_(RenameAllRules other) const {
  return RenameAllRules{serialize.or_(other.serialize), deserialize.or_(other.deserialize)};
}

}  // namespace korvo::internals::attr
