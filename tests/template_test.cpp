#include "platform/template.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/lexer.hpp"

namespace korvo::platform {
namespace {

// Tokens of `text`, every one with span `span`.
// In the spacing of generated code: only multi-character operators are joint.
TokenList tokens(std::string_view text, uint32_t span = 0) {
  // One fixed span for all tokens marks where a value came from; the default 0 is the call site.
  LexOptions options;
  options.fixed_span = SourceSpan{span};
  options.operator_spacing = true;
  return lex_or_throw(text, options);
}

// Each text becomes one element, the value for one copy of a repetition. `f(x)` is several tokens
// but still a single element.
std::vector<TokenList> lists(std::initializer_list<const char*> texts, uint32_t span = 0) {
  std::vector<TokenList> out;
  for (const char* text : texts) out.push_back(tokens(text, span));
  return out;
}

// Exact comparison, spacing of every punct included.
void expect_tokens(const TokenList& actual, std::string_view expected_text) {
  TokenList expected = tokens(expected_text);
  EXPECT_EQ(actual, expected) << "actual:   " << to_string(actual)
                              << "\nexpected: " << to_string(expected);
  // Both lists are indexed with the same `i` below, so their sizes must agree first. The loop then
  // names the top-level token whose spacing is off.
  if (actual.size() != expected.size()) return;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (!actual[i].is_punct()) continue;
    EXPECT_EQ(actual[i].spacing, expected[i].spacing) << "token " << i;
  }
}

// Every token (and group delimiter) in `list` has span `index`.
void expect_all_spans(const TokenList& list, uint32_t index) {
  // A group has three spans of its own, for the whole and for each delimiter, and all are checked
  // before going into its children.
  for (const TokenNode& node : list) {
    EXPECT_EQ(node.span.index, index) << to_string(node);
    if (!node.is_group()) continue;
    EXPECT_EQ(node.span_open.index, index);
    EXPECT_EQ(node.span_close.index, index);
    expect_all_spans(node.children, index);
  }
}

// Compiling and expanding share one try block, so an error from either comes back as text. When
// nothing is thrown the result is `no error`, which a search for an expected message will not
// match.
std::string expand_error(std::string_view text, const std::vector<TemplateBinding>& args) {
  try {
    TokenTemplate tmpl(text);
    tmpl.expand(args);
  } catch (const InternalError& e) {
    return e.what();
  }
  return "no error";
}

TEST(TemplateTest, HolesTakeTokensAndSingleNodes) {
  static const TokenTemplate k_tmpl{
      "_korvo::Serializer::serialize_unit_struct(__serializer, «type_name»)"};
  // The value here is a single node; the second expansion below binds the same hole to a list of
  // tokens. Expanding must leave the template unchanged for that to work.
  TokenList out = k_tmpl.expand({{"type_name", make_string_literal("Unit", SourceSpan{5})}});
  expect_tokens(out, R"(_korvo::Serializer::serialize_unit_struct(__serializer, "Unit"))");
  // The same compiled template expands again with other values.
  expect_tokens(k_tmpl.expand({{"type_name", tokens("a::b")}}),
                "_korvo::Serializer::serialize_unit_struct(__serializer, a::b)");

  // The last top-level token is the argument group, and its last child is the value from the first
  // expansion, still at its own span 5.
  const TokenNode& args = out.back();
  ASSERT_TRUE(args.is_group(GroupDelimiter::Parenthesis));
  EXPECT_EQ(args.children.back().span.index, 5u);
  EXPECT_EQ(k_tmpl.hole_names(), std::vector<std::string>{"type_name"});
}

TEST(TemplateTest, FixedTokensTakeTheChosenSpanAndValuesKeepTheirs) {
  static const TokenTemplate k_tmpl{"impl «name» { fn f(&self) -> «ty» { «body» } }"};
  // Spans 1, 2 and 3 mark the three values and 9 the fixed tokens, so each output token shows its
  // origin.
  TokenList body = tokens("self.0 + 1", 3);
  TokenList out = k_tmpl.expand({{"name", tokens("S", 1)}, {"ty", tokens("u8", 2)}, {"body", body}},
                                SourceSpan{9});
  expect_tokens(out, "impl S { fn f(&self) -> u8 { self.0 + 1 } }");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].span.index, 9u);
  EXPECT_EQ(out[1].span.index, 1u);
  const TokenNode& outer = out[2];
  EXPECT_EQ(outer.span.index, 9u);
  EXPECT_EQ(outer.span_open.index, 9u);
  EXPECT_EQ(outer.span_close.index, 9u);
  // fn f (&self) - > u8 {…}
  const TokenList& items = outer.children;
  ASSERT_EQ(items.size(), 7u);
  // These five are fixed tokens, and the check goes into the parentheses, so `&self` is covered
  // too.
  expect_all_spans(TokenList{items[0], items[1], items[2], items[3], items[4]}, 9);
  EXPECT_EQ(items[5].span.index, 2u);
  // The braces around the body belong to the template and take span 9, while the tokens inside
  // keep the body's own spans.
  EXPECT_EQ(items[6].span.index, 9u);
  EXPECT_TRUE(same_spans(items[6].children, body));

  // By default fixed tokens are at the call site.
  TokenList plain =
      k_tmpl.expand({{"name", tokens("S", 1)}, {"ty", tokens("u8")}, {"body", TokenList{}}});
  EXPECT_EQ(plain[0].span, SourceSpan::call_site());
  // `S` at index 1 keeps span 1 and is left out of the check. `u8` was lexed at the default span 0
  // and the body is empty, so everything in the outer braces is at 0.
  expect_all_spans(plain[2].children, 0);
}

