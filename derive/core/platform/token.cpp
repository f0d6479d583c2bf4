// Token constructors, structural equality and the readable dump.
#include "platform/token.hpp"

#include <ostream>
#include <string>

#include "platform/internal_error.hpp"
#include "platform/literal.hpp"

namespace korvo::platform {

namespace {

// The characters the compiler accepts as one punctuation token.
constexpr std::string_view kPunctChars = "=<>!~+-*/%^&|@.,;:#$?'";

bool is_punct_char(char c) {
  return kPunctChars.find(c) != std::string_view::npos;
}

bool node_equal(const TokenNode& a, const TokenNode& b);

bool list_equal(const TokenList& a, const TokenList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!node_equal(a[i], b[i])) return false;
  }
  return true;
}

bool node_equal(const TokenNode& a, const TokenNode& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TokenKind::Group:
      return a.delimiter == b.delimiter && list_equal(a.children, b.children);
    case TokenKind::Punct:
      return a.text == b.text && a.spacing == b.spacing;
    case TokenKind::Ident:
    case TokenKind::Literal:
      return a.text == b.text;
  }
  return false;
}

void append_text(std::string& out, const TokenList& list);

void append_text(std::string& out, const TokenNode& node) {
  if (!node.is_group()) {
    out += node.text;
    return;
  }
  if (node.delimiter != GroupDelimiter::None) out += open_char(node.delimiter);
  append_text(out, node.children);
  if (node.delimiter != GroupDelimiter::None) out += close_char(node.delimiter);
}

void append_text(std::string& out, const TokenList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    append_text(out, list[i]);
    bool joint = list[i].is_punct() && list[i].spacing == PunctSpacing::Joint;
    if (i + 1 < list.size() && !joint) out += ' ';
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const TokenText& text) {
  return out << text.view();
}

bool operator==(const TokenList& a, const TokenList& b) {
  return list_equal(a, b);
}

bool operator==(const TokenNode& a, const TokenNode& b) {
  return node_equal(a, b);
}

bool same_spans(const TokenNode& a, const TokenNode& b) {
  if (a.span != b.span || a.kind != b.kind) return false;
  if (!a.is_group()) return true;
  return a.span_open == b.span_open && a.span_close == b.span_close &&
         same_spans(a.children, b.children);
}

bool same_spans(const TokenList& a, const TokenList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same_spans(a[i], b[i])) return false;
  }
  return true;
}

TokenNode make_ident(std::string_view text, SourceSpan span) {
  if (!is_valid_ident(text)) {
    throw InternalError("invalid identifier `" + std::string(text) + "`");
  }
  TokenNode node;
  node.kind = TokenKind::Ident;
  node.text = std::string(text);
  node.set_span(span);
  return node;
}

TokenNode make_punct(char c, PunctSpacing spacing, SourceSpan span) {
  if (!is_punct_char(c)) {
    throw InternalError("invalid punctuation character `" + std::string(1, c) + "`");
  }
  TokenNode node;
  node.kind = TokenKind::Punct;
  node.spacing = spacing;
  node.text = std::string(1, c);
  node.set_span(span);
  return node;
}

TokenNode make_group(GroupDelimiter delimiter, TokenList children, SourceSpan span) {
  TokenNode node;
  node.kind = TokenKind::Group;
  node.delimiter = delimiter;
  node.children = std::move(children);
  node.set_span(span);
  return node;
}

TokenNode make_literal_raw(std::string text, SourceSpan span) {
  internal_assert(!text.empty(), "empty literal text");
  TokenNode node;
  node.kind = TokenKind::Literal;
  node.text = std::move(text);
  node.set_span(span);
  return node;
}

TokenNode make_string_literal(std::string_view value, SourceSpan span) {
  return make_literal_raw(escape_debug(value), span);
}

TokenNode make_byte_string_literal(std::string_view bytes, SourceSpan span) {
  return make_literal_raw(escape_byte_string(bytes), span);
}

TokenNode make_int_literal(uint64_t value, std::string_view suffix, SourceSpan span) {
  if (!suffix.empty() && !is_int_suffix(suffix)) {
    throw InternalError("invalid integer suffix `" + std::string(suffix) + "`");
  }
  std::string text = std::to_string(value);
  text += suffix;
  return make_literal_raw(std::move(text), span);
}

TokenNode make_literal(std::string_view source, SourceSpan span) {
  if (!is_template_literal(source)) {
    throw InternalError("invalid literal `" + std::string(source) + "`");
  }
  return make_literal_raw(std::string(source), span);
}

void append_punct(TokenList& out, std::string_view puncts, SourceSpan span) {
  internal_assert(!puncts.empty(), "empty punctuation");
  for (size_t i = 0; i < puncts.size(); ++i) {
    bool last = i + 1 == puncts.size();
    out.push_back(make_punct(puncts[i], last ? PunctSpacing::Alone : PunctSpacing::Joint, span));
  }
}

char open_char(GroupDelimiter d) {
  switch (d) {
    case GroupDelimiter::Parenthesis:
      return '(';
    case GroupDelimiter::Brace:
      return '{';
    case GroupDelimiter::Bracket:
      return '[';
    case GroupDelimiter::None:
      break;
  }
  return '\0';
}

char close_char(GroupDelimiter d) {
  switch (d) {
    case GroupDelimiter::Parenthesis:
      return ')';
    case GroupDelimiter::Brace:
      return '}';
    case GroupDelimiter::Bracket:
      return ']';
    case GroupDelimiter::None:
      break;
  }
  return '\0';
}

std::string to_string(const TokenList& list) {
  std::string out;
  append_text(out, list);
  return out;
}

std::string to_string(const TokenNode& node) {
  std::string out;
  append_text(out, node);
  return out;
}

}  // namespace korvo::platform
