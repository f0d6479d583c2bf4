// What the `korvo` attributes of an item, its variants and its fields say,
// read and validated into plain records. Every problem is recorded in the
// error context; reading always produces a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/syntax.hpp"
#include "src/internals/attr_holders.hpp"
#include "src/internals/case.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/mod.hpp"
#include "src/internals/name.hpp"

namespace korvo::internals::attr {

using LifetimeSet = std::set<platform::LifetimeSyntax>;
using WherePredicates = std::vector<platform::WherePredicateSyntax>;

// A pair of rename rules, one per side; a side no attribute set is None.
struct RenameAllRules {
  case_::RenameRule serialize = case_::RenameRule::None;
  case_::RenameRule deserialize = case_::RenameRule::None;

  // Per side: this pair's rule unless it is None, else `other`'s.
  RenameAllRules or_(RenameAllRules other) const;
};

// Gives the sides of `name` that no rename attribute set their rename_all
// form: the field conversion when `field`, else the variant one.
void apply_rename_rules(name::MultiName& name, RenameAllRules rules, bool field, bool accept);

// The default of a container or a field.
class Default {
 public:
  enum class Kind : uint8_t { None, Default, Path };

  static Default none() { return Default(Kind::None, std::nullopt); }
  static Default default_() { return Default(Kind::Default, std::nullopt); }
  static Default from_path(platform::ExprPathSyntax p) { return Default(Kind::Path, std::move(p)); }

  Kind kind() const { return kind_; }
  bool is_none() const { return kind_ == Kind::None; }
  bool is_default() const { return kind_ == Kind::Default; }
  // The function of `default = "path"`; null for the other kinds.
  const platform::ExprPathSyntax* path() const { return path_ ? &*path_ : nullptr; }

 private:
  Default(Kind kind, std::optional<platform::ExprPathSyntax> path)
      : kind_(kind), path_(std::move(path)) {}
  Kind kind_;
  std::optional<platform::ExprPathSyntax> path_;
};

// How an enum is represented.
class TagType {
 public:
  enum class Kind : uint8_t { External, Internal, Adjacent, Untagged };

  static TagType external() { return TagType(Kind::External, {}, {}); }
  static TagType internal(std::string tag) { return TagType(Kind::Internal, std::move(tag), {}); }
  static TagType adjacent(std::string tag, std::string content) {
    return TagType(Kind::Adjacent, std::move(tag), std::move(content));
  }
  static TagType untagged() { return TagType(Kind::Untagged, {}, {}); }

  Kind kind() const { return kind_; }
  bool is_external() const { return kind_ == Kind::External; }
  bool is_internal() const { return kind_ == Kind::Internal; }
  bool is_adjacent() const { return kind_ == Kind::Adjacent; }
  bool is_untagged() const { return kind_ == Kind::Untagged; }
  // The tag text (Internal, Adjacent) and the content text (Adjacent); empty otherwise.
  const std::string& tag() const { return tag_; }
  const std::string& content() const { return content_; }

 private:
  TagType(Kind kind, std::string tag, std::string content)
      : kind_(kind), tag_(std::move(tag)), content_(std::move(content)) {}
  Kind kind_;
  std::string tag_;
  std::string content_;
};

// Whether the enum is deserialized from a field or variant name.
enum class Identifier : uint8_t { No, Field, Variant };

// The `borrow` key of a newtype variant.
struct BorrowAttribute {
  platform::PathSyntax path;             // the key as written
  std::optional<LifetimeSet> lifetimes;  // absent for the bare form
};

class FieldReader;
class VariantReader;

// ---- Container --------------------------------------------------------------------

class Container {
 public:
  static Container from_ast(const ctxt::Ctxt& cx, const platform::ItemSyntax& item);

