// Reading the attributes of one field, with what its type and its variant's
// `borrow` imply.
#include <string>
#include <utility>

#include "src/internals/attr.hpp"
#include "src/internals/attr_parsers.hpp"

namespace korvo::internals::attr {

using platform::FieldSyntax;
using platform::Status;
namespace sym = symbol;

namespace {

name::Name source_name(size_t index, const FieldSyntax& field) {
  if (field.ident) return unraw_name(*field.ident);
  return name::Name{std::to_string(index), platform::SourceSpan::call_site()};
}

// `_korvo::__private::de::«function»` at the call site.
platform::ExprPathSyntax private_de_path(std::string_view function) {
  platform::ExprPathSyntax p;
  for (std::string_view seg : {std::string_view("_korvo"), std::string_view("__private"),
                               std::string_view("de"), function}) {
    p.path.segments.push(platform::PathSegmentSyntax{platform::make_ident(seg), {}}, "::");
  }
  return p;
}

}  // namespace

class FieldReader {
  friend class Field;

 public:
  FieldReader(const ctxt::Ctxt& cx, size_t index, const FieldSyntax& field,
              const Variant* variant_attrs, const Default& container_default, Derive derive)
      : cx_(cx),
        field_(field),
        variant_attrs_(variant_attrs),
        container_default_(container_default),
        derive_(derive),
        name_(source_name(index, field)) {}

  Field read() {
    // Runs before the field's own attributes, so once the variant's `borrow` is stored, a `borrow`
    // on the field counts as the repeat and is reported as a duplicate.
    variant_borrow();
    for (const auto& attr : field_.attrs) {
      // A syntax error ends only the current attribute list. It is recorded inside this call and
      // the loop goes on with the next attribute.
      read_korvo_attribute(cx_, attr, [&](MetaItemCursor& meta) { return key(meta); });
    }
    // Has to wait until all attributes are read, because `default` may follow `skip`. A default
    // given on the field stays, since set_if_none only fills an empty holder. The flag's get()
    // does not consume it, so build() can read it again.
    if (container_default_.is_none() && skip_deserializing_.get()) {
      default_.set_if_none(Default::default_());
    }
    return build();
  }

 private:
  Status key(MetaItemCursor& meta);
  Status default_key(MetaItemCursor& meta);
  Status borrow_key(MetaItemCursor& meta);
  void variant_borrow();
  // Stores `explicit_set` (or, when absent, every borrowable lifetime) with
  // `key` as the occurrence; each explicit lifetime the type lacks is reported.
  void store_borrow(const platform::PathSyntax& key,
                    const std::optional<LifetimeSet>& explicit_set);
  LifetimeSet borrowed_lifetimes();
  Field build();

