#include "src/internals/name.hpp"

#include "src/internals/attr_holders.hpp"

namespace korvo::internals::name {

Name Name::from(const platform::TokenNode& ident) {
  return Name{ident.text.str(), ident.span};
}

Name Name::from(const platform::StringLitSyntax& lit) {
  return Name{lit.value, lit.span()};
}

void Name::to_tokens(platform::TokenList& out) const {
  out.push_back(to_token());
}

platform::TokenNode Name::to_token() const {
  return platform::make_string_literal(value, span);
}

void print(platform::TokenList& out, const Name& name) {
  name.to_tokens(out);
}

MultiName MultiName::from_attrs(Name source_name, attr::Attr<Name>&& ser_name,
                                attr::Attr<Name>&& de_name, attr::VecAttr<Name>* de_aliases) {
  MultiName out;
  if (de_aliases != nullptr) {
    for (Name& alias : de_aliases->get()) out.deserialize_aliases_.insert(std::move(alias));
  }
  std::optional<Name> ser = ser_name.get();
  std::optional<Name> de = de_name.get();
  out.serialize_renamed_ = ser.has_value();
  out.deserialize_renamed_ = de.has_value();
  // Assigned per branch: a conditional would copy the source name into a
  // temporary first.
  if (ser) {
    out.serialize_ = std::move(*ser);
  } else {
    out.serialize_ = source_name;
  }
  out.deserialize_ = de ? std::move(*de) : std::move(source_name);
  return out;
}

}  // namespace korvo::internals::name
