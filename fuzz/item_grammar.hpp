// A generator of item declarations for the structure-aware expansion fuzzer:
// fuzzer bytes choose, one decision at a time, an item with generics, fields,
// variants and `korvo` attributes drawn from the tables below (valid values,
// wrong types and misuses alike), so mutations move between real declarations
// instead of mostly failing to lex.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/nesting.hpp"

namespace korvo::fuzz {

namespace grammar_tables {

constexpr std::string_view k_names[] = {
    "a", "b", "value", "r#type", "Ab", "aB_c", "__field0", "x1", "r#fn", "SCREAM", "dash_d", "ok",
};
// `_` and `self` cannot name a Rust item, while `de` is an ordinary identifier, so a pick from
// this table does not prove the item invalid.
constexpr std::string_view k_bad_names[] = {"_", "Éa", "über", "__ignore", "de", "self"};

constexpr std::string_view k_rules[] = {
    "\"lowercase\"",  "\"UPPERCASE\"",  "\"PascalCase\"",           "\"camelCase\"",
    "\"snake_case\"", "\"kebab-case\"", "\"SCREAMING_SNAKE_CASE\"", "\"SCREAMING-KEBAB-CASE\"",
};
// Entries are source tokens, quotes included, because fill() pastes them unchanged. `1` and the
// bare `camelCase` therefore reach the attribute as something other than a string literal.
constexpr std::string_view k_bad_rules[] = {"\"Bogus\"", "1", "\"\"", "camelCase"};

constexpr std::string_view k_strings[] = {"\"x\"", "\"t\"", "\"a b\"", "\"é\"", "r\"raw\""};
constexpr std::string_view k_bad_strings[] = {"\"\"", "\"s\"suffix", "b\"bytes\"",
                                              "1",    "true",        "x"};

constexpr std::string_view k_paths[] = {
    "\"f\"", "\"m::f\"", "\"::m::f\"", "\"Self::f\"", "\"f::<u8>\"", "\"Option::is_none\"",
};
constexpr std::string_view k_bad_paths[] = {
    "\"<T as Tr>::f\"", "\"\"", "\"1\"", "\"a::\"", "\"m::f\"x", "f", "\"a b\"",
};

constexpr std::string_view k_type_texts[] = {
    "\"u8\"", "\"Vec<T>\"", "\"Self\"", "\"&'a str\"", "\"(u8, String)\"", "\"<T as Tr>::A\"",
};
constexpr std::string_view k_bad_type_texts[] = {"\"\"", "\"u8 u8\"", "\"dyn Fn() -> T\"", "u8"};

constexpr std::string_view k_bounds[] = {
    "\"T: Tr\"",
    "\"\"",
    "\"T: Tr, U: Tr2,\"",
    "\"'a: 'b\"",
    "\"for<'x> &'x T: Tr\"",
    "\"Vec<T>: Clone + 'static\"",
};
constexpr std::string_view k_bad_bounds[] = {"\"T:\"", "\"T Tr\"", "1", "\"T: Tr;\""};

constexpr std::string_view k_lifetimes[] = {"\"'a\"", "\"'a + 'b\"", "\"'b\""};
constexpr std::string_view k_bad_lifetimes[] = {"\"'static\"", "\"\"", "\"a\"", "\"'a + 'a\"",
                                                "\"'zz\""};

// `{s}`: a string; `{r}`: a rename rule; `{p}`: a path; `{t}`: a type text;
// `{w}`: where-predicates; `{l}`: lifetimes.
constexpr std::string_view k_container_keys[] = {
    "rename = {s}",
    "rename(serialize = {s}, deserialize = {s})",
    "rename(serialize = {s})",
    "rename_all = {r}",
    "rename_all(deserialize = {r}, serialize = {r})",
    "rename_all_fields = {r}",
    "deny_unknown_fields",
    "tag = {s}",
    "tag = {s}, content = {s}",
    "content = {s}",
    "untagged",
    "bound = {w}",
    "bound(serialize = {w}, deserialize = {w})",
    "default",
    "default = {p}",
    "remote = {p}",
    "transparent",
    "from = {t}",
    "try_from = {t}",
    "into = {t}",
    "variant_identifier",
    "field_identifier",
    "crate = {p}",
    "expecting = {s}",
};

constexpr std::string_view k_variant_keys[] = {
    "rename = {s}",
    "rename(deserialize = {s})",
    "rename_all = {r}",
    "alias = {s}",
    "skip",
    "skip_serializing",
    "skip_deserializing",
    "other",
    "untagged",
    "with = {p}",
    "serialize_with = {p}",
    "deserialize_with = {p}",
    "borrow",
    "borrow = {l}",
    "bound = {w}",
};

constexpr std::string_view k_field_keys[] = {
    "rename = {s}",
    "rename(serialize = {s}, deserialize = {s})",
    "alias = {s}",
    "default",
    "default = {p}",
    "flatten",
    "skip",
    "skip_serializing",
    "skip_deserializing",
    "skip_serializing_if = {p}",
    "serialize_with = {p}",
    "deserialize_with = {p}",
    "with = {p}",
    "borrow",
    "borrow = {l}",
    "bound = {w}",
    "bound(deserialize = {w})",
    "getter = {p}",
};

// Misused keys at any level.
constexpr std::string_view k_bad_keys[] = {
    "unknown_key",
    "rename",
    "tag",
    "rename(bogus = {s})",
    "untagged = {s}",
    "flatten",
    "other",
    "transparent",
    "default",
    "getter = {p}",
    "rename = {s}, rename = {s}",
    "borrow",
    "skip = {s}",
    "crate",
};

// The doc comment entry needs its newline: a line comment runs to the end of the line and would
// otherwise swallow the rest of the declaration.
constexpr std::string_view k_other_attrs[] = {
    "#[doc = \"d\"]",
    "/// doc\n",
    "#[repr(packed)]",
    "#[repr(C, packed(2))]",
    "#[non_exhaustive]",
    "#[derive(Debug)]",
    "#[korvo]",
    "#[korvo = \"x\"]",
    "#[korvo()]",
    "#[korvo(,)]",
    "#[korvo(a b)]",
    "#[korvo(rename = )]",
    "#[korvo(::rename = \"x\")]",
    "#[cfg(test)]",
};

constexpr std::string_view k_leaf_types[] = {
    "u8",
    "String",
    "T",
    "U",
    "&'a str",
    "&'a [u8]",
    "Cow<'a, str>",
    "Self",
    "Box<Self>",
    "[u8; N]",
    "()",
    "!",
    "PhantomData<&'b T>",
    "<T as Tr>::A",
    "fn(T) -> U",
    "dyn Fn() + 'a",
    "impl Tr",
    "Self::A",
    "core::marker::PhantomData<T>",
    "r#type",
    "m!(Self)",
    "*const T",
    "Option<&'static str>",
    "std::borrow::Cow<'a, [u8]>",
    "_",
    "[u8]",
    "str",
    "&'static str",
    "&'de str",
};

// Every entry must contain `{}`, where type() cuts it. Without one, find() gives npos, and npos +
// 2 wraps to 1, so the suffix would repeat most of the entry.
constexpr std::string_view k_wrappers[] = {
    "Vec<{}>", "Option<{}>", "({}, u8)", "&'a {}", "[{}; 2]", "Box<{}>", "&'a mut {}", "({},)",
};

constexpr std::string_view k_generic_params[] = {
    "'a", "'b: 'a", "T", "U: Tr + 'a", "T: ?Sized", "const N: usize", "U = u8", "'de", "D",
};

// Non-empty entries start with a space because they are appended straight after a name, `>` or
// `)`.
constexpr std::string_view k_where[] = {
    "", " where T: Tr", " where T: Tr, 'a: 'b,", " where Self: Sized", " where for<'x> &'x T: Tr",
};

constexpr std::string_view k_discriminants[] = {"", " = 1", " = -1", " = 1 << 3", " = X as u8"};

constexpr std::string_view k_vis[] = {"", "pub ", "pub(crate) ", "pub(in crate::m) "};

}  // namespace grammar_tables

// Builds one item declaration as Rust source text.
class ItemGrammar {
 public:
  // Keeps a reference, so the provider must outlive the generator; each choice consumes from it.
  explicit ItemGrammar(FuzzedDataProvider& in) : in_(in) {}

