// Holders through which every `korvo` key's value passes while one item,
// variant or field is read: the first value of a key wins, and each repeat is
// recorded as a duplicate at the repeated key.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer.hpp"
#include "platform/syntax.hpp"
#include "platform/token.hpp"
#include "src/internals/ctxt.hpp"
#include "src/internals/name.hpp"
#include "src/internals/symbol.hpp"

namespace korvo::internals::attr {

// "duplicate korvo attribute `{}`" for the key word `name`.
std::string duplicate_message(symbol::Symbol name);

using ctxt::PrintedSpan;

// One optional value of one key, with the span of the key path that stored it
// (so later conflict messages can point there).
template <class T>
class Attr {
 public:
  Attr(const ctxt::Ctxt& cx, symbol::Symbol name) : cx_(&cx), name_(name) {}
  static Attr none(const ctxt::Ctxt& cx, symbol::Symbol name) { return Attr(cx, name); }

  // `obj` is the key path as written; a repeat records the duplicate there.
  template <class Obj>
  void set(const Obj& obj, T value) {
    PrintedSpan where = ctxt::printed_span(obj);
    if (value_) {
      cx_->error_spanned_by(where, duplicate_message(name_));
      return;
    }
    where_ = where;
    value_ = std::move(value);
  }
  template <class Obj>
  void set_opt(const Obj& obj, std::optional<T> value) {
    if (value) set(obj, std::move(*value));
  }
  // Silent: fills an empty holder, keeps the call-site span.
  void set_if_none(T value) {
    if (!value_) value_ = std::move(value);
  }

  bool has_value() const { return value_.has_value(); }

  // Consume the holder.
  std::optional<T> get() { return std::move(value_); }
  std::optional<std::pair<PrintedSpan, T>> get_with_span() {
    if (!value_) return std::nullopt;
    return std::make_pair(where_, std::move(*value_));
  }

 private:
  const ctxt::Ctxt* cx_;
  symbol::Symbol name_;
  PrintedSpan where_;
  std::optional<T> value_;
};

// A flag: set exactly when the wrapped holder has a value.
class BoolAttr {
 public:
  BoolAttr(const ctxt::Ctxt& cx, symbol::Symbol name) : attr_(cx, name) {}
  static BoolAttr none(const ctxt::Ctxt& cx, symbol::Symbol name) { return BoolAttr(cx, name); }

  template <class Obj>
  void set_true(const Obj& obj) {
    attr_.set(obj, Flag{});
  }
  bool get() const { return attr_.has_value(); }
  // Where the flag was first given, consuming the holder.
  std::optional<PrintedSpan> get_with_span() {
    auto v = attr_.get_with_span();
    if (!v) return std::nullopt;
    return v->first;
  }

 private:
  struct Flag {};
  Attr<Flag> attr_;
};

// Every value given for one key, in order.
template <class T>
class VecAttr {
 public:
  VecAttr(const ctxt::Ctxt& cx, symbol::Symbol name) : cx_(&cx), name_(name) {}
  static VecAttr none(const ctxt::Ctxt& cx, symbol::Symbol name) { return VecAttr(cx, name); }

  template <class Obj>
  void insert(const Obj& obj, T value) {
    if (values_.size() == 1) dup_ = ctxt::printed_span(obj);
    values_.push_back(std::move(value));
  }
  // More than one value: one duplicate message at the second occurrence, and
  // no value at all.
  std::optional<T> at_most_one() {
    if (values_.size() > 1) {
      cx_->error_spanned_by(dup_, duplicate_message(name_));
      return std::nullopt;
    }
    if (values_.empty()) return std::nullopt;
    return std::move(values_.front());
  }
  std::vector<T> get() { return std::move(values_); }

 private:
  const ctxt::Ctxt* cx_;
  symbol::Symbol name_;
  PrintedSpan dup_;
  std::vector<T> values_;
};

// The identifier without a leading `r#`, with the identifier's span.
platform::TokenNode unraw(const platform::TokenNode& ident);
// The same as a name, without copying the token.
name::Name unraw_name(const platform::TokenNode& ident);

}  // namespace korvo::internals::attr
