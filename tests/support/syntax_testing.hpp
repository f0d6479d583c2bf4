// Helpers for tests of the parser, the printer and located errors.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/lexer.hpp"
#include "platform/syntax_error.hpp"

namespace korvo::platform::syntax_testing {

// Every token of `source` gets its own span, so a printed token that came
// from the wrong place shows up as a span mismatch.
inline TokenList lex_distinct(std::string_view source) {
  LexOptions options;
  options.distinct_spans = true;
  return lex_or_throw(source, options);
}

// Compact source text: a space only between two words.
inline std::string compact(const TokenList& tokens) {
  std::string out;
  bool word_before = false;
  for (const auto& t : tokens) {
    bool word = t.is_ident() || t.is_literal();
    if (word && word_before) out += ' ';
    if (t.is_group()) {
      if (t.delimiter != GroupDelimiter::None) out += open_char(t.delimiter);
      out += compact(t.children);
      if (t.delimiter != GroupDelimiter::None) out += close_char(t.delimiter);
    } else {
      out += t.text;
    }
    word_before = word;
  }
  return out;
}

// Error message with its spans, as the printed form of a test expectation.
struct Located {
  std::string message;
  uint32_t start;
  uint32_t end;
  friend bool operator==(const Located&, const Located&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Located& l) {
    return os << '"' << l.message << "\" @" << l.start << ".." << l.end;
  }
};

inline Located first_error(const SyntaxError& e) {
  const auto& m = e.messages().front();
  return Located{m.message, m.start.index, m.end.index};
}

// The span of the `occurrence`th token spelled `text`, depth first; an opening
// or closing delimiter is found by its character, a whole group by both
// (`()`).
inline std::optional<uint32_t> find_span(const TokenList& tokens, std::string_view text,
                                         int& occurrence) {
  for (const auto& t : tokens) {
    if (t.is_group()) {
      if (text.size() == 2 && text[0] == open_char(t.delimiter) &&
          text[1] == close_char(t.delimiter) && occurrence-- == 0) {
        return t.span.index;
      }
      if (text.size() == 1 && text[0] == open_char(t.delimiter) && occurrence-- == 0) {
        return t.span_open.index;
      }
      if (auto s = find_span(t.children, text, occurrence)) return s;
      if (text.size() == 1 && text[0] == close_char(t.delimiter) && occurrence-- == 0) {
        return t.span_close.index;
      }
    } else if (t.text == text && occurrence-- == 0) {
      return t.span.index;
    }
  }
  return std::nullopt;
}

// `text` or `text#n` (the nth occurrence, from 0); "" is the call site.
inline uint32_t span_at(const TokenList& tokens, std::string_view where) {
  if (where.empty()) return 0;
  int occurrence = 0;
  if (auto hash = where.rfind('#'); hash != std::string_view::npos && hash > 0) {
    occurrence = std::stoi(std::string(where.substr(hash + 1)));
    where = where.substr(0, hash);
  }
  auto span = find_span(tokens, where, occurrence);
  if (!span) throw std::runtime_error("no token " + std::string(where));
  return *span;
}

}  // namespace korvo::platform::syntax_testing
