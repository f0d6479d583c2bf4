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
  // Names are nearly always short printable ASCII, which the literal keeps
  // as is: written straight into the token's inline text, with no string
  // built and escaped on the way. One node throughout, returned in place.
  constexpr size_t k_room = platform::TokenText::k_inline_capacity;
  platform::TokenNode node;
  bool plain = value.size() + 2 <= k_room;
  for (size_t i = 0; plain && i < value.size(); ++i) {
    auto b = static_cast<unsigned char>(value[i]);
    plain = b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
  }
  if (plain) {
    char text[k_room];
    text[0] = '"';
    value.copy(text + 1, value.size());
    text[value.size() + 1] = '"';
    node.kind = platform::TokenKind::Literal;
    node.text = std::string_view(text, value.size() + 2);
    node.set_span(span);
  } else {
    node = platform::make_string_literal(value, span);
  }
  return node;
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
