// Reading the attributes of one enum variant.
#include <string>
#include <utility>

#include "src/internals/attr.hpp"
#include "src/internals/attr_parsers.hpp"

namespace korvo::internals::attr {

using platform::Status;
using platform::VariantSyntax;
namespace sym = symbol;

// Gathers the keys of all the variant's korvo attributes into one collector per setting, then
// build() turns them into a Variant. Call read() once per object, because build() moves the names
// out of their collectors.
class VariantReader {
 public:
  VariantReader(const ctxt::Ctxt& cx, const VariantSyntax& variant) : cx_(cx), variant_(variant) {}

  Variant read() {
    for (const auto& attr : variant_.attrs) {
      read_korvo_attribute(cx_, attr, [&](MetaItemCursor& meta) { return key(meta); });
    }
    return build();
  }

 private:
  Status key(MetaItemCursor& meta);
  Status rename_all_key(MetaItemCursor& meta);
  Status borrow_key(MetaItemCursor& meta);
  Variant build();

  // Must stay declared before the collectors: members are initialised in declaration order, and
  // the collectors' initialisers read cx_.
  const ctxt::Ctxt& cx_;
  const VariantSyntax& variant_;
  Attr<name::Name> ser_name_{cx_, sym::RENAME};
  Attr<name::Name> de_name_{cx_, sym::RENAME};
  VecAttr<name::Name> de_aliases_{cx_, sym::RENAME};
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

// Handles one key. A failed parse is returned as an error status, whereas a successful parse that
// yields no value leaves the collector unset and still returns ok.
Status VariantReader::key(MetaItemCursor& meta) {
  const platform::PathSyntax& path = meta.path();
  if (path == sym::RENAME) {
    auto lits = get_multiple_renames(cx_, meta);
    if (!lits.ok()) return std::move(lits).error();
    if (lits->first) ser_name_.set(path, name::Name::from(*lits->first));
    // Every deserialize name is offered as the main name through set_if_none and is also stored as
    // an alias, so `rename(deserialize = "a", deserialize = "b")` puts both `a` and `b` among the
    // aliases.
    for (const auto& lit : lits->second) {
      de_name_.set_if_none(name::Name::from(lit));
      de_aliases_.insert(path, name::Name::from(lit));
    }
  } else if (path == sym::ALIAS) {
    auto lit = get_lit_str(cx_, sym::ALIAS, meta);
    if (!lit.ok()) return std::move(lit).error();
    if (*lit) de_aliases_.insert(path, name::Name::from(**lit));
  } else if (path == sym::RENAME_ALL) {
    return rename_all_key(meta);
  } else if (path == sym::SKIP) {
    // Shorthand for both directions; each flag is recorded under the `skip` path.
    skip_serializing_.set_true(path);
    skip_deserializing_.set_true(path);
  } else if (path == sym::SKIP_DESERIALIZING) {
    skip_deserializing_.set_true(path);
  } else if (path == sym::SKIP_SERIALIZING) {
    skip_serializing_.set_true(path);
  } else if (path == sym::OTHER) {
    other_.set_true(path);
  } else if (path == sym::BOUND) {
    auto preds = get_where_predicates(cx_, meta);
    if (!preds.ok()) return std::move(preds).error();
    ser_bound_.set_opt(path, std::move(preds->first));
    de_bound_.set_opt(path, std::move(preds->second));
  } else if (path == sym::WITH) {
    auto p = parse_lit_into_expr_path(cx_, sym::WITH, meta);
    if (!p.ok()) return std::move(p).error();
    if (*p) {
      // One path supplies both functions, and the results go into the same collectors that
      // serialize_with and deserialize_with use.
      serialize_with_.set(path, with_last_segment(**p, "serialize"));
      deserialize_with_.set(path, with_last_segment(**p, "deserialize"));
    }
  } else if (path == sym::SERIALIZE_WITH) {
    auto p = parse_lit_into_expr_path(cx_, sym::SERIALIZE_WITH, meta);
    if (!p.ok()) return std::move(p).error();
    serialize_with_.set_opt(path, std::move(*p));
  } else if (path == sym::DESERIALIZE_WITH) {
    auto p = parse_lit_into_expr_path(cx_, sym::DESERIALIZE_WITH, meta);
    if (!p.ok()) return std::move(p).error();
    deserialize_with_.set_opt(path, std::move(*p));
  } else if (path == sym::BORROW) {
    return borrow_key(meta);
  } else if (path == sym::UNTAGGED) {
    untagged_.set_true(path);
  } else {
    return meta.error("unknown korvo variant attribute `" + path_text(path) + "`");
  }
  return platform::ok_status();
}

Status VariantReader::rename_all_key(MetaItemCursor& meta) {
  // Taken before the cursor is handed to get_renames, since the form of the value decides below
  // who reports a bad rule.
  const bool string_form = meta.peek_eq();
  auto lits = get_renames(cx_, sym::RENAME_ALL, meta);
  if (!lits.ok()) return std::move(lits).error();
  if (lits->first) {
    if (auto rule = parse_rename_rule(cx_, *lits->first)) rename_all_ser_.set(meta.path(), *rule);
  }
  if (lits->second) {
    // The string form reads one literal for both sides: report it once.
    auto rule = case_::RenameRule::from_str(lits->second->value);
    if (const auto* known = std::get_if<case_::RenameRule>(&rule)) {
      rename_all_de_.set(meta.path(), *known);
    } else if (!string_form) {
      // Called only for the error it reports. In the list form each side has its own literal, so a
      // bad deserialize rule has not been reported by the serialize branch.
      parse_rename_rule(cx_, *lits->second);
    }
  }
  return platform::ok_status();
}

Status VariantReader::borrow_key(MetaItemCursor& meta) {
  std::optional<LifetimeSet> lifetimes;
  // A bare `borrow` skips this and leaves lifetimes empty, which keeps it distinct from an
  // explicit list.
  if (meta.peek_eq()) {
    auto parsed = parse_lit_into_lifetimes(cx_, meta);
    if (!parsed.ok()) return std::move(parsed).error();
    lifetimes = std::move(parsed).value();
  }
  const auto& fields = variant_.fields;
  // `V(T)` qualifies; `V`, `V(T, U)` and `V { a: T }` do not. The misuse goes to the context and
  // the status stays ok, so it does not stop the reading of further keys.
  if (fields.kind == platform::FieldsSyntax::Kind::Unnamed && fields.fields.size() == 1) {
    borrow_.set(meta.path(), BorrowAttribute{meta.path(), std::move(lifetimes)});
  } else {
    cx_.error_spanned_by(variant_, "#[korvo(borrow)] may only be used on newtype variants");
  }
  return platform::ok_status();
}

Variant VariantReader::build() {
  Variant v;
  // unraw lets a variant written `r#type` start from the name `type`. The aliases are passed by
  // pointer, while both rename collectors are moved from and must not be read afterwards.
  v.name_ = name::MultiName::from_attrs(name::Name::from(unraw(variant_.ident)),
                                        std::move(ser_name_), std::move(de_name_), &de_aliases_);
  // A side without a rule gets RenameRule::None rather than an empty optional.
  v.rename_all_rules_ = RenameAllRules{rename_all_ser_.get().value_or(case_::RenameRule::None),
                                       rename_all_de_.get().value_or(case_::RenameRule::None)};
  v.ser_bound_ = ser_bound_.get();
  v.de_bound_ = de_bound_.get();
  v.skip_deserializing_ = skip_deserializing_.get();
  v.skip_serializing_ = skip_serializing_.get();
  v.other_ = other_.get();
  v.serialize_with_ = serialize_with_.get();
  v.deserialize_with_ = deserialize_with_.get();
  v.borrow_ = borrow_.get();
  v.untagged_ = untagged_.get();
  return v;
}

Variant Variant::from_ast(const ctxt::Ctxt& cx, const VariantSyntax& variant) {
  return VariantReader(cx, variant).read();
}

// Applies rules to each direction separately and leaves explicit renames alone. A variant with
// only `rename(serialize = "x")` keeps `x` for serializing, while its deserialize name still goes
// through the rule.
void Variant::rename_by_rules(RenameAllRules rules) {
  if (!name_.serialize_renamed()) {
    name_.set_serialize_text(rules.serialize.apply_to_variant(name_.serialize_name().value));
  }
  if (!name_.deserialize_renamed()) {
    name_.set_deserialize_text(rules.deserialize.apply_to_variant(name_.deserialize_name().value));
  }
  // Has to come last, so that the name accepted is the one left after the rule has been applied.
  name_.accept_deserialize_name();
}

}  // namespace korvo::internals::attr
