// Reading the attributes of the item that carries the derive.
#include <string>
#include <utility>

#include "platform/printer.hpp"
#include "src/internals/attr.hpp"
#include "src/internals/attr_parsers.hpp"

namespace korvo::internals::attr {

using platform::FieldsSyntax;
using platform::ItemBodySyntax;
using platform::ItemSyntax;
using platform::Status;
namespace sym = symbol;

// Gathers the container keys into holders, then turns the holders into a Container. read() passes
// over the attributes once for the keys and once for `repr`, and calls build() last, because the
// tag and identifier decisions need the keys of all lists. A reader serves one item and one
// read(): build() moves values out of the holders.
class ContainerReader {
 public:
  ContainerReader(const ctxt::Ctxt& cx, const ItemSyntax& item) : cx_(cx), item_(item) {}

  Container read() {
    for (const auto& attr : item_.attrs) {
      if (attr.path != sym::KORVO) {
        // Only the bare word counts; with arguments the attribute is passed over like any other
        // that is not korvo's.
        if (attr.path == sym::NON_EXHAUSTIVE &&
            platform::holds_alternative<platform::AttributeSyntax::NoArgs>(attr.args)) {
          non_exhaustive_ = true;
        }
        continue;
      }
      // All korvo lists of the item feed the same holders, so a key repeated in a second list
      // meets the value set by the first.
      read_korvo_attribute(cx_, attr, [&](MetaItemCursor& meta) { return key(meta); });
    }
    read_repr();
    return build();
  }

 private:
  bool is_enum() const { return item_.body.kind == ItemBodySyntax::Kind::Enum; }
  bool is_struct() const { return item_.body.kind == ItemBodySyntax::Kind::Struct; }
  // Callers test is_struct() first, as the field list describes the body only for a struct.
  FieldsSyntax::Kind fields_kind() const { return item_.body.fields.kind; }
  // An item error: from the key to the last token read so far.
  void item_error(const MetaItemCursor& meta, std::string message) {
    cx_.syntax_error(meta.error(std::move(message)));
  }

  Status key(MetaItemCursor& meta);
  Status rename_all_key(MetaItemCursor& meta, Attr<case_::RenameRule>& ser,
                        Attr<case_::RenameRule>& de, symbol::Symbol word, bool enums_only);
  Status default_key(MetaItemCursor& meta);
  Status type_key(MetaItemCursor& meta, symbol::Symbol word, Attr<platform::TypeSyntax>& holder);
  void read_repr();
  Container build();