TEST(TemplateTest, ExpandIntoAppendsAfterWhatIsThere) {
  static const TokenTemplate k_stmt{"f(«name», { «value» });"};
  TokenList out = tokens("let x = 1;", 4);
  for (int i = 0; i < 3; ++i) {
    k_stmt.expand_into(out, {{"name", tokens("a", 1)}, {"value", tokens("b + c", 2)}},
                       SourceSpan{7});
  }
  expect_tokens(out, "let x = 1; f(a, { b + c }); f(a, { b + c }); f(a, { b + c });");
  // What was there keeps its spans; each appended copy has the chosen one.
  expect_all_spans(TokenList{out[0], out[1], out[2], out[3], out[4]}, 4);
  ASSERT_EQ(out.size(), 14u);
  TokenList last{out[11], out[12], out[13]};
  EXPECT_TRUE(same_spans(
      last,
      k_stmt.expand({{"name", tokens("a", 1)}, {"value", tokens("b + c", 2)}}, SourceSpan{7})));
}

// Operators that touch a hole must keep their spacing after the value is put in. With `x` at index
// 0, tokens 1 and 2 are the `::` after it: the first colon joint, the second alone.
TEST(TemplateTest, PunctuationNextToHoles) {
  static const TokenTemplate k_tmpl{"«a»::«b»::<'de>::f::«c»"};
  TokenList out = k_tmpl.expand({{"a", tokens("x")}, {"b", tokens("y")}, {"c", tokens("z")}});
  expect_tokens(out, "x::y::<'de>::f::z");
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[1].spacing, PunctSpacing::Joint);
  EXPECT_EQ(out[2].spacing, PunctSpacing::Alone);
}

// A punct that only happens to stand next to another one stays alone; the
// characters of one operator are joint but for the last.
TEST(TemplateTest, OnlyOperatorsAreJoint) {
  static const TokenTemplate k_tmpl{"f::<T>(x)?; &'__a T => a..b += c"};
  std::vector<std::pair<std::string, PunctSpacing>> puncts;
  // The template has no holes, so it expands without bindings. `?` and `;` touch but are two
  // operators and both stay alone, whereas the `'` of a lifetime is joint to the name after it.
  for (const TokenNode& node : k_tmpl.expand({})) {
    if (node.is_punct()) puncts.emplace_back(node.text, node.spacing);
  }
  const std::vector<std::pair<std::string, PunctSpacing>> expected = {
      {":", PunctSpacing::Joint}, {":", PunctSpacing::Alone}, {"<", PunctSpacing::Alone},
      {">", PunctSpacing::Alone}, {"?", PunctSpacing::Alone}, {";", PunctSpacing::Alone},
      {"&", PunctSpacing::Alone}, {"'", PunctSpacing::Joint}, {"=", PunctSpacing::Joint},
      {">", PunctSpacing::Alone}, {".", PunctSpacing::Joint}, {".", PunctSpacing::Alone},
      {"+", PunctSpacing::Joint}, {"=", PunctSpacing::Alone},
  };
  EXPECT_EQ(puncts, expected);
}

