// The enum representation and the identifier kind, decided once every
// container attribute list has been read.
#include <string>
#include <utility>

#include "src/internals/attr.hpp"

namespace korvo::internals::attr {

using platform::ItemBodySyntax;
using platform::ItemSyntax;

namespace {

// Internally tagged enums carry the tag inside the variant's content, which a
// tuple of other than one field has no place for.
void check_no_tuple_variants(const ctxt::Ctxt& cx, const ItemSyntax& item) {
  // A struct may carry `tag` as well, and its fields are not variants, so only enum bodies are
  // searched.
  if (item.body.kind != ItemBodySyntax::Kind::Enum) return;
  for (const auto& variant : item.body.variants) {
    const auto& fields = variant.fields;
    // Both `A()` with zero fields and `A(x, y)` with two are reported, while `A(x)` passes. Unit
    // and braced variants have another kind and are not counted.
    if (fields.kind == platform::FieldsSyntax::Kind::Unnamed && fields.fields.size() != 1) {
      cx.error_spanned_by(variant, "#[korvo(tag = \"...\")] cannot be used with tuple variants");
      // One report per enum is enough, so the search stops at the first offending variant.
      return;
    }
  }
}

}  // namespace

// Three optional holders give eight combinations. Four of them name a representation; the other
// four are reported at each attribute involved and fall back to external. The caller therefore
// gets a usable TagType in every case and learns of a failure only through cx.
TagType decide_tag(const ctxt::Ctxt& cx, const ItemSyntax& item, BoolAttr untagged,
                   Attr<std::string> internal_tag, Attr<std::string> content) {
  auto u = untagged.get_with_span();
  auto t = internal_tag.get_with_span();
  auto c = content.get_with_span();
  if (!u && !t && !c) return TagType::external();
  if (u && !t && !c) return TagType::untagged();
  if (!u && t && !c) {
    check_no_tuple_variants(cx, item);
    // The internal representation is returned even when a tuple variant has just been reported.
    return TagType::internal(std::move(t->second));
  }
  if (!u && t && c) return TagType::adjacent(std::move(t->second), std::move(c->second));
  if (u && t && !c) {
    const char* msg = "enum cannot be both untagged and internally tagged";
    cx.error_spanned_by(*u, msg);
    cx.error_spanned_by(t->first, msg);
  } else if (!u && !t && c) {
    cx.error_spanned_by(c->first,
                        "#[korvo(tag = \"...\", content = \"...\")] must be used together");
  } else if (u && !t && c) {
    const char* msg = "untagged enum cannot have #[korvo(content = \"...\")]";
    cx.error_spanned_by(*u, msg);
    cx.error_spanned_by(c->first, msg);
  } else {
    // The branches above cover the other seven combinations, so `u`, `t` and `c` all hold a value
    // here and can be dereferenced.
    const char* msg = "untagged enum cannot have #[korvo(tag = \"...\", content = \"...\")]";
    cx.error_spanned_by(*u, msg);
    cx.error_spanned_by(t->first, msg);
    cx.error_spanned_by(c->first, msg);
  }
  return TagType::external();
}

Identifier decide_identifier(const ctxt::Ctxt& cx, const ItemSyntax& item,
                             BoolAttr field_identifier, BoolAttr variant_identifier) {
  auto f = field_identifier.get_with_span();
  auto v = variant_identifier.get_with_span();
  if (!f && !v) return Identifier::No;
  if (f && v) {
    const char* msg =
        "#[korvo(field_identifier)] and #[korvo(variant_identifier)] cannot both be set";
    cx.error_spanned_by(*f, msg);
    cx.error_spanned_by(*v, msg);
    // With both set neither wins, and the enum is treated as an ordinary one.
    return Identifier::No;
  }
  if (item.body.kind == ItemBodySyntax::Kind::Enum) {
    // Exactly one of the two is set at this point, so testing `f` alone settles the kind.
    return f ? Identifier::Field : Identifier::Variant;
  }
  // At the `struct` or `union` keyword.
  cx.error_spanned_by(item.keyword, f ? "#[korvo(field_identifier)] can only be used on an enum"
                                      : "#[korvo(variant_identifier)] can only be used on an enum");
  return Identifier::No;
}

}  // namespace korvo::internals::attr
