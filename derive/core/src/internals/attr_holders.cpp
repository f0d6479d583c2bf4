#include "src/internals/attr_holders.hpp"

#include <string>

#include "src/internals/attr.hpp"

namespace korvo::internals::attr {

std::string duplicate_message(symbol::Symbol name) {
  return "duplicate korvo attribute `" + std::string(name.text()) + "`";
}

namespace {

std::string_view without_raw_prefix(std::string_view text) {
  if (text.size() > 2 && text.starts_with("r#")) text.remove_prefix(2);
  return text;
}

}  // namespace

platform::TokenNode unraw(const platform::TokenNode& ident) {
  platform::TokenNode out = ident;
  out.text = without_raw_prefix(ident.text);
  return out;
}

name::Name unraw_name(const platform::TokenNode& ident) {
  return name::Name{std::string(without_raw_prefix(ident.text)), ident.span};
}

RenameAllRules RenameAllRules::or_(RenameAllRules other) const {
  return RenameAllRules{serialize.or_(other.serialize), deserialize.or_(other.deserialize)};
}

}  // namespace korvo::internals::attr
