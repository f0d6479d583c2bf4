// Unit structs and braced bodies: the visitor, its methods, the `FIELDS`
// constant and the dispatch, for structs and for every struct variant kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "de_struct_expect.hpp"
#include "de_variant_fixture.hpp"
#include "src/de/parameters.hpp"
#include "src/de/structs.hpp"
#include "support/expansion.hpp"
#include "support/model.hpp"

namespace korvo::de {
namespace {

using korvo::testing::same_tokens;
using platform::TokenList;
namespace x = expect;

// The expected text is a std::string because the tests assemble it from several helper calls,
// while the item can stay a pointer because the cases pass string literals. The item is also
// streamed into each assertion, so it doubles as the label of a failing case.
struct Case {
  const char* item;
  std::string expected;
};

TEST(DeStructTest, UnitStructs) {
  // All three cases share this method, because neither the rename nor the custom message may
  // change it. The value built is the Rust path `Marker` even when the data name is "marker".
  const std::string marker_visit_unit =
      "#[inline] fn visit_unit<__E>(self) -> _korvo::__private::Result<Self::Value, __E> where "
      "__E: _korvo::de::Error, { _korvo::__private::Ok(Marker) }";
  // Each attribute may move only one literal. The rename changes the string handed to
  // `deserialize_unit_struct` and leaves the message as "unit struct Marker". The `expecting`
  // attribute changes the message and leaves the data name as "Marker". The comma before the
  // closing parenthesis belongs to the unit form; the braced form below is expected without it.
  const std::vector<Case> cases = {
      {"struct Marker;",
       x::skeleton("Marker", x::expecting("unit struct Marker") + marker_visit_unit) +
           "_korvo::Deserializer::deserialize_unit_struct(__deserializer, \"Marker\", " +
           x::visitor("Marker") + ",)"},
      // The data carries the deserialize name; the message keeps the Rust name.
      {"#[korvo(rename(deserialize = \"marker\"))] struct Marker;",
       x::skeleton("Marker", x::expecting("unit struct Marker") + marker_visit_unit) +
           "_korvo::Deserializer::deserialize_unit_struct(__deserializer, \"marker\", " +
           x::visitor("Marker") + ",)"},
      {"#[korvo(expecting = \"nothing at all\")] struct Marker;",
       x::skeleton("Marker", x::expecting("nothing at all") + marker_visit_unit) +
           "_korvo::Deserializer::deserialize_unit_struct(__deserializer, \"Marker\", " +
           x::visitor("Marker") + ",)"},
  };
  // EXPECT_TRUE does not stop the loop, so one run reports each case that differs.
  for (const Case& c : cases) EXPECT_TRUE(same_tokens(x::body_of(c.item), c.expected)) << c.item;
}

TEST(DeStructTest, RemoteUnitStructNamesTheRemoteType) {
  // The derive sits on `MarkerDef`, but the value to build is `other::Marker`. The second argument
  // supplies the module that the remote path refers to.
  TokenList body = x::body_of("#[korvo(remote = \"other::Marker\")] struct MarkerDef;",
                              "mod other { pub struct Marker; }");
  // The constructor keeps the full remote path, since the last segment alone need not be in scope
  // where the derive is expanded.
  EXPECT_TRUE(
      same_tokens(x::method_body(body, "visit_unit"), "_korvo::__private::Ok(other::Marker)"));
  // The message uses only the last segment of the remote path: "Marker", not "other::Marker" and
  // not the local name "MarkerDef".
  EXPECT_TRUE(same_tokens(x::method_body(body, "expecting"),
                          "_korvo::__private::Formatter::write_str(__formatter, "
                          "\"unit struct Marker\")"));
  // Two different types meet in this call. The data name comes from the local `MarkerDef`, while
  // the visitor is parameterised by the remote type, whose value it returns.
  EXPECT_TRUE(same_tokens(x::final_expr(body),
                          "_korvo::Deserializer::deserialize_unit_struct(__deserializer, "
                          "\"MarkerDef\", " +
                              x::visitor("other::Marker") + ",)"));
}

// `struct P { x: i32, y: i32 }` read from a sequence: two elements, each
// with its own position in the length error.
std::string point_seq() {
  // The total in the text stays at 2 for both elements and only the index differs. An input that
  // ends after one element fails at `__field1` with index 1, which is the number of elements
  // already read.
  const char* text = "struct P with 2 elements";
  return x::element("__field0", "i32", x::invalid_length(0, text)) +
         x::element("__field1", "i32", x::invalid_length(1, text)) +
         "_korvo::__private::Ok(P { x: __field0, y: __field1 })";
}

// The order of the pieces is part of the expectation: a slot for each field first, then one key
// loop with an arm for each field and the ignore arm last, then the slots taken in field order.
// The slots have to be declared ahead of the loop because its arms refer to them, and a missing
// field can only be reported once the loop has ended.
std::string point_map() {
  return x::slot("__field0", "i32") + x::slot("__field1", "i32") +
         x::key_loop(x::arm("__field0", "x", "i32") + x::arm("__field1", "y", "i32") +
                     x::k_ignore_arm) +
         x::take("__field0", x::missing_field("x") + ",") +
         x::take("__field1", x::missing_field("y") + ",") +
         "_korvo::__private::Ok(P { x: __field0, y: __field1 })";
}

// One visitor carries both a sequence and a map method, so the input format decides which is used.
// The empty struct is the boundary case: its sequence access is bound to `_`, its key loop has
// nothing but the ignore arm, and `FIELDS` is still declared, as `&[]`, because the dispatch
// passes it by name.
TEST(DeStructTest, BracedStructReadsSequencesAndMaps) {
  const std::vector<Case> cases = {
      {"struct P { x: i32, y: i32 }",
       x::skeleton("P", x::expecting("struct P") + x::visit_seq("mut __seq", point_seq()) +
                            x::visit_map(point_map())) +
           "#[doc(hidden)] const FIELDS: &'static [&'static str] = &[\"x\", \"y\"]; "
           "_korvo::Deserializer::deserialize_struct(__deserializer, \"P\", FIELDS, " +
           x::visitor("P") + ")"},
      {"struct S {}",
       x::skeleton("S",
                   x::expecting("struct S") + x::visit_seq("_", "_korvo::__private::Ok(S {})") +
                       x::visit_map(x::key_loop(x::k_ignore_arm) + "_korvo::__private::Ok(S {})")) +
           "#[doc(hidden)] const FIELDS: &'static [&'static str] = &[]; "
           "_korvo::Deserializer::deserialize_struct(__deserializer, \"S\", FIELDS, " +
           x::visitor("S") + ")"},
  };
  // The comparison starts behind the field identifier, so the expected text begins at the visitor
  // declaration and a change to the identifier alone does not show up here.
  for (const Case& c : cases) {
    EXPECT_TRUE(same_tokens(x::after_field_identifier(x::body_of(c.item)), c.expected)) << c.item;
  }
}

// Only identified fields are named, each with every accepted name in text
// order; the sequence access is unused when there is none.
TEST(DeStructTest, FieldsConstantListsTheNamesThatAreRead) {
  // `names` is the text between the brackets of `FIELDS`, and `seq_param` is the pattern that
  // binds the sequence access in `visit_seq`. Only an item that refers to an outside type needs
  // `support`, so it defaults to empty.
  struct FieldsCase {
    const char* item;
    const char* names;
    const char* seq_param;
    const char* support = "";
  };
  // Sorting applies within one field and not across the list. In the second case field `f` accepts
  // "b", "m" and "z", which come out in that order although declared as z, b, m. They stay between
  // "a" and "c", so "z" stands before "c". The Rust name `f` is absent because the rename replaces
  // it.
  const FieldsCase cases[] = {
      {"struct S { a: u8, #[korvo(skip_deserializing)] b: u8, c: u8 }", "\"a\", \"c\"",
       "mut __seq"},
      {"struct S { a: u8, #[korvo(alias = \"z\", alias = \"b\", rename = \"m\")] f: u8, c: u8 }",
       "\"a\", \"b\", \"m\", \"z\", \"c\"", "mut __seq"},
      {"#[korvo(rename_all(deserialize = \"camelCase\"))] struct S { first_name: u8 }",
       "\"firstName\"", "mut __seq"},
      // The serialize side's names are not accepted.
      {"#[korvo(rename_all(serialize = \"UPPERCASE\"))] struct S { #[korvo(rename(serialize = "
       "\"X\"))] a: u8 }",
       "\"a\"", "mut __seq"},
      {"struct S { #[korvo(skip_deserializing)] a: u8 }", "", "_"},
      // Flattened and skipped counts as skipped: no map form.
      {"struct S { #[korvo(flatten, skip_deserializing)] m: M, a: u8 }", "\"a\"", "mut __seq",
       "type M = std::collections::BTreeMap<String, u8>;"},
  };
  // With `names` empty the first check expects `&[]`, so a struct whose only field is skipped
  // still has the constant, just with nothing in it.
  for (const FieldsCase& c : cases) {
    TokenList body = x::body_of(c.item, c.support);
    EXPECT_TRUE(
        same_tokens(x::const_item(body, "FIELDS"),
                    std::string("const FIELDS: &'static [&'static str] = &[") + c.names + "];"))
        << c.item;
    // Binding the access as `mut __seq` without reading from it would make rustc warn inside the
    // user's crate, hence the `_` when no field is read.
    EXPECT_TRUE(same_tokens(x::method_params(body, "visit_seq"),
                            std::string("self, ") + c.seq_param + ": __A"))
        << c.item;
  }
}

TEST(DeStructTest, ExpectingAndDispatchOfTheStructForms) {
  // `has_seq` settles two expectations at once: whether `visit_seq` exists and whether `FIELDS` is
  // declared. In these cases both disappear together when a field is flattened.
  struct FormCase {
    const char* item;
    const char* expecting;
    bool has_seq;
    std::string dispatch;
    const char* support = "";
  };
  // The first two cases separate the data name from the message. The rename puts "point" in the
  // dispatch and keeps "struct P" as the message; `expecting` does the reverse. In the third,
  // `deny_unknown_fields` does not bring back the struct call: the flattened field still leads to
  // `deserialize_map`, which takes neither a name nor a field list.
  const FormCase cases[] = {
      {"#[korvo(rename = \"point\")] struct P { x: i32 }", "struct P", true,
       "_korvo::Deserializer::deserialize_struct(__deserializer, \"point\", FIELDS, " +
           x::visitor("P") + ")"},
      {"#[korvo(expecting = \"a point\")] struct P { x: i32 }", "a point", true,
       "_korvo::Deserializer::deserialize_struct(__deserializer, \"P\", FIELDS, " +
           x::visitor("P") + ")"},
      // A flattened field makes the input a map: no sequence form, no names.
      {"#[korvo(deny_unknown_fields)] struct P { x: i32, #[korvo(flatten)] rest: M }", "struct P",
       false, "_korvo::Deserializer::deserialize_map(__deserializer, " + x::visitor("P") + ")",
       "type M = std::collections::BTreeMap<String, u8>;"},
  };
  for (const FormCase& c : cases) {
    TokenList body = x::body_of(c.item, c.support);
    // The lookup starts past the field identifier so that an `expecting` method in front of that
    // point cannot be matched in place of the struct visitor's own.
    EXPECT_TRUE(same_tokens(x::method_body(x::after_field_identifier(body), "expecting"),
                            std::string("_korvo::__private::Formatter::write_str(__formatter, \"") +
                                c.expecting + "\")"))
        << c.item;
    EXPECT_EQ(x::has_method(body, "visit_seq"), c.has_seq) << c.item;
    // An empty token list means that the constant itself is absent. A constant without names would
    // still give the tokens `const FIELDS: ... = &[];` and so would not count as empty.
    EXPECT_EQ(x::const_item(body, "FIELDS").empty(), !c.has_seq) << c.item;
    EXPECT_TRUE(same_tokens(x::final_expr(body), c.dispatch)) << c.item;
  }
}

// The container `expecting` text also replaces the sequence error texts.
TEST(DeStructTest, ContainerExpectingReplacesTheLengthTexts) {
  // The custom text stands in for the whole length message, including the "with 1 element" part,
  // so the index 0 is the only position information left in the error.
  TokenList body = x::body_of("#[korvo(expecting = \"a point\")] struct P { x: i32 }");
  EXPECT_TRUE(same_tokens(x::method_body(body, "visit_seq"),
                          x::element("__field0", "i32", x::invalid_length(0, "a point")) +
                              "_korvo::__private::Ok(P { x: __field0 })"));
}

// The first tokens of `list`, as many as `expected` has.
TokenList prefix_like(const TokenList& list, const std::string& expected) {
  // The expected text is lexed first because the slice counts tokens and not characters. The cast
  // is needed since slice takes signed bounds; a negative end counts from the back, which the seed
  // test below relies on.
  return korvo::testing::slice(list, 0, static_cast<long>(korvo::testing::rust(expected).size()));
}

// The struct borrows through `'a` and owns a `T`, so both ways in which a struct's generics affect
// the visitor are covered: an extra lifetime bound and an extra type bound.
TEST(DeStructTest, GenericsAndBorrowedLifetimesReachTheVisitor) {
  TokenList body = x::body_of("struct B<'a, T> { s: &'a str, t: T }");
  TokenList tail = x::after_field_identifier(body);
  // The bound `'de: 'a` says that the input lives at least as long as the borrowed field, without
  // which a `&'a str` could not point into it. `T` gets its own `Deserialize<'de>` bound, and the
  // `lifetime` marker keeps `'de` used, because Rust rejects a struct with an unused lifetime
  // parameter.
  const std::string decl =
      "#[doc(hidden)] struct __Visitor<'de: 'a, 'a, T> where T: _korvo::Deserialize<'de> { "
      "marker: _korvo::__private::PhantomData<B<'a, T> >, lifetime: "
      "_korvo::__private::PhantomData<&'de ()>, }";
  EXPECT_TRUE(same_tokens(prefix_like(tail, decl), decl));
  // In an expression the type arguments need the `::<` form, unlike in the declaration above. The
  // second marker is written without arguments and left to type inference.
  EXPECT_TRUE(same_tokens(x::final_expr(body),
                          "_korvo::Deserializer::deserialize_struct(__deserializer, \"B\", FIELDS, "
                          "__Visitor { marker: _korvo::__private::PhantomData::<B<'a, T> >, "
                          "lifetime: _korvo::__private::PhantomData, })"));

  // Borrowing `'static`: no `'de` anywhere, the access bounds name `'static`.
  TokenList fixed = x::body_of("struct S { s: &'static str }");
  EXPECT_TRUE(same_tokens(x::method_params(fixed, "visit_map"), "self, mut __map: __A"));
  // The visitor has no generics at all here, and its lifetime marker names `'static` directly
  // where the borrowed case above has `'de`.
  const std::string fixed_decl =
      "#[doc(hidden)] struct __Visitor { marker: _korvo::__private::PhantomData<S>, lifetime: "
      "_korvo::__private::PhantomData<&'static ()>, }";
  EXPECT_TRUE(same_tokens(prefix_like(x::after_field_identifier(fixed), fixed_decl), fixed_decl));
  EXPECT_TRUE(same_tokens(x::method_params(fixed, "visit_seq"), "self, mut __seq: __A"));
  EXPECT_TRUE(x::contains_ident(x::after_field_identifier(fixed), "static"));
}

// Names keep the spans of what they came from; texts made here are at the
// call site.
TEST(DeStructTest, NamesKeepTheirSpans) {
  // The item has a name from each source: an explicit container rename, an alias, and a field name
  // taken from the identifier. Each of them should lead a diagnostic back to its own place.
  const char* item = "#[korvo(rename = \"point\")] struct P { #[korvo(alias = \"z\")] x: i32 }";
  auto source = korvo::testing::spanned(item);
  TokenList body = x::body_of(item);
  TokenList dispatch = x::final_expr(body);
  EXPECT_EQ(korvo::testing::find_token(dispatch, "\"point\"").span, source.span_of("\"point\""));
  TokenList names = x::const_item(body, "FIELDS");
  // The generated token is the string literal "x", yet its span is that of the bare identifier
  // `x`, as no attribute spells this name. The alias below has a literal of its own in the source
  // and is looked up with its quotes.
  EXPECT_EQ(korvo::testing::find_token(names, "\"x\"").span, source.span_of("x"));
  EXPECT_EQ(korvo::testing::find_token(names, "\"z\"").span, source.span_of("\"z\""));
  TokenList expecting = x::method_body(x::after_field_identifier(body), "expecting");
  // Span index 0 stands for the call site. The message is assembled by the generator, so no single
  // source token could be its origin.
  EXPECT_EQ(korvo::testing::find_token(expecting, "\"struct P\"").span.index, 0u);

  const char* unit = "struct Marker;";
  auto unit_source = korvo::testing::spanned(unit);
  // Without a rename the data name falls back to the type's identifier and takes that identifier's
  // span.
  EXPECT_EQ(korvo::testing::find_token(x::final_expr(x::body_of(unit)), "\"Marker\"").span,
            unit_source.span_of("Marker"));
}

// Struct variants, generated for the enum generators.
class StructVariantTest : public x::VariantBodyTest {
 protected:
  // Call load() first, as `params_` and `model_` are dereferenced here. The fields come from the
  // variant, while the attributes are those of the enclosing enum. The kind is taken by value and
  // moved on, so each call needs a fresh one from make().
  TokenList body(StructBodyKind kind) const {
    return fragment::Stmts(
        deserialize_struct(*params_, variant().fields, model_->cont().attrs, std::move(kind)));
  }
  // The factories differ in what they need. An external variant is read through `__variant`, so
  // its identifier is enough. The internal and untagged kinds are also given the deserializer
  // expression, which reappears as the first argument of their dispatch.
  StructBodyKind make(StructBodyKind::Kind kind) const {
    switch (kind) {
      case StructBodyKind::Kind::ExternallyTaggedVariant:
        return StructBodyKind::externally_tagged_variant(variant().ident);
      case StructBodyKind::Kind::InternallyTaggedVariant:
        return StructBodyKind::internally_tagged_variant(variant().ident,
                                                         korvo::testing::rust("__deserializer"));
      case StructBodyKind::Kind::UntaggedVariant:
        return StructBodyKind::untagged_variant(variant().ident,
                                                korvo::testing::rust("__deserializer"));
      // The plain kind leaves the switch for the return below it. With no default label, a
      // compiler that warns about unhandled enumerators can point here when a kind is added; until
      // it gets a case, such a kind would be built as plain.
      case StructBodyKind::Kind::Plain:
        break;
    }
    return StructBodyKind::plain();
  }
};

TEST_F(StructVariantTest, EveryKindDispatchesThroughItsAccess) {
  load("enum Shape { Line { a: u8 } }");
  // The visitor is named after the enum and not the variant, because the value it produces is a
  // `Shape` even though the body reads only `Line`.
  const std::string v = x::visitor("Shape");
  struct KindCase {
    StructBodyKind::Kind kind;
    bool has_seq;
    std::string dispatch;
  };
  // The internal and untagged kinds share the same dispatch, so `visit_seq` is the only difference
  // tested between them. Only the external kind hands `FIELDS` to its access.
  const KindCase cases[] = {
      {StructBodyKind::Kind::ExternallyTaggedVariant, true,
       "_korvo::de::VariantAccess::struct_variant(__variant, FIELDS, " + v + ")"},
      {StructBodyKind::Kind::InternallyTaggedVariant, true,
       "_korvo::Deserializer::deserialize_any(__deserializer, " + v + ")"},
      // Untagged input is self-describing: never a sequence for a braced body.
      {StructBodyKind::Kind::UntaggedVariant, false,
       "_korvo::Deserializer::deserialize_any(__deserializer, " + v + ")"},
  };
  for (const KindCase& c : cases) {
    // A scoped enum cannot be streamed directly, so its numeric value serves to tell the cases
    // apart in a failure.
    const std::string label = "kind " + std::to_string(static_cast<int>(c.kind));
    TokenList out = body(make(c.kind));
    EXPECT_TRUE(same_tokens(x::method_body(x::after_field_identifier(out), "expecting"),
                            "_korvo::__private::Formatter::write_str(__formatter, "
                            "\"struct variant Shape::Line\")"))
        << label;
    EXPECT_EQ(x::has_method(out, "visit_seq"), c.has_seq) << label;
    // Declared for every kind, even where the dispatch does not name it.
    EXPECT_TRUE(same_tokens(x::const_item(out, "FIELDS"),
                            "const FIELDS: &'static [&'static str] = &[\"a\"];"))
        << label;
    // The map form is the same for the three kinds. The path `Shape::Line` appears only in the
    // final constructor; the slots and arms match those of a plain struct.
    EXPECT_TRUE(same_tokens(x::method_body(out, "visit_map"),
                            x::slot("__field0", "u8") +
                                x::key_loop(x::arm("__field0", "a", "u8") + x::k_ignore_arm) +
                                x::take("__field0", x::missing_field("a") + ",") +
                                "_korvo::__private::Ok(Shape::Line { a: __field0 })"))
        << label;
    EXPECT_TRUE(same_tokens(x::final_expr(out), c.dispatch)) << label;
  }
}

// A flattened struct variant is read as a map through the visitor itself,
// handed to the variant access as a seed.
TEST_F(StructVariantTest, FlattenedExternalVariantIsItsOwnSeed) {
  load("enum E { V { a: u8, #[korvo(flatten)] rest: M } }");
  TokenList out = body(make(StructBodyKind::Kind::ExternallyTaggedVariant));
  EXPECT_FALSE(x::has_method(out, "visit_seq"));
  EXPECT_TRUE(x::const_item(out, "FIELDS").empty());
  // Nothing here carries field names or a length. The visitor value is passed where the access
  // expects a seed, which is why the expansion has to implement `DeserializeSeed` for it.
  EXPECT_TRUE(same_tokens(
      x::final_expr(out),
      "_korvo::de::VariantAccess::newtype_variant_seed(__variant, " + x::visitor("E") + ")"));
  // The seed impl stands right before the dispatch.
  TokenList tail = x::after_field_identifier(out);
  // The seed passes `self` on as the visitor of `deserialize_map`, so one value plays both roles:
  // first the seed for the variant's content, then the visitor for the map found there.
  const std::string seed =
      "#[automatically_derived] impl<'de> _korvo::de::DeserializeSeed<'de> for __Visitor<'de> { "
      "type Value = E; fn deserialize<__D>(self, __deserializer: __D) -> "
      "_korvo::__private::Result<Self::Value, __D::Error> where __D: _korvo::Deserializer<'de>, "
      "{ _korvo::Deserializer::deserialize_map(__deserializer, self) } }";
  const size_t seed_len = korvo::testing::rust(seed).size();
  const size_t dispatch_len = x::final_expr(out).size();
  // The window is measured from the end, so whatever precedes the seed does not matter. With a
  // tail of 100 tokens, a dispatch of 20 and a seed of 50, it runs from token 30 up to, but not
  // including, token 80. A token between the seed and the dispatch would shift it and fail the
  // test.
  EXPECT_TRUE(same_tokens(korvo::testing::slice(tail, tail.size() - dispatch_len - seed_len,
                                                -static_cast<long>(dispatch_len)),
                          seed));

  // The other kinds have no seed, and with a flattened field no sequence form either.
  TokenList internal = body(make(StructBodyKind::Kind::InternallyTaggedVariant));
  // The internal kind hands its visitor straight to a deserializer, so it needs no seed even with
  // a flattened field.
  EXPECT_FALSE(x::contains_ident(internal, "DeserializeSeed"));
  EXPECT_FALSE(x::has_method(internal, "visit_seq"));
}

TEST_F(StructVariantTest, RawVariantNameKeepsItsPrefixInTheExpectingText) {
  // `type` is a Rust keyword, so the variant can only be written with the raw prefix.
  load("enum E { r#type { a: u8 } }");
  TokenList out = body(make(StructBodyKind::Kind::ExternallyTaggedVariant));
  EXPECT_TRUE(same_tokens(x::method_body(x::after_field_identifier(out), "expecting"),
                          "_korvo::__private::Formatter::write_str(__formatter, "
                          "\"struct variant E::r#type\")"));
  // Here the prefix is needed for more than display: `E::type` would not parse as a path.
  EXPECT_TRUE(same_tokens(x::final_expr(x::method_body(out, "visit_seq")),
                          "_korvo::__private::Ok(E::r#type { a: __field0 })"));
}

}  // namespace
}  // namespace korvo::de
