/*
 * Checks that the attributes of a parsed container agree with each other and with its shape.
 * `check` runs the individual checks in a fixed order, and each one reports through the shared
 * context and returns nothing, so one run can collect errors from several. A check that does not
 * apply to the container returns early. All of them only read the container except
 * check_transparent, which also marks the chosen field.
 */
#include "src/internals/check.hpp"

#include <optional>

namespace korvo::internals::check {

using ast::Container;
using ast::Data;
using ast::Field;
using ast::Style;
using ast::Variant;

namespace {

std::string ident_text(const platform::TokenNode& ident) {
  return ident.text.str();
}

}  // namespace

// Gives the name in backquotes for a named member, such as `id`, and `#0` for the first member of
// a tuple. The index is dereferenced only once `named` has returned null.
std::string member_message(const platform::MemberSyntax& member) {
  if (const platform::TokenNode* ident = member.named()) return "`" + ident->text + "`";
  std::string out(1, '#');
  out += std::to_string(*member.index());
  return out;
}

// A later field without a default would be missing once the earlier one is
// left out of a shorter sequence.
void check_default_on_tuple(const ctxt::Ctxt& cx, const Container& cont) {
  // A default on the container already covers fields that are missing, so the order of field
  // defaults no longer matters.
  if (!cont.attrs.default_().is_none()) return;
  const Data::Struct* s = cont.data.as_struct();
  if (s == nullptr || s->style != Style::Tuple) return;
  std::optional<size_t> first_default;
  for (size_t i = 0; i < s->fields.size(); ++i) {
    const Field& field = s->fields[i];
    // A field skipped when deserializing is not read from the sequence, so it neither needs a
    // default nor starts the run of defaults.
    if (field.attrs.skip_deserializing()) continue;
    // With `(A, B, C)` and a default on B alone, `first_default` becomes 1 and C is reported as
    // following field 1. Every later field without a default gets its own report, all naming the
    // same first one.
    if (!first_default) {
      if (!field.attrs.default_().is_none()) first_default = i;
      continue;
    }
    if (field.attrs.default_().is_none()) {
      cx.error_spanned_by(field.ty, "field must have #[korvo(default)] because previous field " +
                                        std::to_string(*first_default) + " has #[korvo(default)]");
    }
  }
}

void check_remote_generic(const ctxt::Ctxt& cx, const Container& cont) {
  const platform::PathSyntax* remote = cont.attrs.remote();
  // The path may carry arguments when the container has no parameters of its own: `Other<u8>` is
  // accepted for a plain struct. The empty test also guards the call to `last` below.
  if (remote == nullptr || !cont.generics.has_params() || remote->segments.empty()) return;
  if (!remote->segments.last().arguments.is_none()) {
    cx.error_spanned_by(*remote, "remove generic parameters from this path");
  }
}

void check_getter(const ctxt::Ctxt& cx, const Container& cont) {
  if (!cont.data.has_getter()) return;
  // The enum case comes first, so an enum without `remote` gets one message and not two.
  if (cont.data.is_enum()) {
    cx.error_spanned_by(cont.syntax, "#[korvo(getter = \"...\")] is not allowed in an enum");
  } else if (cont.attrs.remote() == nullptr) {
    cx.error_spanned_by(cont.syntax,
                        "#[korvo(getter = \"...\")] can only be used in structs that have "
                        "#[korvo(remote = \"...\")]");
  }
}

void check_flatten(const ctxt::Ctxt& cx, const Container& cont) {
  if (const Data::Enum* e = cont.data.as_enum()) {
    for (const Variant& variant : e->variants) {
      for (const Field& field : variant.fields) check_flatten_field(cx, variant.style, field);
    }
  } else if (const Data::Struct* s = cont.data.as_struct()) {
    for (const Field& field : s->fields) check_flatten_field(cx, s->style, field);
  }
}

// Braced fields pass, since only the two unnamed styles are rejected. Being called per field, this
// reports each flattened field separately.
void check_flatten_field(const ctxt::Ctxt& cx, Style style, const Field& field) {
  if (!field.attrs.flatten()) return;
  if (style == Style::Tuple) {
    cx.error_spanned_by(field.syntax, "#[korvo(flatten)] cannot be used on tuple structs");
  } else if (style == Style::Newtype) {
    cx.error_spanned_by(field.syntax, "#[korvo(flatten)] cannot be used on newtype structs");
  }
}

// Identifier enums and the `other` catch-all: the first matching rule of
// each variant decides.
void check_identifier(const ctxt::Ctxt& cx, const Container& cont) {
  const Data::Enum* e = cont.data.as_enum();
  if (e == nullptr) return;
  const attr::Identifier kind = cont.attrs.identifier();
  const size_t n = e->variants.size();
  for (size_t i = 0; i < n; ++i) {
    const Variant& variant = e->variants[i];
    const bool other = variant.attrs.other();
    const bool unit = variant.style == Style::Unit;
    const bool last = i + 1 == n;
    const char* message = nullptr;
    // Declared outside the branches because `message` may point into it until the report at the
    // end of the round.
    std::string owned;
    // The order of these tests matters. The two misuses of `other` that depend on the kind of enum
    // come first, then its placement, and only then the rules for variants without `other`. Once a
    // branch is taken the later ones are not considered, so a variant gets at most one message.
    if (kind == attr::Identifier::Variant && other) {
      message = "#[korvo(other)] may not be used on a variant identifier";
    } else if (kind == attr::Identifier::No && other && cont.attrs.tag().is_untagged()) {
      message = "#[korvo(other)] cannot appear on untagged enum";
    } else if (other && unit) {
      // A unit variant marked `other` is accepted in last place only. In `A, B, C` with the mark
      // on B, `i` is 1 and `n` is 3, so B is reported.
      if (!last) message = "#[korvo(other)] must be on the last variant";
    } else if (other) {
      message = "#[korvo(other)] must be on a unit variant";
    } else if (kind == attr::Identifier::No || unit) {
      // Nothing to say.
    } else if (kind == attr::Identifier::Field && variant.style == Style::Newtype) {
      if (!last) {
        owned = "`";
        owned += variant.ident.text;
        owned += "` must be the last variant";
        message = owned.c_str();
      }
    } else if (kind == attr::Identifier::Field) {
      message = "#[korvo(field_identifier)] may only contain unit variants";
    } else {
      message = "#[korvo(variant_identifier)] may only contain unit variants";
    }
    if (message != nullptr) cx.error_spanned_by(variant.syntax, message);
  }
}

void check_variant_skip_attrs(const ctxt::Ctxt& cx, const Container& cont) {
  const Data::Enum* e = cont.data.as_enum();
  if (e == nullptr) return;
  for (const Variant& variant : e->variants) {
    const attr::Variant& attrs = variant.attrs;
    // Most variants have neither function, and need no message.
    if (attrs.serialize_with() == nullptr && attrs.deserialize_with() == nullptr) continue;
    // Shared by all messages for this variant. The checks below do not stop at the first hit, so
    // each conflicting attribute and field is named in its own error.
    const std::string prefix = "variant `" + ident_text(variant.ident) + "` cannot have both ";
    // The two directions are judged separately. A variant with `with` and `skip` has both
    // functions and both flags set, so it gets one error from this half and one from the half
    // below.
    if (attrs.serialize_with() != nullptr) {
      if (attrs.skip_serializing()) {
        cx.error_spanned_by(variant.syntax,
                            prefix + "#[korvo(serialize_with)] and #[korvo(skip_serializing)]");
      }
      for (const Field& field : variant.fields) {
        const std::string member = member_message(field.member);
        if (field.attrs.skip_serializing()) {
          cx.error_spanned_by(variant.syntax, prefix + "#[korvo(serialize_with)] and a field " +
                                                  member +
                                                  " marked with #[korvo(skip_serializing)]");
        }
        // Has no counterpart in the deserialize half, where the unconditional skip alone is
        // tested.
        if (field.attrs.skip_serializing_if() != nullptr) {
          cx.error_spanned_by(variant.syntax, prefix + "#[korvo(serialize_with)] and a field " +
                                                  member +
                                                  " marked with #[korvo(skip_serializing_if)]");
        }
      }
    }
    if (attrs.deserialize_with() != nullptr) {
      if (attrs.skip_deserializing()) {
        cx.error_spanned_by(variant.syntax,
                            prefix + "#[korvo(deserialize_with)] and #[korvo(skip_deserializing)]");
      }
      for (const Field& field : variant.fields) {
        if (field.attrs.skip_deserializing()) {
          cx.error_spanned_by(variant.syntax, prefix + "#[korvo(deserialize_with)] and a field " +
                                                  member_message(field.member) +
                                                  " marked with #[korvo(skip_deserializing)]");
        }
      }
    }
  }
}

// A field named like the internal tag would be written twice into one map.
void check_internal_tag_field_name_conflict(const ctxt::Ctxt& cx, const Container& cont) {
  const Data::Enum* e = cont.data.as_enum();
  if (e == nullptr || !cont.attrs.tag().is_internal()) return;
  const std::string& tag = cont.attrs.tag().tag();
  for (const Variant& variant : e->variants) {
    // Only braced variants have named fields to compare with the tag. Variants marked `untagged`
    // are passed over.
    if (variant.style != Style::Struct || variant.attrs.untagged()) continue;
    for (const Field& field : variant.fields) {
      bool conflict = false;
      // A direction counts only if neither the field nor its variant is skipped for it. With the
      // tag `type`, a field whose serialize name is `type` conflicts, but not if it is skipped for
      // serializing and goes by other names when deserializing.
      if (!field.attrs.skip_serializing() && !variant.attrs.skip_serializing()) {
        conflict = field.attrs.name().serialize_name().value == tag;
      }
      if (!conflict && !field.attrs.skip_deserializing() && !variant.attrs.skip_deserializing()) {
        // The deserialize name is among the accepted ones only when deserializing.
        conflict = field.attrs.name().deserialize_name().value == tag;
        // Any accepted alias can clash as well, even when the main name differs from the tag.
        for (const name::Name& accepted : field.attrs.aliases()) {
          if (accepted.value == tag) conflict = true;
        }
      }
      if (conflict) {
        cx.error_spanned_by(cont.syntax,
                            "variant field name `" + tag + "` conflicts with internal tag");
        // The error is placed on the whole enum, so one is enough, and later fields are not
        // searched.
        return;
      }
    }
  }
}

// A braced struct with a `tag` writes the tag entry before its fields, so a
// serialized field of the same name would put the key in the output twice.
void check_struct_tag_field_name_conflict(const ctxt::Ctxt& cx, const Container& cont) {
  const Data::Struct* s = cont.data.as_struct();
  // Covers braced structs alone; enums are handled by the check above.
  if (s == nullptr || s->style != Style::Struct || !cont.attrs.tag().is_internal()) return;
  const std::string& tag = cont.attrs.tag().tag();
  for (const Field& field : s->fields) {
    // Unlike the enum check, this one compares only the serialize name, so a field that is equal
    // to the tag through an alias alone is not reported.
    if (field.attrs.skip_serializing() || field.attrs.flatten()) continue;
    if (field.attrs.name().serialize_name().value == tag) {
      cx.error_spanned_by(cont.syntax, "field name `" + tag + "` conflicts with internal tag");
      return;
    }
  }
}

void check_adjacent_tag_conflict(const ctxt::Ctxt& cx, const Container& cont) {
  const attr::TagType& tag = cont.attrs.tag();
  // is_adjacent is tested first because only an adjacent tag has a content name to compare.
  if (tag.is_adjacent() && tag.tag() == tag.content()) {
    cx.error_spanned_by(
        cont.syntax, "enum tags `" + tag.tag() + "` for type and content conflict with each other");
  }
}

// Tells whether a field can be the one a transparent struct stands for. The answer depends on the
// derive: with `a` marked `skip_deserializing` and a plain `b`, only `b` qualifies for
// Deserialize, but both do for Serialize.
bool allow_transparent(const Field& field, Derive derive) {
  if (const auto* path = ungroup(field.ty).as<platform::TypePathSyntax>()) {
    // Matches by the last path segment, so `PhantomData<T>` and `std::marker::PhantomData<T>` are
    // both ruled out, in either derive.
    if (!path->path.segments.empty() && path->path.segments.last().ident.text == "PhantomData") {
      return false;
    }
  }
  if (derive == Derive::Serialize) return !field.attrs.skip_serializing();
  // A field with a default can be filled in without input, so it does not compete with the field
  // that carries the value.
  return !field.attrs.skip_deserializing() && field.attrs.default_().is_none();
}

void check_transparent(const ctxt::Ctxt& cx, Container& cont, Derive derive) {
  if (!cont.attrs.transparent()) return;
  // The three conversions are tested without returning, so a container that has several gets a
  // message for each, and the struct checks below still run.
  if (cont.attrs.type_from() != nullptr) {
    cx.error_spanned_by(cont.syntax,
                        "#[korvo(transparent)] is not allowed with #[korvo(from = \"...\")]");
  }
  if (cont.attrs.type_try_from() != nullptr) {
    cx.error_spanned_by(cont.syntax,
                        "#[korvo(transparent)] is not allowed with #[korvo(try_from = \"...\")]");
  }
  if (cont.attrs.type_into() != nullptr) {
    cx.error_spanned_by(cont.syntax,
                        "#[korvo(transparent)] is not allowed with #[korvo(into = \"...\")]");
  }
  Data::Struct* s = cont.data.as_struct();
  if (s == nullptr) {
    cx.error_spanned_by(cont.syntax, "#[korvo(transparent)] is not allowed on an enum");
    return;
  }
  // A unit struct has no field to stand for it. Returning here keeps the message about a missing
  // field from being added to this one.
  if (s->style == Style::Unit) {
    cx.error_spanned_by(cont.syntax, "#[korvo(transparent)] is not allowed on a unit struct");
    return;
  }
  Field* transparent = nullptr;
  for (Field& field : s->fields) {
    if (!allow_transparent(field, derive)) continue;
    // A second candidate ends the check before anything is marked, so an ambiguous struct is left
    // unchanged.
    if (transparent != nullptr) {
      cx.error_spanned_by(cont.syntax,
                          "#[korvo(transparent)] requires struct to have at most one transparent "
                          "field");
      return;
    }
    // Points into `s->fields`, so the container's fields may not be added to or removed before the
    // mark is set.
    transparent = &field;
  }
  if (transparent != nullptr) {
    // Marking waits until the loop has seen every field, because only then is the candidate known
    // to be the only one.
    transparent->attrs.mark_transparent();
  } else if (derive == Derive::Serialize) {
    cx.error_spanned_by(cont.syntax,
                        "#[korvo(transparent)] requires at least one field that is not skipped");
  } else {
    cx.error_spanned_by(cont.syntax,
                        "#[korvo(transparent)] requires at least one field that is neither "
                        "skipped nor has a default");
  }
}

void check_from_and_try_from(const ctxt::Ctxt& cx, const Container& cont) {
  // Each is fine alone; only the pair is reported, once for the container.
  if (cont.attrs.type_from() != nullptr && cont.attrs.type_try_from() != nullptr) {
    cx.error_spanned_by(cont.syntax,
                        "#[korvo(from = \"...\")] and #[korvo(try_from = \"...\")] conflict with "
                        "each other");
  }
}

// Every check runs whatever the earlier ones found. Nothing is returned, so the caller has to ask
// the context whether there were errors, and the order of the calls is the order of the messages.
void check(const ctxt::Ctxt& cx, Container& cont, Derive derive) {
  check_default_on_tuple(cx, cont);
  check_remote_generic(cx, cont);
  check_getter(cx, cont);
  check_flatten(cx, cont);
  check_identifier(cx, cont);
  check_variant_skip_attrs(cx, cont);
  check_internal_tag_field_name_conflict(cx, cont);
  check_struct_tag_field_name_conflict(cx, cont);
  check_adjacent_tag_conflict(cx, cont);
  check_transparent(cx, cont, derive);
  check_from_and_try_from(cx, cont);
}

}  // namespace korvo::internals::check