  // Draws are made in the order the text is written. Adding or moving one shifts what later bytes
  // decide, so a saved input then yields another item. With no bytes left every integer draw gives
  // its minimum, and the result is `union _ { }`.
  std::string item() {
    std::string out;
    container_attrs(out);
    out += pick(grammar_tables::k_vis);
    // Of the ten values, one gives a union, four an enum and five a struct.
    switch (in_.ConsumeIntegralInRange(0, 9)) {
      case 0:
        out += "union ";
        out += name();
        generics(out);
        named_fields(out);
        return out;
      case 1:
      case 2:
      case 3:
      case 4:
        out += "enum ";
        out += name();
        generics(out);
        variants(out);
        return out;
      default:
        out += "struct ";
        out += name();
        generics(out);
        struct_body(out);
        return out;
    }
  }

 private:
  // The returned view points into a constexpr table of literals, so it stays valid after the call.
  // N is deduced from the table, which keeps the index in range as entries are added.
  template <size_t N>
  std::string_view pick(const std::string_view (&table)[N]) {
    return table[in_.ConsumeIntegralInRange<size_t>(0, N - 1)];
  }

  // Mostly a value from `good`; now and then one from `bad`, so most items
  // get past the checks into the generators.
  template <size_t N, size_t M>
  std::string_view pick(const std::string_view (&good)[N], const std::string_view (&bad)[M]) {
    // One value in eight selects `bad`. An exhausted provider also reads as 0, so the tail of a
    // short input takes the first entry of the bad table.
    return in_.ConsumeIntegralInRange(0, 7) == 0 ? pick(bad) : pick(good);
  }

