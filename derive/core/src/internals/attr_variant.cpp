// Reading the attributes of one enum variant.
#include <string>
#include <utility>

#include "src/internals/attr.hpp"
#include "src/internals/attr_parsers.hpp"

namespace korvo::internals::attr {

using platform::Status;
using platform::VariantSyntax;
namespace sym = symbol;

// Collects the keys of one variant in holders, then hands itself to the Variant constructor. That
// constructor reads the private holders directly, which is why Variant is a friend.
class VariantReader {
  friend class Variant;

 public:
  VariantReader(const ctxt::Ctxt& cx, const VariantSyntax& variant) : cx_(cx), variant_(variant) {}

  Variant read() {
    // The holders live across the whole loop, so keys spread over several attribute lists end up
    // together. An error returned by `key` ends only the list it occurred in, and the next
    // attribute is still read.
    for (const auto& attr : variant_.attrs) {
      read_korvo_attribute(cx_, attr, [&](MetaItemCursor& meta) { return key(meta); });
    }
    return build();
  }

 private:
  Status key(MetaItemCursor& meta);
  Status borrow_key(MetaItemCursor& meta);
  Variant build();

  // Must stay ahead of the holders: members are initialized in declaration order, and each
  // holder's initializer uses `cx_`. Both references are borrowed, so the reader may not outlive
  // the context or the syntax tree.
  const ctxt::Ctxt& cx_;
  const VariantSyntax& variant_;
  // The two sides have separate holders but report under the same key word, since the user writes
  // `rename` for either.
  Attr<name::Name> ser_name_{cx_, sym::RENAME};
  Attr<name::Name> de_name_{cx_, sym::RENAME};
  VecAttr<name::Name> accepted_{cx_, sym::RENAME};
  BoolAttr skip_deserializing_{cx_, sym::SKIP_DESERIALIZING};
  BoolAttr skip_serializing_{cx_, sym::SKIP_SERIALIZING};
  Attr<case_::RenameRule> rename_all_ser_{cx_, sym::RENAME_ALL};
  Attr<case_::RenameRule> rename_all_de_{cx_, sym::RENAME_ALL};
  Attr<WherePredicates> ser_bound_{cx_, sym::BOUND};
  Attr<WherePredicates> de_bound_{cx_, sym::BOUND};
  BoolAttr other_{cx_, sym::OTHER};
  Attr<platform::ExprPathSyntax> serialize_with_{cx_, sym::SERIALIZE_WITH};
  Attr<platform::ExprPathSyntax> deserialize_with_{cx_, sym::DESERIALIZE_WITH};
  Attr<BorrowAttribute> borrow_{cx_, sym::BORROW};
  BoolAttr untagged_{cx_, sym::UNTAGGED};
};

Status VariantReader::key(MetaItemCursor& meta) {
  const platform::PathSyntax& path = meta.path();
  if (path == sym::RENAME) return read_multiple_renames(cx_, meta, ser_name_, de_name_, accepted_);
  if (path == sym::ALIAS) return read_alias(cx_, meta, accepted_);
  if (path == sym::RENAME_ALL) {
    // Has to be asked before get_renames consumes the value. It tells set_rename_rules that one
    // literal stands for both sides.
    const bool string_form = meta.peek_eq();
    auto lits = get_renames(cx_, sym::RENAME_ALL, meta);
    if (!lits.ok()) return std::move(lits).error();
    set_rename_rules(cx_, path, *lits, string_form, rename_all_ser_, rename_all_de_);
  } else if (path == sym::SKIP) {
    // `skip` is shorthand for the two one-sided keys, so it fills the same holders they do.
    skip_serializing_.set_true(path);
    skip_deserializing_.set_true(path);
  } else if (path == sym::SKIP_DESERIALIZING) {
    skip_deserializing_.set_true(path);
  } else if (path == sym::SKIP_SERIALIZING) {
    skip_serializing_.set_true(path);
  } else if (path == sym::OTHER) {
    other_.set_true(path);
  } else if (path == sym::BOUND) {
    return read_bound(cx_, meta, ser_bound_, de_bound_);
  } else if (path == sym::WITH) {
    // Fills the same two holders as `serialize_with` and `deserialize_with`, so later code cannot
    // tell which spelling was used.
    return read_with(cx_, meta, serialize_with_, deserialize_with_);
  } else if (path == sym::SERIALIZE_WITH) {
    return read_expr_path(cx_, meta, sym::SERIALIZE_WITH, serialize_with_);
  } else if (path == sym::DESERIALIZE_WITH) {
    return read_expr_path(cx_, meta, sym::DESERIALIZE_WITH, deserialize_with_);
  } else if (path == sym::BORROW) {
    return borrow_key(meta);
  } else if (path == sym::UNTAGGED) {
    untagged_.set_true(path);
  } else {
    // An unknown key is returned and not merely recorded, so the remaining items of this list are
    // not read.
    return meta.error("unknown korvo variant attribute `" + path_text(path) + "`");
  }
  return platform::ok_status();
}

Status VariantReader::borrow_key(MetaItemCursor& meta) {
  // Stays nullopt for a plain `borrow`. With `borrow = "..."` it holds a set, which is empty if
  // the literal could not be parsed, so nullopt and an empty set mean different things.
  std::optional<LifetimeSet> lifetimes;
  if (meta.peek_eq()) {
    auto parsed = parse_lit_into_lifetimes(cx_, meta);
    if (!parsed.ok()) return std::move(parsed).error();
    lifetimes = std::move(parsed).value();
  }
  // The shape is checked after the value has been read, so a `borrow = "'a"` on the wrong kind of
  // variant still leaves the cursor past its value and the following items can be read.
  const auto& fields = variant_.fields;
  if (fields.kind == platform::FieldsSyntax::Kind::Unnamed && fields.fields.size() == 1) {
    borrow_.set(meta.path(), BorrowAttribute{meta.path(), std::move(lifetimes)});
  } else {
    cx_.error_spanned_by(variant_, "#[korvo(borrow)] may only be used on newtype variants");
  }
  return platform::ok_status();
}

Variant VariantReader::build() {
  // The constructor moves the name holders out of this reader, so build may run only once and must
  // come after all attributes are read.
  return Variant(*this);
}

// Each member is built once, straight from its holder.
Variant::Variant(VariantReader& r)
    : name_(name::MultiName::from_attrs(unraw_name(r.variant_.ident), std::move(r.ser_name_),
                                        std::move(r.de_name_), &r.accepted_)),
      rename_all_rules_{r.rename_all_ser_.get().value_or(case_::RenameRule::None),
                        r.rename_all_de_.get().value_or(case_::RenameRule::None)},
      ser_bound_(r.ser_bound_.get()),
      de_bound_(r.de_bound_.get()),
      skip_deserializing_(r.skip_deserializing_.get()),
      skip_serializing_(r.skip_serializing_.get()),
      other_(r.other_.get()),
      serialize_with_(r.serialize_with_.get()),
      deserialize_with_(r.deserialize_with_.get()),
      borrow_(r.borrow_.get()),
      untagged_(r.untagged_.get()) {}

Variant Variant::from_ast(const ctxt::Ctxt& cx, const VariantSyntax& variant) {
  // The reader is a temporary, and the returned Variant is built from its holders before it goes
  // away.
  return VariantReader(cx, variant).read();
}

void Variant::rename_by_rules(RenameAllRules rules, bool accept) {
  apply_rename_rules(name_, rules, false, accept);
}

}  // namespace korvo::internals::attr
