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

name::Name unraw_name(const platform::TokenNode& ident) {
  std::string_view text = ident.text;
  if (text.size() > 2 && text.substr(0, 2) == "r#") text.remove_prefix(2);
  return name::Name{std::string(text), ident.span};
}

RenameAllRules RenameAllRules::or_(RenameAllRules other) const {
  return RenameAllRules{serialize.or_(other.serialize), deserialize.or_(other.deserialize)};
}

}  // namespace korvo::internals::attr
