// Whole enum expansions through the derive: the driver hands every enum to
// the enum generator, and (with KORVO_DE_RUSTC_DIR set) each expansion is
// kept for the rustc check in e2e/tests/deserialize_expansions.rs.
#include <gtest/gtest.h>

#include <vector>

#include "de_enum_expect.hpp"
#include "src/de/enums.hpp"
#include "support/de_expansion.hpp"
#include "support/expansion.hpp"

namespace korvo::de {
namespace {

using korvo::testing::same_tokens;

// One enum to expand. Only the item is parsed for the expected side, while the driver is handed
// the support text as well.
struct Case {
  const char* item;
  // Rust functions and types that the item's attributes or fields name, such as `g` for
  // `deserialize_with = "g"`. It is an empty string when the item names none.
  const char* support;
};

// Readers of the shapes the items' functions are declared for.
const char* const k_pair_fn =
    "fn g<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<(u8, String), D::Error> { <(u8, "
    "String) as korvo::Deserialize>::deserialize(d) }";
// A variant with one field gets a function that returns the field's type itself, here `u8`, not a
// one-element tuple. `k_pair_fn` returns a tuple because its variant has two fields.
const char* const k_one_fn =
    "fn g<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<u8, D::Error> { <u8 as "
    "korvo::Deserialize>::deserialize(d) }";
// The unit variant's function has to return `()`, since there is no field to fill, while `g`
// returns the `u8` of the newtype variant.
const char* const k_unit_and_one_fn =
    "fn f<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<(), D::Error> { <() as "
    "korvo::Deserialize>::deserialize(d) } fn g<'de, D: korvo::Deserializer<'de>>(d: D) -> "
    "Result<u8, D::Error> { <u8 as korvo::Deserialize>::deserialize(d) }";

// The items run through the enum forms: no tag attribute, `tag`, `tag` with `content`, `untagged`,
// and single `untagged` variants inside each of the first three. Each of the four forms also
// appears with no variant left to read, where the generator must still yield a body.
const std::vector<Case> k_cases = {
    {"enum E { A, B(u8), C(u8, String), D { x: u8 }, #[korvo(skip_deserializing)] S(u8), "
     "#[korvo(other)] O }",
     ""},
    {"enum E {}", ""},
    {"enum E { #[korvo(skip_deserializing)] A }", ""},
    {"enum E { A(#[korvo(skip_deserializing, default = \"seven\")] u8), B(#[korvo(skip)] "
     "String), C(#[korvo(deserialize_with = \"f\")] u8) }",
     "fn seven() -> u8 { 7 } fn f<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<u8, "
     "D::Error> { <u8 as korvo::Deserialize>::deserialize(d) }"},
    {"enum E { #[korvo(deserialize_with = \"g\")] A(u8, String) }", k_pair_fn},
    {"enum E { #[korvo(deserialize_with = \"g\")] A { a: u8 } }", k_one_fn},
    {"enum E<'a, T> { A(&'a str), B { t: T }, C(T, u8) }", ""},
    {"#[korvo(tag = \"kind\")] enum E { A, #[korvo(skip_deserializing)] S, B(String), "
     "C(#[korvo(skip_deserializing)] u8), D(#[korvo(deserialize_with = \"f\")] u8), "
     "#[korvo(deserialize_with = \"g\")] W { a: u8 }, P { x: u8 } }",
     "fn f<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<u8, D::Error> { <u8 as "
     "korvo::Deserialize>::deserialize(d) } fn g<'de, D: korvo::Deserializer<'de>>(d: D) -> "
     "Result<u8, D::Error> { <u8 as korvo::Deserialize>::deserialize(d) }"},
    {"#[korvo(tag = \"kind\")] enum E { #[korvo(skip_deserializing)] A }", ""},
    {"#[korvo(tag = \"t\", content = \"c\")] enum E<T> { A, B(u8), C(u8, u8), D { x: u8 }, "
     "#[korvo(skip_deserializing)] S, G(T) }",
     ""},
    {"#[korvo(tag = \"t\", content = \"c\", deny_unknown_fields, rename = \"R\")] enum E { A, "
     "B(u8) }",
     ""},
    {"#[korvo(tag = \"t\", content = \"c\")] enum E { #[korvo(skip_deserializing)] S }", ""},
    {"#[korvo(tag = \"t\", content = \"c\")] enum E { #[korvo(deserialize_with = \"f\")] A, "
     "#[korvo(deserialize_with = \"g\")] B(u8) }",
     k_unit_and_one_fn},
    // Newtype fields that are never read by their own type.
    {"#[korvo(tag = \"t\", content = \"c\")] enum E<T> { A(#[korvo(deserialize_with = \"f\")] "
     "Opaque), B(#[korvo(skip_deserializing)] Opaque), C(#[korvo(skip_deserializing)] T) }",
     "#[derive(Default)] struct Opaque; fn f<'de, D: korvo::Deserializer<'de>>(_d: D) -> "
     "Result<Opaque, D::Error> { Ok(Opaque) }"},
    {"#[korvo(untagged)] enum E { A, B(u8), #[korvo(skip_deserializing)] S(u8), "
     "C(#[korvo(skip_deserializing)] u8), D(u8, u8), P { x: u8 } }",
     ""},
    {"#[korvo(untagged, expecting = \"a number or a name\")] enum E { r#A }", ""},
    {"#[korvo(untagged)] enum E { #[korvo(skip_deserializing)] A }", ""},
    {"#[korvo(untagged)] enum E { #[korvo(deserialize_with = \"g\")] A(u8, String), "
     "B(#[korvo(deserialize_with = \"g2\")] u8) }",
     "fn g<'de, D: korvo::Deserializer<'de>>(d: D) -> Result<(u8, String), D::Error> { <(u8, "
     "String) as korvo::Deserialize>::deserialize(d) } fn g2<'de, D: "
     "korvo::Deserializer<'de>>(d: D) -> Result<u8, D::Error> { <u8 as "
     "korvo::Deserialize>::deserialize(d) }"},
    {"enum E { A, B(u32), #[korvo(untagged)] C(String) }", ""},
    {"enum E { #[korvo(untagged)] A, #[korvo(untagged)] B(u8) }", ""},
    {"#[korvo(tag = \"t\")] enum E { A, #[korvo(untagged)] B(u8) }", ""},
    {"#[korvo(tag = \"t\", content = \"c\")] enum E { A, #[korvo(untagged)] B(u8) }", ""},
    {"#[korvo(rename_all = \"snake_case\", rename_all_fields = \"camelCase\")] enum E { "
     "#[korvo(alias = \"first\")] FirstOne { field_name: u8 } }",
     ""},
};

// Builds the same body along two routes and compares them token by token: through the whole
// derive, and by calling the enum generator directly. Agreement shows that the driver passes the
// enum on unchanged, not that the generated code is right, since both routes share the generator.
TEST(DeEnumRustcTest, DriverBodyIsTheEnumGenerators) {
  for (const Case& c : k_cases) {
    platform::TokenList output = korvo::testing::expand_deserialize_ok(c.item, c.support);
    // The enum is parsed a second time from the item text, so the direct call takes nothing from
    // the driver's run.
    enum_expect::Enum e(c.item);
    // `Stmts` renders the body without outer braces, which matches the inside of the function body
    // taken from the expansion.
    const std::string expected =
        platform::to_string(fragment::Stmts(deserialize_enum(e.params(), e.variants(), e.attrs())));
    // A mismatch prints the item and the loop goes on, so one run reports each item that differs.
    EXPECT_TRUE(same_tokens(korvo::testing::deserialize_fn_body(output), expected)) << c.item;
  }
}

}  // namespace
}  // namespace korvo::de