// Copy number i takes element i of each list used directly in the repetition, and a separator goes
// between copies but not after the last.
TEST(TemplateTest, RepetitionsAdvanceTogether) {
  struct Case {
    const char* tmpl;
    std::vector<TemplateBinding> args;
    const char* expected;
  };
  // In `0 «( + «len» )*»` the `+` belongs to the repeated body, so two elements give two of them;
  // in `«( «seg» )::*»` the `::` is a separator, so three elements give two.
  const std::vector<Case> cases = {
      {"S { «( «name» : «value» ),*» }",
       {{"name", lists({"a", "b", "c"})}, {"value", lists({"1", "x.y", "\"s\""})}},
       "S { a : 1, b : x.y, c : \"s\" }"},
      {"0 «( + «len» )*»", {{"len", lists({"1", "f(x)"})}}, "0 + 1 + f(x)"},
      {"«( «seg» )::*»", {{"seg", lists({"a", "b", "c"})}}, "a::b::c"},
      {"[«( «x» )=>*»]", {{"x", lists({"a", "b"})}}, "[a => b]"},
      // A single value inside a repetition repeats unchanged.
      {"«( «base».«field»(); )*»",
       {{"base", tokens("self")}, {"field", lists({"a", "b"})}},
       "self.a(); self.b();"},
      // One element: no separator; none: nothing at all.
      {"(«( «x» ),*»)", {{"x", lists({"only"})}}, "(only)"},
      {"f(«( «x» ),*»)", {{"x", std::vector<TokenList>{}}}, "f()"},
      // Repetitions and holes inside nested groups.
      {"fn f() { «( let «v» = «e»; )*» «body» }",
       {{"v", lists({"a", "b"})}, {"e", lists({"[1]", "{ 2 }"})}, {"body", tokens("a + b")}},
       "fn f() { let a = [1]; let b = { 2 }; a + b }"},
      // Fixed tokens after a group or a repetition stay outside it.
      {"f(«a» x) y «( «b»; )*» z",
       {{"a", tokens("1")}, {"b", lists({"p", "q"})}},
       "f(1 x) y p; q; z"},
      // An inner repetition walks its own lists on every outer copy.
      {"«( impl «t» { «( fn «m»(); )*» } )*»",
       {{"t", lists({"A", "B"})}, {"m", lists({"x", "y"})}},
       "impl A { fn x(); fn y(); } impl B { fn x(); fn y(); }"},
      // Two repetitions over the same list.
      {"«( «x» ),*» ; «( «x» )|*»", {{"x", lists({"a", "b"})}}, "a, b; a | b"},
  };
  for (const Case& c : cases) {
    // Names the template in a failure, since all cases fail from the same line.
    SCOPED_TRACE(c.tmpl);
    expect_tokens(TokenTemplate(c.tmpl).expand(c.args), c.expected);
  }
}

// The braced form moves out of its temporary bindings what the template uses
// only once; whatever is used again, or repeated, is still copied.
TEST(TemplateTest, BracedBindingsCopyWhatIsUsedAgain) {
  // Named values are copied when the braced bindings are built, so only those copies can be moved
  // from during expansion.
  const TokenList one = tokens("a + b");
  const std::vector<TokenList> many = lists({"x", "y"});
  expect_tokens(TokenTemplate("f(«one») «( «many» ),*»").expand({{"one", one}, {"many", many}}),
                "f(a + b) x, y");
  // Each binding is used twice, so moving it out at the first use would leave the second one
  // empty.
  expect_tokens(TokenTemplate("«one»; «one»; «( «many» )|*»; «( «many» ),*»")
                    .expand({{"one", one}, {"many", many}}),
                "a + b; a + b; x | y; x, y");
  // `one` is written once but needed for both copies of the repetition, so a count of its places
  // in the text is not enough to allow a move.
  expect_tokens(TokenTemplate("«( «one» «many»; )*»").expand({{"one", one}, {"many", many}}),
                "a + b x; a + b y;");
  // The same holds for a list in an inner repetition: the outer one makes two copies and each
  // walks `many` from the start.
  expect_tokens(TokenTemplate("«( impl «t» { «( fn «many»(); )*» } )*»")
                    .expand({{"t", lists({"A", "B"})}, {"many", many}}),
                "impl A { fn x(); fn y(); } impl B { fn x(); fn y(); }");
  // The caller's values were copied into the bindings, never moved from.
  expect_tokens(one, "a + b");
  EXPECT_EQ(many, lists({"x", "y"}));
}