  const ctxt::Ctxt& cx_;
  const FieldSyntax& field_;
  const Variant* variant_attrs_;
  const Default& container_default_;
  const Derive derive_;
  name::Name name_;
  Attr<name::Name> ser_name_{cx_, sym::RENAME};
  Attr<name::Name> de_name_{cx_, sym::RENAME};
  // Collects deserialize renames and aliases together; insert() takes repeats without reporting
  // them.
  VecAttr<name::Name> accepted_{cx_, sym::RENAME};
  BoolAttr skip_serializing_{cx_, sym::SKIP_SERIALIZING};
  BoolAttr skip_deserializing_{cx_, sym::SKIP_DESERIALIZING};
  Attr<platform::ExprPathSyntax> skip_serializing_if_{cx_, sym::SKIP_SERIALIZING_IF};
  Attr<Default> default_{cx_, sym::DEFAULT};
  Attr<platform::ExprPathSyntax> serialize_with_{cx_, sym::SERIALIZE_WITH};
  Attr<platform::ExprPathSyntax> deserialize_with_{cx_, sym::DESERIALIZE_WITH};
  Attr<WherePredicates> ser_bound_{cx_, sym::BOUND};
  Attr<WherePredicates> de_bound_{cx_, sym::BOUND};
  Attr<LifetimeSet> borrowed_lifetimes_{cx_, sym::BORROW};
  Attr<platform::ExprPathSyntax> getter_{cx_, sym::GETTER};
  BoolAttr flatten_{cx_, sym::FLATTEN};
};

void FieldReader::variant_borrow() {
  if (!variant_attrs_ || !variant_attrs_->borrow_) return;
  const BorrowAttribute& borrow = *variant_attrs_->borrow_;
  store_borrow(borrow.path, borrow.lifetimes);
}

void FieldReader::store_borrow(const platform::PathSyntax& key,
                               const std::optional<LifetimeSet>& explicit_set) {
  // With no result nothing is stored, so a later `borrow` on the same field is not counted as a
  // repeat.
  auto borrowable = borrowable_lifetimes(cx_, name_, field_);
  if (!borrowable) return;
  if (!explicit_set) {
    borrowed_lifetimes_.set(key, std::move(*borrowable));
    return;
  }
  // For a type that has only `'a`, the set `'a + 'b` gives one error for `'b`, yet the whole set
  // is stored below. An empty set, as left by a literal that failed to parse, is stored as empty
  // and does not widen to every borrowable lifetime.
  for (const auto& lt : *explicit_set) {
    if (!borrowable->count(lt)) {
      cx_.error_spanned_by(field_,
                           "field `" + name_.value + "` does not have lifetime '" + lt.name());
    }
  }
  borrowed_lifetimes_.set(key, *explicit_set);
}

Status FieldReader::key(MetaItemCursor& meta) {
  const platform::PathSyntax& path = meta.path();
  if (path == sym::RENAME) return read_multiple_renames(cx_, meta, ser_name_, de_name_, accepted_);
  if (path == sym::ALIAS) return read_alias(cx_, meta, accepted_);
  if (path == sym::DEFAULT) return default_key(meta);
  if (path == sym::SKIP_SERIALIZING) {
    skip_serializing_.set_true(path);
  } else if (path == sym::SKIP_DESERIALIZING) {
    skip_deserializing_.set_true(path);
  } else if (path == sym::SKIP) {
    // Fills both flags, so `skip, skip_serializing` reports a duplicate `skip_serializing` at the
    // second key.
    skip_serializing_.set_true(path);
    skip_deserializing_.set_true(path);
  } else if (path == sym::SKIP_SERIALIZING_IF) {
    return read_expr_path(cx_, meta, sym::SKIP_SERIALIZING_IF, skip_serializing_if_);
  } else if (path == sym::SERIALIZE_WITH) {
    return read_expr_path(cx_, meta, sym::SERIALIZE_WITH, serialize_with_);
  } else if (path == sym::DESERIALIZE_WITH) {
    return read_expr_path(cx_, meta, sym::DESERIALIZE_WITH, deserialize_with_);
  } else if (path == sym::WITH) {
    // Shares its holders with `serialize_with` and `deserialize_with`, so combining `with` and
    // either of them is reported as a duplicate of that key.
    return read_with(cx_, meta, serialize_with_, deserialize_with_);
  } else if (path == sym::BOUND) {
    return read_bound(cx_, meta, ser_bound_, de_bound_);
  } else if (path == sym::BORROW) {
    return borrow_key(meta);
  } else if (path == sym::GETTER) {
    return read_expr_path(cx_, meta, sym::GETTER, getter_);
  } else if (path == sym::FLATTEN) {
    flatten_.set_true(path);
  } else {
    // Returned, not just recorded, so the remaining items of this attribute list are not read.
    return meta.error("unknown korvo field attribute `" + path_text(path) + "`");
  }
  return platform::ok_status();
}

Status FieldReader::default_key(MetaItemCursor& meta) {
  if (!meta.peek_eq()) {
    default_.set(meta.path(), Default::default_());
    return platform::ok_status();
  }
  auto p = parse_lit_into_expr_path(cx_, sym::DEFAULT, meta);
  if (!p.ok()) return std::move(p).error();
  // An empty result means the problem with the literal is already recorded; the holder stays empty
  // and reading goes on.
  if (*p) default_.set(meta.path(), Default::from_path(std::move(**p)));
  return platform::ok_status();
}

Status FieldReader::borrow_key(MetaItemCursor& meta) {
  // Left without a value for a bare `borrow`, which store_borrow takes as every borrowable
  // lifetime.
  std::optional<LifetimeSet> lifetimes;
  if (meta.peek_eq()) {
    auto parsed = parse_lit_into_lifetimes(cx_, meta);
    if (!parsed.ok()) return std::move(parsed).error();
    lifetimes = std::move(parsed).value();
  }
  store_borrow(meta.path(), lifetimes);
  return platform::ok_status();
}

LifetimeSet FieldReader::borrowed_lifetimes() {
  LifetimeSet set = borrowed_lifetimes_.get().value_or(LifetimeSet());
  if (!set.empty()) {
    // A borrowed Cow needs a function that keeps the borrow; a user's own
    // deserialize function wins.
    if (is_cow(field_.ty, is_str)) {
      deserialize_with_.set_if_none(private_de_path("borrow_cow_str"));
    } else if (is_cow(field_.ty, is_slice_u8)) {
      deserialize_with_.set_if_none(private_de_path("borrow_cow_bytes"));
    }
  } else if (derive_ == Derive::Deserialize && is_implicitly_borrowed(field_.ty)) {
    collect_lifetimes(field_.ty, set);
  }
  return set;
}

Field FieldReader::build() {
  LifetimeSet borrowed = borrowed_lifetimes();
  return Field(*this, std::move(borrowed));
}

// Each member is built once, straight from its holder.
Field::Field(FieldReader& r, LifetimeSet borrowed)
    : name_(name::MultiName::from_attrs(std::move(r.name_), std::move(r.ser_name_),
                                        std::move(r.de_name_), &r.accepted_)),
      skip_serializing_(r.skip_serializing_.get()),
      skip_deserializing_(r.skip_deserializing_.get()),
      skip_serializing_if_(r.skip_serializing_if_.get()),
      default_value_(r.default_.get().value_or(Default::none())),
      serialize_with_(r.serialize_with_.get()),
      deserialize_with_(r.deserialize_with_.get()),
      ser_bound_(r.ser_bound_.get()),
      de_bound_(r.de_bound_.get()),
      borrowed_lifetimes_(std::move(borrowed)),
      getter_(r.getter_.get()),
      flatten_(r.flatten_.get()) {}

Field Field::from_ast(const ctxt::Ctxt& cx, size_t index, const FieldSyntax& field,
                      const Variant* variant_attrs, const Default& container_default,
                      Derive derive) {
  return FieldReader(cx, index, field, variant_attrs, container_default, derive).read();
}

void apply_rename_rules(name::MultiName& name, RenameAllRules rules, bool field, bool accept) {
  auto keeps = [field](const case_::RenameRule& rule) {
    return field ? rule.keeps_fields() : rule.keeps_variants();
  };
  auto apply = [field](const case_::RenameRule& rule, std::string_view text) {
    return field ? rule.apply_to_field(text) : rule.apply_to_variant(text);
  };
  bool ser = !name.serialize_renamed() && !keeps(rules.serialize);
  bool de = !name.deserialize_renamed() && !keeps(rules.deserialize);
  if (ser) {
    std::string text = apply(rules.serialize, name.serialize_name().value);
    // Usually both sides hold the source name under one rule: convert once.
    if (de && rules.deserialize == rules.serialize &&
        name.deserialize_name().value == name.serialize_name().value) {
      name.set_deserialize_text(text);
      de = false;
    }
    name.set_serialize_text(std::move(text));
  }
  if (de) name.set_deserialize_text(apply(rules.deserialize, name.deserialize_name().value));
  if (accept) name.accept_deserialize_name();
}

void Field::rename_by_rules(RenameAllRules rules, bool accept) {
  apply_rename_rules(name_, rules, true, accept);
}

}  // namespace korvo::internals::attr