  // Must stay declared above the holders: members are initialised in declaration order, and each
  // holder's initialiser uses `cx_`.
  const ctxt::Ctxt& cx_;
  const ItemSyntax& item_;
  // Keys that can differ per side have two holders under one attribute word, so setting the
  // serialize side leaves the deserialize side free.
  Attr<name::Name> ser_name_{cx_, sym::RENAME};
  Attr<name::Name> de_name_{cx_, sym::RENAME};
  BoolAttr transparent_{cx_, sym::TRANSPARENT};
  BoolAttr deny_unknown_fields_{cx_, sym::DENY_UNKNOWN_FIELDS};
  Attr<Default> default_{cx_, sym::DEFAULT};
  Attr<case_::RenameRule> rename_all_ser_{cx_, sym::RENAME_ALL};
  Attr<case_::RenameRule> rename_all_de_{cx_, sym::RENAME_ALL};
  Attr<case_::RenameRule> rename_all_fields_ser_{cx_, sym::RENAME_ALL_FIELDS};
  Attr<case_::RenameRule> rename_all_fields_de_{cx_, sym::RENAME_ALL_FIELDS};
  Attr<WherePredicates> ser_bound_{cx_, sym::BOUND};
  Attr<WherePredicates> de_bound_{cx_, sym::BOUND};
  BoolAttr untagged_{cx_, sym::UNTAGGED};
  Attr<std::string> tag_{cx_, sym::TAG};
  Attr<std::string> content_{cx_, sym::CONTENT};
  Attr<platform::TypeSyntax> type_from_{cx_, sym::FROM};
  Attr<platform::TypeSyntax> type_try_from_{cx_, sym::TRY_FROM};
  Attr<platform::TypeSyntax> type_into_{cx_, sym::INTO};
  Attr<platform::PathSyntax> remote_{cx_, sym::REMOTE};
  BoolAttr field_identifier_{cx_, sym::FIELD_IDENTIFIER};
  BoolAttr variant_identifier_{cx_, sym::VARIANT_IDENTIFIER};
  Attr<platform::PathSyntax> crate_path_{cx_, sym::CRATE};
  Attr<std::string> expecting_{cx_, sym::EXPECTING};
  // Plain flags, not holders: they come from attributes outside korvo's own, where a repetition
  // has no meaning to record.
  bool is_packed_ = false;
  bool non_exhaustive_ = false;
};

// Handles one key and stores its value. Two kinds of failure are kept apart: a key that cannot be
// parsed or is unknown returns an error status to read_korvo_attribute, while a well-formed key on
// the wrong kind of item is recorded through item_error and still returns ok.
Status ContainerReader::key(MetaItemCursor& meta) {
  const platform::PathSyntax& path = meta.path();
  if (path == sym::RENAME) {
    auto lits = get_renames(cx_, sym::RENAME, meta);
    if (!lits.ok()) return std::move(lits).error();
    // Each side is set only if it was given, so a rename for one side leaves the other to the
    // item's own name.
    if (lits->first) ser_name_.set(path, name::Name::from(*lits->first));
    if (lits->second) de_name_.set(path, name::Name::from(*lits->second));
  } else if (path == sym::RENAME_ALL) {
    return rename_all_key(meta, rename_all_ser_, rename_all_de_, sym::RENAME_ALL, false);
  } else if (path == sym::RENAME_ALL_FIELDS) {
    return rename_all_key(meta, rename_all_fields_ser_, rename_all_fields_de_,
                          sym::RENAME_ALL_FIELDS, true);
  } else if (path == sym::TRANSPARENT) {
    transparent_.set_true(path);
  } else if (path == sym::DENY_UNKNOWN_FIELDS) {
    deny_unknown_fields_.set_true(path);
  } else if (path == sym::DEFAULT) {
    return default_key(meta);
  } else if (path == sym::BOUND) {
    return read_bound(cx_, meta, ser_bound_, de_bound_);
  } else if (path == sym::UNTAGGED) {
    if (is_enum()) {
      untagged_.set_true(path);
    } else {
      item_error(meta, "#[korvo(untagged)] can only be used on enums");
    }
  } else if (path == sym::TAG) {
    // The result has two layers: a failed status is passed up, while an ok status with no literal
    // leaves the holder unset. The value is read before the item kind is tested, so that the
    // error's span reaches past the key to the value.
    auto lit = get_lit_str(cx_, sym::TAG, meta);
    if (!lit.ok()) return std::move(lit).error();
    if (*lit) {
      // `struct S {}` passes, as its list is Named even when empty; tuple structs, unit structs
      // and unions are refused.
      if (is_enum() || (is_struct() && fields_kind() == FieldsSyntax::Kind::Named)) {
        tag_.set(path, (*lit)->value);
      } else {
        item_error(meta,
                   "#[korvo(tag = \"...\")] can only be used on enums and structs with named "
                   "fields");
      }
    }
  } else if (path == sym::CONTENT) {
    auto lit = get_lit_str(cx_, sym::CONTENT, meta);
    if (!lit.ok()) return std::move(lit).error();
    if (*lit) {
      if (is_enum()) {
        // Whether `content` fits with `tag` and `untagged` is left to decide_tag, since those keys
        // may come later.
        content_.set(path, (*lit)->value);
      } else {
        item_error(meta, "#[korvo(content = \"...\")] can only be used on enums");
      }
    }
  } else if (path == sym::FROM) {
    return type_key(meta, sym::FROM, type_from_);
  } else if (path == sym::TRY_FROM) {
    return type_key(meta, sym::TRY_FROM, type_try_from_);
  } else if (path == sym::INTO) {
    return type_key(meta, sym::INTO, type_into_);
  } else if (path == sym::REMOTE) {
    auto p = parse_lit_into_path(cx_, sym::REMOTE, meta);
    if (!p.ok()) return std::move(p).error();
    // Only a lone `Self` is replaced: on an item `Point` it becomes `Point`, while `a::Self` and
    // `Self<T>` stay as written.
    if (*p) {
      // `remote = "Self"` names the item itself.
      if (is_primitive_path(**p, "Self")) **p = platform::PathSyntax::from_ident(item_.ident);
      remote_.set(path, std::move(**p));
    }
  } else if (path == sym::FIELD_IDENTIFIER) {
    // Neither identifier key is tested against the item kind here; decide_identifier receives the
    // item and both flags together.
    field_identifier_.set_true(path);
  } else if (path == sym::VARIANT_IDENTIFIER) {
    variant_identifier_.set_true(path);
  } else if (path == sym::CRATE) {
    auto p = parse_lit_into_path(cx_, sym::CRATE, meta);
    if (!p.ok()) return std::move(p).error();
    crate_path_.set_opt(path, std::move(*p));
  } else if (path == sym::EXPECTING) {
    auto lit = get_lit_str(cx_, sym::EXPECTING, meta);
    if (!lit.ok()) return std::move(lit).error();
    if (*lit) expecting_.set(path, (*lit)->value);
  } else {
    // Returned rather than recorded through item_error, because the reader does not know what form
    // the value of an unknown key takes.
    return meta.error("unknown korvo container attribute `" + path_text(path) + "`");
  }
  return platform::ok_status();
}

// Shared by rename_all and rename_all_fields; `word` names the key to the parser and `enums_only`
// is true for the latter.
Status ContainerReader::rename_all_key(MetaItemCursor& meta, Attr<case_::RenameRule>& ser,
                                       Attr<case_::RenameRule>& de, symbol::Symbol word,
                                       bool enums_only) {
  // Must be looked up before get_renames, which reads past the `=`. It tells `key = "..."` from
  // the list form.
  const bool string_form = meta.peek_eq();
  auto lits = get_renames(cx_, word, meta);
  if (!lits.ok()) return std::move(lits).error();
  // Comes after parsing, so a malformed value is returned as an error even on a struct, and a
  // well-formed one is covered by the span.
  if (enums_only && !is_enum()) {
    item_error(meta, "#[korvo(rename_all_fields)] can only be used on enums");
    return platform::ok_status();
  }
  set_rename_rules(cx_, meta.path(), *lits, string_form, ser, de);
  return platform::ok_status();
}

Status ContainerReader::type_key(MetaItemCursor& meta, symbol::Symbol word,
                                 Attr<platform::TypeSyntax>& holder) {
  auto ty = parse_lit_into_ty(cx_, word, meta);
  if (!ty.ok()) return std::move(ty).error();
  holder.set_opt(meta.path(), std::move(*ty));
  return platform::ok_status();
}

// Handles both `default = "path"` and the bare `default`. Either is stored only for a struct with
// a field list; elsewhere it is an error and the default stays None.
Status ContainerReader::default_key(MetaItemCursor& meta) {
  // The kind is tested, not the number of fields, so `struct S {}` and `struct S()` count as
  // having fields. Enums and unions leave both flags false and fall to the last branch of each
  // form.
  const bool has_fields = is_struct() && fields_kind() != FieldsSyntax::Kind::Unit;
  const bool unit_struct = is_struct() && fields_kind() == FieldsSyntax::Kind::Unit;
  if (meta.peek_eq()) {
    auto p = parse_lit_into_expr_path(cx_, sym::DEFAULT, meta);
    if (!p.ok()) return std::move(p).error();
    if (!*p) return platform::ok_status();
    if (has_fields) {
      default_.set(meta.path(), Default::from_path(std::move(**p)));
    } else if (unit_struct) {
      item_error(meta, "#[korvo(default = \"...\")] can only be used on structs that have fields");
    } else {
      item_error(meta, "#[korvo(default = \"...\")] can only be used on structs");
    }
    return platform::ok_status();
  }
  if (has_fields) {
    default_.set(meta.path(), Default::default_());
  } else if (unit_struct) {
    // The field list of a unit struct has no tokens: the call site.
    cx_.error_spanned_by(item_.body.fields,
                         "#[korvo(default)] can only be used on structs that have fields");
  } else {
    item_error(meta, "#[korvo(default)] can only be used on structs");
  }
  return platform::ok_status();
}

// Only top-level `packed` words count; errors in `repr` are the compiler's to report.
void ContainerReader::read_repr() {
  for (const auto& attr : item_.attrs) {
    if (attr.path != sym::REPR) continue;
    const auto* list = attr.list();
    if (!list) continue;
    // Looks at the direct children only: in `repr(C, packed(2))` the word `packed` is one of them
    // and sets the flag, whatever its argument.
    for (const auto& tok : list->group.children) {
      if (tok.is_ident("packed")) is_packed_ = true;
    }
  }
}

// Runs once, after all attributes are read, and leaves the holders it moves from spent. Unset keys
// become the neutral value of their record field.
Container ContainerReader::build() {
  Container c;
  c.name_ = name::MultiName::from_attrs(unraw_name(item_.ident), std::move(ser_name_),
                                        std::move(de_name_), nullptr);
  c.transparent_ = transparent_.get();
  c.deny_unknown_fields_ = deny_unknown_fields_.get();
  c.default_value_ = default_.get().value_or(Default::none());
  // None marks a side as unset, which is what RenameAllRules::or_ relies on to fall back to the
  // other pair.
  c.rename_all_rules_ = RenameAllRules{rename_all_ser_.get().value_or(case_::RenameRule::None),
                                       rename_all_de_.get().value_or(case_::RenameRule::None)};
  c.rename_all_fields_rules_ =
      RenameAllRules{rename_all_fields_ser_.get().value_or(case_::RenameRule::None),
                     rename_all_fields_de_.get().value_or(case_::RenameRule::None)};
  c.ser_bound_ = ser_bound_.get();
  c.de_bound_ = de_bound_.get();
  // Takes the three representation holders together, because the result depends on their
  // combination; with a rejected one the enum is treated as External and reading goes on.
  c.tag_ = decide_tag(cx_, item_, std::move(untagged_), std::move(tag_), std::move(content_));
  c.type_from_ = type_from_.get();
  c.type_try_from_ = type_try_from_.get();
  c.type_into_ = type_into_.get();
  c.remote_ = remote_.get();
  c.identifier_ =
      decide_identifier(cx_, item_, std::move(field_identifier_), std::move(variant_identifier_));
  c.crate_path_ = crate_path_.get();
  c.is_packed_ = is_packed_;
  c.expecting_ = expecting_.get();
  c.non_exhaustive_ = non_exhaustive_;
  return c;
}

// The reader is a temporary, so its holders and its references to `cx` and `item` end with this
// call; the returned record owns its values.
Container Container::from_ast(const ctxt::Ctxt& cx, const ItemSyntax& item) {
  return ContainerReader(cx, item).read();
}

// Returns by value because the fallback path is built afresh on each call; custom_korvo_path()
// tells whether a path was given.
platform::PathSyntax Container::korvo_path() const {
  if (crate_path_) return *crate_path_;
  return platform::PathSyntax::from_ident(platform::make_ident("_korvo"));
}

}  // namespace korvo::internals::attr
