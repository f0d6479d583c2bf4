/*
 * Compares the generated statements that mention a container's fields and variants with their
 * expected tokens. Each case parses an item into a Model and passes its container to pretend_used,
 * or to the field or variant half of it. The statements match on `None`, so their `Some` arms
 * compile without running.
 */
#include "src/pretend.hpp"

#include <gtest/gtest.h>

#include "support/expansion.hpp"
#include "support/model.hpp"

namespace korvo::pretend {
namespace {

using korvo::testing::Model;
using korvo::testing::same_tokens;

// Tuple fields are matched by index, as in `0: __v0`, and a skipped field is still listed. `struct
// Def {}` gets a match, while `struct Def;` gets nothing.
TEST(PretendTest, StructMarkers) {
  struct Case {
    const char* item;
    // This flag alone picks the form, since no item here carries a `repr`. The packed form uses
    // `addr_of!` because Rust rejects references to unaligned fields.
    bool packed;
    const char* expected;
  };
  const Case cases[] = {
      {"struct Def { a: u8, b: String }", false,
       "match _korvo::__private::None::<&Def> { _korvo::__private::Some(Def { a: __v0, b: __v1 "
       "}) => {} _ => {} }"},
      {"struct Def { a: u8, b: String }", true,
       "match _korvo::__private::None::<&Def> { _korvo::__private::Some(__v @ Def { a: _, b: _ "
       "}) => { let _ = _korvo::__private::ptr::addr_of!(__v.a); let _ = "
       "_korvo::__private::ptr::addr_of!(__v.b); } _ => {} }"},
      {"struct Def(u8, #[korvo(skip)] u8);", false,
       "match _korvo::__private::None::<&Def> { _korvo::__private::Some(Def { 0: __v0, 1: __v1 "
       "}) => {} _ => {} }"},
      {"struct Def {}", false,
       "match _korvo::__private::None::<&Def> { _korvo::__private::Some(Def {}) => {} _ => {} }"},
      {"struct Def<'a, T> { a: &'a T }", false,
       "match _korvo::__private::None::<&Def<'a, T> > { _korvo::__private::Some(Def { a: __v0 }) "
       "=> {} _ => {} }"},
      {"struct Def;", false, ""},
  };
  for (const Case& c : cases) {
    Model model(c.item);
    EXPECT_TRUE(same_tokens(pretend_used(model.cont(), c.packed), c.expected)) << c.item;
  }
}

// The field match comes first and leaves out A, which has no fields. Then each variant is
// constructed in declaration order.
TEST(PretendTest, EnumFieldAndVariantMarkers) {
  Model model("enum Def { A, B(u8), C { x: u8 } }");
  EXPECT_TRUE(same_tokens(
      pretend_used(model.cont(), false),
      "match _korvo::__private::None::<&Def> { _korvo::__private::Some(Def::B { 0: __v0 }) => {} "
      "_korvo::__private::Some(Def::C { x: __v0 }) => {} _ => {} } "
      "match _korvo::__private::None { _korvo::__private::Some(()) => { let _ = Def::A; } _ => {} "
      "} "
      "match _korvo::__private::None { _korvo::__private::Some((__v0,)) => { let _ = "
      "Def::B(__v0); } _ => {} } "
      "match _korvo::__private::None { _korvo::__private::Some((__v0,)) => { let _ = Def::C { x: "
      "__v0 }; } _ => {} }"));
}

// In an expression the arguments need `::` before `<`, but the type in `None::<&Def<'a, T> >` does
// not.
TEST(PretendTest, GenericEnumUsesTurbofishInVariantMarkers) {
  Model model("enum Def<'a, T> { V(&'a T, u8), W }");
  EXPECT_TRUE(same_tokens(
      pretend_variants_used(model.cont()),
      "match _korvo::__private::None { _korvo::__private::Some((__v0, __v1,)) => { let _ = "
      "Def::V:: <'a, T>(__v0, __v1); } _ => {} } "
      "match _korvo::__private::None { _korvo::__private::Some(()) => { let _ = Def::W:: <'a, T> ; "
      "} _ => {} }"));
  EXPECT_TRUE(same_tokens(pretend_fields_used(model.cont(), false),
                          "match _korvo::__private::None::<&Def<'a, T> > { "
                          "_korvo::__private::Some(Def::V { 0: __v0, 1: __v1 }) => {} _ => {} }"));
}

}  // namespace
}  // namespace korvo::pretend