  std::string_view name() { return pick(grammar_tables::k_names, grammar_tables::k_bad_names); }

  // A key pattern with its holes filled.
  std::string fill(std::string_view pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
      // A hole is exactly three characters. In `rename = {s}`, of length 12, the brace is at 9 and
      // its partner at 11, which is still in range. Any other `{` is copied as plain text.
      if (pattern[i] != '{' || i + 2 >= pattern.size() || pattern[i + 2] != '}') {
        out += pattern[i];
        continue;
      }
      out += hole(pattern[i + 1]);
      // Together with the loop's own increment this passes all three characters of the hole.
      i += 2;
    }
    return out;
  }

  // Each hole draws for itself, so `rename = {s}, rename = {s}` can hold two different strings. A
  // letter without a case falls through to the lifetimes, so a new kind of hole needs its own case
  // here.
  std::string hole(char kind) {
    namespace t = grammar_tables;
    switch (kind) {
      case 's':
        return std::string(pick(t::k_strings, t::k_bad_strings));
      case 'r':
        return std::string(pick(t::k_rules, t::k_bad_rules));
      case 'p':
        // The nesting sits inside a string literal, so the source lexer sees one token; the depth
        // appears only when the attribute value is itself parsed.
        if (rarely()) return "\"f::<" + deep_array() + ">\"";
        return std::string(pick(t::k_paths, t::k_bad_paths));
      case 't':
        if (rarely()) return "\"" + deep_macro() + "\"";
        return std::string(pick(t::k_type_texts, t::k_bad_type_texts));
      case 'w':
        if (rarely()) return "\"T: Tr<" + deep_array() + ">\"";
        return std::string(pick(t::k_bounds, t::k_bad_bounds));
      default:
        return std::string(pick(t::k_lifetimes, t::k_bad_lifetimes));
    }
  }

  // Never once the fuzzer bytes run out, when every choice reads as 0.
  bool rarely() { return in_.ConsumeIntegralInRange(0, 15) == 15; }

  // Groups around the derive's input limit: whether a few more or fewer, the
  // output must still fit the token transport.
  size_t deep_count() {
    return in_.ConsumeIntegralInRange<size_t>(korvo::platform::k_max_input_depth - 8,
                                              korvo::platform::k_max_input_depth + 2);
  }
  std::string deep_array() {
    size_t n = deep_count();
    // The square brackets add one level: n = 2 gives `[u8; {{1}}]`, three groups deep.
    return "[u8; " + std::string(n, '{') + "1" + std::string(n, '}') + "]";
  }
  std::string deep_macro() {
    size_t n = deep_count();
    // Here too the macro's own parentheses add a level, so n = 2 gives `m!((()))`.
    return "m!(" + std::string(n, '(') + std::string(n, ')') + ")";
  }

  // A binary or method chain, long enough to fill the parser's tree budget.
  std::string long_chain() {
    size_t n = in_.ConsumeIntegralInRange<size_t>(300, 1200);
    // Both links make the new expression wrap the one before it, so the tree deepens with each
    // link while the token groups stay shallow. Each link is four characters, so 1200 of them
    // after ` = X` make 4804.
    std::string link = in_.ConsumeBool() ? " | 1" : ".f()";
    std::string out = " = X";
    for (size_t i = 0; i < n; ++i) out += link;
    return out;
  }