  const name::MultiName& name() const { return name_; }
  RenameAllRules rename_all_rules() const { return rename_all_rules_; }
  RenameAllRules rename_all_fields_rules() const { return rename_all_fields_rules_; }
  bool transparent() const { return transparent_; }
  bool deny_unknown_fields() const { return deny_unknown_fields_; }
  const Default& default_() const { return default_value_; }
  // Null when the side has no `bound`.
  const WherePredicates* ser_bound() const { return opt_ptr(ser_bound_); }
  const WherePredicates* de_bound() const { return opt_ptr(de_bound_); }
  const TagType& tag() const { return tag_; }
  const platform::TypeSyntax* type_from() const { return opt_ptr(type_from_); }
  const platform::TypeSyntax* type_try_from() const { return opt_ptr(type_try_from_); }
  const platform::TypeSyntax* type_into() const { return opt_ptr(type_into_); }
  const platform::PathSyntax* remote() const { return opt_ptr(remote_); }
  bool is_packed() const { return is_packed_; }
  Identifier identifier() const { return identifier_; }
  // The `crate` path; null when not given.
  const platform::PathSyntax* custom_korvo_path() const { return opt_ptr(crate_path_); }
  // The `crate` path, or `_korvo` at the call site.
  platform::PathSyntax korvo_path() const;
  const std::string* expecting() const { return opt_ptr(expecting_); }
  bool non_exhaustive() const { return non_exhaustive_; }

 private:
  template <class T>
  static const T* opt_ptr(const std::optional<T>& v) {
    return v ? &*v : nullptr;
  }
  friend class ContainerReader;
  Container() = default;

  name::MultiName name_;
  RenameAllRules rename_all_rules_;
  RenameAllRules rename_all_fields_rules_;
  bool transparent_ = false;
  bool deny_unknown_fields_ = false;
  Default default_value_ = Default::none();
  std::optional<WherePredicates> ser_bound_;
  std::optional<WherePredicates> de_bound_;
  TagType tag_ = TagType::external();
  std::optional<platform::TypeSyntax> type_from_;
  std::optional<platform::TypeSyntax> type_try_from_;
  std::optional<platform::TypeSyntax> type_into_;
  std::optional<platform::PathSyntax> remote_;
  bool is_packed_ = false;
  Identifier identifier_ = Identifier::No;
  std::optional<platform::PathSyntax> crate_path_;
  std::optional<std::string> expecting_;
  bool non_exhaustive_ = false;
};

// Combine the representation keys once every container list is read;
// rejected combinations are recorded and give External.
TagType decide_tag(const ctxt::Ctxt& cx, const platform::ItemSyntax& item, BoolAttr untagged,
                   Attr<std::string> internal_tag, Attr<std::string> content);
// Likewise for the identifier keys; rejected combinations give No.
Identifier decide_identifier(const ctxt::Ctxt& cx, const platform::ItemSyntax& item,
                             BoolAttr field_identifier, BoolAttr variant_identifier);

// ---- Variant ----------------------------------------------------------------------

class Variant {
 public:
  static Variant from_ast(const ctxt::Ctxt& cx, const platform::VariantSyntax& variant);

  // Renames the names no attribute set, then accepts the final deserialize name
  // unless `accept` is false (serializing never asks for the accepted names).
  void rename_by_rules(RenameAllRules rules, bool accept = true);

  const name::MultiName& name() const { return name_; }
  const std::set<name::Name>& aliases() const { return name_.deserialize_aliases(); }
  RenameAllRules rename_all_rules() const { return rename_all_rules_; }
  const WherePredicates* ser_bound() const { return ser_bound_ ? &*ser_bound_ : nullptr; }
  const WherePredicates* de_bound() const { return de_bound_ ? &*de_bound_ : nullptr; }
  bool skip_deserializing() const { return skip_deserializing_; }
  bool skip_serializing() const { return skip_serializing_; }
  bool other() const { return other_; }
  const platform::ExprPathSyntax* serialize_with() const {
    return serialize_with_ ? &*serialize_with_ : nullptr;
  }
  const platform::ExprPathSyntax* deserialize_with() const {
    return deserialize_with_ ? &*deserialize_with_ : nullptr;
  }
  bool untagged() const { return untagged_; }

 private:
  friend class VariantReader;
  friend class FieldReader;  // reads `borrow`
  // Takes every value out of the reader's holders.
  explicit Variant(VariantReader& reader);

  name::MultiName name_;
  RenameAllRules rename_all_rules_;
  std::optional<WherePredicates> ser_bound_;
  std::optional<WherePredicates> de_bound_;
  bool skip_deserializing_ = false;
  bool skip_serializing_ = false;
  bool other_ = false;
  std::optional<platform::ExprPathSyntax> serialize_with_;
  std::optional<platform::ExprPathSyntax> deserialize_with_;
  std::optional<BorrowAttribute> borrow_;
  bool untagged_ = false;
};

// ---- Field ------------------------------------------------------------------------

class Field {
 public:
  // `index` is the field's position among all fields of its list;
  // `variant_attrs` is null for the fields of a struct. Serializing never
  // reads the lifetimes a field borrows implicitly, so it leaves them out.
  static Field from_ast(const ctxt::Ctxt& cx, size_t index, const platform::FieldSyntax& field,
                        const Variant* variant_attrs, const Default& container_default,
                        Derive derive = Derive::Deserialize);

