// Rust lexer: source text to a token tree, the way the compiler hands it to a
// derive.
//
// Punctuation comes out one character per token, joint when the next character
// starts another punctuation token (`::` is a joint `:` and an alone `:`); a
// lifetime `'a` is a joint `'` followed by the identifier `a`. Literals keep
// their source text, suffix included. Comments are skipped; doc comments become
// `#[doc = "..."]` (outer) or `#![doc = "..."]` (inner) attributes whose tokens
// all share the comment's span. Used for templates and tests; the derive
// itself receives its tokens from the compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/one_of.hpp"
#include "platform/token.hpp"

namespace korvo::platform {

// A lexing failure: message and where it starts (byte offset; 1-based line and
// column, the column counted in characters).
struct LexError {
  std::string message;
  size_t offset = 0;
  uint32_t line = 1;
  uint32_t column = 1;
};

// Where the source text of one assigned span lies.
struct SpanPos {
  size_t offset = 0;  // byte offset of the first character
  size_t length = 0;  // in bytes; a group's whole span runs from its opener to its closer
  uint32_t line = 1;
  uint32_t column = 1;
};

// Deeper nesting is rejected, so every recursive walk over a lexed tree (the
// printer, the parser, template expansion, destruction) has a fixed bound.
inline constexpr size_t k_lexer_max_group_depth = 255;

// The template marks `«` and `»` in UTF-8.
inline constexpr std::string_view k_template_open_mark = "\xC2\xAB";
inline constexpr std::string_view k_template_close_mark = "\xC2\xBB";

struct LexOptions {
  // True: every token gets its own span index, counting up from `first_span`
  // in source order (a group takes three: whole, then open, then close when
  // its closer is reached; a doc comment takes one for all of its tokens).
  // False: every token gets `fixed_span`.
  bool distinct_spans = false;
  uint32_t first_span = 1;
  SourceSpan fixed_span{};
  // With distinct spans: receives one entry per assigned index, entry i for
  // index first_span + i. Cleared first.
  std::vector<SpanPos>* positions = nullptr;
  // Accept the template marks `«` and `»`, returned as punct tokens whose text
  // is the mark's UTF-8 form. Only the template compiler sets this.
  bool template_marks = false;
  // Spacing of punctuation. False (the compiler's form): a punct is joint when
  // another punct follows it directly. True (the form of generated code): only
  // the characters of one multi-character operator (`::`, `->`, `=>`, `..`,
  // `==`, `+=`, ...) are joint, all but the last; a lifetime's `'` stays joint.
  bool operator_spacing = false;
  // Groups may nest this deep; the next opener is "nesting too deep". Values
  // above the default are taken as the default.
  size_t max_group_depth = k_lexer_max_group_depth;
};

// Tokens of `source`, or the first error in it.
OneOf<TokenList, LexError> lex(std::string_view source, const LexOptions& options = {});

// As lex(), but a lexing error throws InternalError with the message and its
// line:column. For text the program itself supplies (templates, tests).
TokenList lex_or_throw(std::string_view source, const LexOptions& options = {});

}  // namespace korvo::platform
