// Serialize and deserialize names with the spans they came from.
#pragma once

#include <compare>
#include <set>
#include <string>
#include <utility>

#include "platform/syntax.hpp"
#include "platform/token.hpp"

namespace korvo::internals::attr {
template <class T>
class Attr;
template <class T>
class VecAttr;
}  // namespace korvo::internals::attr

namespace korvo::internals::name {

// A name text and the span it came from. Equality and order look at the text
// alone (bytewise), so a set of names keeps the first span given for a text.
struct Name {
  std::string value;
  platform::SourceSpan span;

  // From an identifier as written (callers strip `r#` first).
  static Name from(const platform::TokenNode& ident);
  // From a string literal: its unescaped value and its span.
  static Name from(const platform::StringLitSyntax& lit);

  // Appends one unsuffixed string literal with this text and span.
  void to_tokens(platform::TokenList& out) const;
  // The same literal as one token: a template hole takes it without a list.
  platform::TokenNode to_token() const;
  // The text form used in messages.
  const std::string& fmt() const { return value; }

  friend bool operator==(const Name& a, const Name& b) { return a.value == b.value; }
  friend std::strong_ordering operator<=>(const Name& a, const Name& b) {
    return a.value.compare(b.value) <=> 0;
  }
};

// Lets a Name be interpolated and spanned like any syntax node.
void print(platform::TokenList& out, const Name& name);

// The serialize and deserialize names, whether an attribute set each, and the
// further names accepted when deserializing.
class MultiName {
 public:
  MultiName() = default;

  // `ser_name` and `de_name` are the holders of the two names; `de_aliases`,
  // given for variants and fields, holds every further accepted name in the
  // order collected (the first of equal texts keeps its span). The
  // deserialize name itself is not added here.
  static MultiName from_attrs(Name source_name, attr::Attr<Name>&& ser_name,
                              attr::Attr<Name>&& de_name, attr::VecAttr<Name>* de_aliases);

  const Name& serialize_name() const { return serialize_; }
  const Name& deserialize_name() const { return deserialize_; }
  const std::set<Name>& deserialize_aliases() const { return deserialize_aliases_; }
  bool serialize_renamed() const { return serialize_renamed_; }
  bool deserialize_renamed() const { return deserialize_renamed_; }

  // Rename steps: a new text keeps the name's span.
  void set_serialize_text(std::string text) { serialize_.value = std::move(text); }
  void set_deserialize_text(std::string text) { deserialize_.value = std::move(text); }
  // Adds the (final) deserialize name to the accepted names.
  void accept_deserialize_name() { deserialize_aliases_.insert(deserialize_); }

 private:
  Name serialize_;
  bool serialize_renamed_ = false;
  Name deserialize_;
  bool deserialize_renamed_ = false;
  std::set<Name> deserialize_aliases_;
};

}  // namespace korvo::internals::name