  // As for a variant.
  void rename_by_rules(RenameAllRules rules, bool accept = true);
  void mark_transparent() { transparent_ = true; }

  const name::MultiName& name() const { return name_; }
  const std::set<name::Name>& aliases() const { return name_.deserialize_aliases(); }
  bool skip_serializing() const { return skip_serializing_; }
  bool skip_deserializing() const { return skip_deserializing_; }
  const platform::ExprPathSyntax* skip_serializing_if() const { return ptr(skip_serializing_if_); }
  const Default& default_() const { return default_value_; }
  const platform::ExprPathSyntax* serialize_with() const { return ptr(serialize_with_); }
  const platform::ExprPathSyntax* deserialize_with() const { return ptr(deserialize_with_); }
  const WherePredicates* ser_bound() const { return ser_bound_ ? &*ser_bound_ : nullptr; }
  const WherePredicates* de_bound() const { return de_bound_ ? &*de_bound_ : nullptr; }
  const LifetimeSet& borrowed_lifetimes() const { return borrowed_lifetimes_; }
  const platform::ExprPathSyntax* getter() const { return ptr(getter_); }
  bool flatten() const { return flatten_; }
  bool transparent() const { return transparent_; }

 private:
  static const platform::ExprPathSyntax* ptr(const std::optional<platform::ExprPathSyntax>& v) {
    return v ? &*v : nullptr;
  }
  friend class FieldReader;
  // Takes every value out of the reader's holders; `borrowed` comes first, as
  // working it out may fill the deserialize function.
  Field(FieldReader& reader, LifetimeSet borrowed);

  name::MultiName name_;
  bool skip_serializing_ = false;
  bool skip_deserializing_ = false;
  std::optional<platform::ExprPathSyntax> skip_serializing_if_;
  Default default_value_ = Default::none();
  std::optional<platform::ExprPathSyntax> serialize_with_;
  std::optional<platform::ExprPathSyntax> deserialize_with_;
  std::optional<WherePredicates> ser_bound_;
  std::optional<WherePredicates> de_bound_;
  LifetimeSet borrowed_lifetimes_;
  std::optional<platform::ExprPathSyntax> getter_;
  bool flatten_ = false;
  bool transparent_ = false;
};

// ---- Type tests and borrowed lifetimes ------------------------------------------------
// Purely syntactic: the type as written, invisible groups looked through.

using TypeTest = bool (*)(const platform::TypeSyntax&);

bool is_implicitly_borrowed(const platform::TypeSyntax& ty);
bool is_implicitly_borrowed_reference(const platform::TypeSyntax& ty);
// `…Cow<'l, T>` with `elem(T)`.
bool is_cow(const platform::TypeSyntax& ty, TypeTest elem);
// `…Option<T>` with `elem(T)`.
bool is_option(const platform::TypeSyntax& ty, TypeTest elem);
// A shared reference whose referent passes `elem`.
bool is_reference(const platform::TypeSyntax& ty, TypeTest elem);
bool is_str(const platform::TypeSyntax& ty);
bool is_slice_u8(const platform::TypeSyntax& ty);
bool is_primitive_type(const platform::TypeSyntax& ty, std::string_view name);
// No leading `::`, one segment named `name`, no (or empty angle) arguments.
bool is_primitive_path(const platform::PathSyntax& path, std::string_view name);

void collect_lifetimes(const platform::TypeSyntax& ty, LifetimeSet& set);
void collect_lifetimes_from_tokens(const platform::TokenList& tokens, LifetimeSet& set);
// The lifetimes written in the field's type; with none, records
// "field `{}` has no lifetimes to borrow" at the field and gives nothing.
std::optional<LifetimeSet> borrowable_lifetimes(const ctxt::Ctxt& cx, const name::Name& name,
                                                const platform::FieldSyntax& field);

}  // namespace korvo::internals::attr