  // Zero to a few `#[korvo(...)]` lists of keys from `keys`, sometimes mixed
  // with other attributes.
  template <size_t N>
  void korvo_attrs(std::string& out, const std::string_view (&keys)[N]) {
    int lists = in_.ConsumeIntegralInRange(0, 2);
    for (int l = 0; l < lists; ++l) {
      if (in_.ConsumeIntegralInRange(0, 7) == 0) {
        out += pick(grammar_tables::k_other_attrs);
        // Separates the attribute from whatever follows. After the doc comment entry the newline
        // has already ended the comment, so this space is harmless.
        out += ' ';
        continue;
      }
      out += "#[korvo(";
      int count = in_.ConsumeIntegralInRange(1, 3);
      for (int k = 0; k < count; ++k) {
        if (k > 0) out += ", ";
        // Keys are drawn independently, so one list can repeat a key or combine keys that
        // conflict.
        out += fill(pick(keys, grammar_tables::k_bad_keys));
      }
      if (in_.ConsumeIntegralInRange(0, 3) == 0) out += ',';
      out += ")] ";
    }
  }

  void container_attrs(std::string& out) { korvo_attrs(out, grammar_tables::k_container_keys); }

  void generics(std::string& out) {
    // Parameters are also drawn independently: a list may repeat one or put a lifetime after a
    // type. Zero returns early, so an empty `<>` is not produced.
    int count = in_.ConsumeIntegralInRange(0, 3);
    if (count == 0) return;
    out += '<';
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ", ";
      out += pick(grammar_tables::k_generic_params);
    }
    out += '>';
  }

  // Writes a leaf type, a deeply nested one, or a wrapper around a recursive call. `Vec<{}>`
  // around `Option<{}>` around `u8` comes out as `Vec<Option<u8>>`.
  void type(std::string& out, int depth = 0) {
    if (rarely()) {
      out += in_.ConsumeBool() ? deep_array() : deep_macro();
      return;
    }
    // The depth limit is what ends the recursion. Once the bytes run out the draw is always 0,
    // which asks for another wrapper; from depth 0 that stops at `Vec<Vec<Vec<u8>>>`. At depth 3
    // the short circuit also skips the draw.
    if (depth < 3 && in_.ConsumeIntegralInRange(0, 3) == 0) {
      std::string_view wrapper = pick(grammar_tables::k_wrappers);
      size_t hole = wrapper.find("{}");
      out += wrapper.substr(0, hole);
      type(out, depth + 1);
      out += wrapper.substr(hole + 2);
      return;
    }
    out += pick(grammar_tables::k_leaf_types);
  }

  void field(std::string& out, bool named) {
    korvo_attrs(out, grammar_tables::k_field_keys);
    out += pick(grammar_tables::k_vis);
    if (named) {
      out += name();
      out += ": ";
    }
    type(out);
  }

  void where_clause(std::string& out) {
    if (rarely()) {
      out += " where [(); " + deep_array() + "]: Sized";
      return;
    }
    out += pick(grammar_tables::k_where);
  }

  // Struct variants pass false for with_where, since Rust allows a where clause on the enum but
  // not on a single variant.
  void named_fields(std::string& out, bool with_where = true) {
    if (with_where) where_clause(out);
    out += " { ";
    int count = in_.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
      field(out, true);
      out += ", ";
    }
    out += '}';
  }

  void tuple_fields(std::string& out) {
    out += '(';
    int count = in_.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ", ";
      field(out, false);
    }
    out += ')';
  }

  // The where clause moves with the shape: before the braces of named fields, but after the
  // parentheses of a tuple struct and ahead of its semicolon. Two of the four values lead to named
  // fields.
  void struct_body(std::string& out) {
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        where_clause(out);
        out += ';';
        return;
      case 1:
        tuple_fields(out);
        where_clause(out);
        out += ';';
        return;
      default:
        named_fields(out);
    }
  }

  void variants(std::string& out) {
    where_clause(out);
    out += " { ";
    int count = in_.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < count; ++i) {
      korvo_attrs(out, grammar_tables::k_variant_keys);
      out += name();
      // Only case 0 adds a discriminant, and it does so to a unit variant. The default case leaves
      // the bare name, so unit variants come from two of the four values.
      switch (in_.ConsumeIntegralInRange(0, 3)) {
        case 0:
          // About one time in sixteen the table entry is replaced by a chain of at least 300
          // links.
          out += rarely() ? long_chain() : std::string(pick(grammar_tables::k_discriminants));
          break;
        case 1:
          tuple_fields(out);
          break;
        case 2:
          named_fields(out, false);
          break;
        default:
          break;
      }
      out += ", ";
    }
    out += '}';
  }

  FuzzedDataProvider& in_;
};

}  // namespace korvo::fuzz