// Two elements and one `::` give four tokens. The values keep span 4, and both colons of the
// separator take the 8 chosen for fixed tokens.
TEST(TemplateTest, SeparatorsTakeTheChosenSpan) {
  static const TokenTemplate k_tmpl{"«( «x» )::*»"};
  TokenList out = k_tmpl.expand({{"x", lists({"a", "b"}, 4)}}, SourceSpan{8});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].span.index, 4u);
  EXPECT_EQ(out[1].span.index, 8u);
  EXPECT_EQ(out[2].span.index, 8u);
  EXPECT_EQ(out[3].span.index, 4u);
}

TEST(TemplateTest, MalformedTemplates) {
  const char* cases[] = {
      "a «",         "a «b",    "«b c»",   "a » b",          "«»", "«( x )»", "«( x ),»",
      "«( x ) y *»", "«( x )*", "( «a» ]", "\"unterminated",
  };
  // Nothing is expanded here: constructing the template must already throw, so a bad one fails
  // before any values are given.
  for (const char* text : cases) {
    EXPECT_THROW(TokenTemplate{text}, InternalError) << text;
  }
  try {
    TokenTemplate{"f(«a b»)"};
  } catch (const InternalError& e) {
    // The message quotes the whole template, not just the faulty hole, so the template can be
    // found from the error alone.
    EXPECT_NE(std::string(e.what()).find("malformed template `f(«a b»)`"), std::string::npos)
        << e.what();
  }
}

TEST(TemplateTest, BindingErrors) {
  struct Case {
    const char* tmpl;
    std::vector<TemplateBinding> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"f(«a», «b»)", {{"a", tokens("x")}}, "no value for hole «b»"},
      {"f(«a»)", {{"a", tokens("x")}, {"c", tokens("y")}}, "has no hole «c»"},
      {"f(«a»)", {{"a", tokens("x")}, {"a", tokens("y")}}, "hole «a» bound twice"},
      {"«( «a» «b» )*»",
       {{"a", lists({"x", "y"})}, {"b", lists({"z"})}},
       "holes «a» and «b» of one repetition have different lengths (2 and 1)"},
      {"f(«a»)",
       {{"a", lists({"x"})}},
       "hole «a» is bound to a list but stands outside any repetition"},
      {"«( «a» )*»", {{"a", tokens("x")}}, "a repetition has no hole bound to a list"},
      // The inner list belongs to the inner repetition, so the outer has none.
      {"«( «( «a» )*» )*»", {{"a", lists({"x"})}}, "a repetition has no hole bound to a list"},
      // Names are compared whole, at every length: a name one letter off is another hole.
      {"f(«ab»)", {{"ax", tokens("x")}}, "has no hole «ax»"},
      {"f(«abcde»)", {{"abxde", tokens("x")}}, "has no hole «abxde»"},
      {"f(«abcdefghi»)", {{"abcdxfghi", tokens("x")}}, "has no hole «abcdxfghi»"},
      {"f(«abcdefghijklmnopq»)",
       {{"abcdefghijxlmnopq", tokens("x")}},
       "has no hole «abcdefghijxlmnopq»"},
      {"f(«abcdefghijklmnopq»)",
       {{"abcdefghijklmnopx", tokens("x")}},
       "has no hole «abcdefghijklmnopx»"},
  };
  for (const Case& c : cases) {
    std::string error = expand_error(c.tmpl, c.args);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.tmpl << ": " << error;
  }
}

TEST(TemplateTest, FormatIdent) {
  TokenNode ident = format_ident("__field{}", 3, SourceSpan{6});
  EXPECT_TRUE(ident.is_ident("__field3"));
  EXPECT_EQ(ident.span.index, 6u);
  EXPECT_THROW(format_ident("{}", 0), InternalError);  // `0` is not an identifier
  // The largest unsigned 64-bit value must come out digit for digit, which fails if the number is
  // narrowed or treated as signed.
  EXPECT_TRUE(
      format_ident("__{}_tail", 18446744073709551615ull).is_ident("__18446744073709551615_tail"));
  // The pattern needs exactly one `{}`: none, as here, and two, as in the next line, both throw.
  EXPECT_THROW(format_ident("__field", 1), InternalError);
  EXPECT_THROW(format_ident("{}{}", 1), InternalError);
  EXPECT_THROW(format_ident("{}x", 1), InternalError);  // `1x` is not an identifier
}

}  // namespace
}  // namespace korvo::platform
