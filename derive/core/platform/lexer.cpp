// The Rust lexer. Token boundaries follow the compiler's lexer; whether a
// literal's text is well formed is decided by classify_literal, so the lexer and
// the literal constructors agree on what a literal is.
#include "platform/lexer.hpp"

#include <array>
#include <optional>
#include <utility>

#include "platform/internal_error.hpp"
#include "platform/literal.hpp"
#include "platform/unicode.hpp"

namespace korvo::platform {

namespace {

// The compiler's own limit on the `#`s around a raw string.
constexpr size_t k_max_raw_hashes = 255;

// Characters that make up punctuation tokens; `'` is not here because it only
// appears as a lifetime's quote, which the lexer emits itself.
constexpr std::string_view k_punct_chars = "=<>!~+-*/%^&|@.,;:#$?";

// Byte classes, asked once or more per character: one load in place of a
// chain of comparisons or a search of k_punct_chars.
constexpr uint8_t k_class_word = 1;   // ASCII XID_Continue: letters, digits, `_`
constexpr uint8_t k_class_punct = 2;  // in k_punct_chars
constexpr auto k_byte_class = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 128; ++c) {
    bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    table[c] = word ? k_class_word : 0;
  }
  for (char c : k_punct_chars) table[static_cast<unsigned char>(c)] |= k_class_punct;
  return table;
}();

uint8_t byte_class(char c) {
  return k_byte_class[static_cast<unsigned char>(c)];
}
bool is_operator_char(char c) {
  return (byte_class(c) & k_class_punct) != 0;
}

bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_id_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == U'_';
  return is_xid_start(c);
}
bool is_id_continue(char32_t c) {
  return is_xid_continue(c);
}

// The compiler's Pattern_White_Space.
bool is_whitespace(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\r':
    case U'\v':
    case U'\f':
    case U'\u0085':
    case U'\u200E':
    case U'\u200F':
    case U'\u2028':
    case U'\u2029':
      return true;
    default:
      return false;
  }
}

GroupDelimiter delimiter_of(char c) {
  switch (c) {
    case '(':
    case ')':
      return GroupDelimiter::Parenthesis;
    case '[':
    case ']':
      return GroupDelimiter::Bracket;
    default:
      return GroupDelimiter::Brace;
  }
}

// An open group.
struct Frame {
  TokenList tokens;
  GroupDelimiter delimiter = GroupDelimiter::None;
  size_t open_offset = 0;
  SourceSpan whole;
  SourceSpan open;
  size_t whole_position = 0;  // entry of `whole` in LexOptions::positions
};

class Lexer {
 public:
  Lexer(std::string_view source, const LexOptions& options) : src_(source), opt_(options) {}
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  OneOf<TokenList, LexError> run();

 private:
  // --- Reading -------------------------------------------------------------
  // The character at byte `at` (0 past the end) and its length in bytes. The
  // text is checked to be UTF-8 before lexing starts.
  char32_t char_at(size_t at, size_t* length = nullptr) const {
    if (at < src_.size() && static_cast<unsigned char>(src_[at]) < 0x80) {
      if (length != nullptr) *length = 1;
      return static_cast<unsigned char>(src_[at]);
    }
    return char_at_slow(at, length);
  }
  char32_t char_at_slow(size_t at, size_t* length) const;
  bool byte_is(size_t at, char c) const { return at < src_.size() && src_[at] == c; }
  size_t ident_end(size_t at) const;
  size_t suffix_end(size_t at) const;
  size_t number_end(size_t start) const;
  bool punct_follows(size_t at) const;
  bool operator_punct(size_t start);

  // --- Tokens ----------------------------------------------------------------
  bool step();
  bool ident_or_prefixed(size_t start);
  bool raw_ident(size_t start);
  bool quote(size_t start);
  bool quoted_char(size_t start, size_t body, const char* unterminated);
  bool double_quoted(size_t start, size_t body, const char* unterminated);
  bool raw_string(size_t start, size_t hashes);
  bool line_comment(size_t start);
  bool block_comment(size_t start);
  bool open_group(size_t start);
  bool close_group(size_t start);

  bool push_literal(size_t start, size_t end);
  void push_ident(std::string_view text, size_t start, size_t length);
  void push_punct(std::string_view text, PunctSpacing spacing, size_t start, size_t length);
  bool push_doc(bool inner, size_t start, size_t end, size_t text_start, size_t text_end);
  void push(TokenNode node) { out_->push_back(std::move(node)); }
  // Groups open, the top level counting as one.
  size_t depth() const { return open_.size() + 1; }

  // --- Spans and errors ------------------------------------------------------
  SourceSpan span_for(size_t offset, size_t length) {
    return opt_.distinct_spans ? distinct_span_for(offset, length) : opt_.fixed_span;
  }
  SourceSpan distinct_span_for(size_t offset, size_t length);
  std::pair<uint32_t, uint32_t> locate(size_t offset);
  bool fail(std::string message, size_t offset);
  size_t max_depth() const {
    return opt_.max_group_depth < k_lexer_max_group_depth ? opt_.max_group_depth
                                                          : k_lexer_max_group_depth;
  }

  std::string_view src_;
  const LexOptions& opt_;
  size_t pos_ = 0;
  // The top level lives here rather than in `open_`: most sources open no
  // group, and then lexing allocates nothing beyond the tokens.
  TokenList top_;
  std::vector<Frame> open_;
  TokenList* out_ = &top_;  // where tokens go: top_ or the innermost open group
  uint64_t next_span_ = 0;  // spans handed out so far (distinct mode)
  std::optional<LexError> error_;
  // locate() walks forward from the last position it reported.
  size_t located_offset_ = 0;
  uint32_t located_line_ = 1;
  uint32_t located_column_ = 1;
};

// ---- Reading ------------------------------------------------------------------

char32_t Lexer::char_at_slow(size_t at, size_t* length) const {
  if (at >= src_.size()) {
    if (length != nullptr) *length = 0;
    return 0;
  }
  size_t next = at;
  auto c = decode_utf8(src_, next);
  if (!c) next = at + 1;  // unreachable: the text was checked
  if (length != nullptr) *length = next - at;
  return c.value_or(0xFFFD);
}

size_t Lexer::ident_end(size_t at) const {
  // ASCII runs without a decode or a table call per character.
  while (at < src_.size() && (byte_class(src_[at]) & k_class_word) != 0) ++at;
  // Any other ASCII character ends the word.
  if (at == src_.size() || static_cast<unsigned char>(src_[at]) < 0x80) return at;
  while (at < src_.size()) {
    size_t length = 0;
    if (!is_id_continue(char_at(at, &length))) break;
    at += length;
  }
  return at;
}

// A literal's suffix is any identifier right after it.
size_t Lexer::suffix_end(size_t at) const {
  size_t length = 0;
  if (at < src_.size() && is_id_start(char_at(at, &length))) return ident_end(at + length);
  return at;
}

// Extent of a number starting with the digit at `start`. Digits invalid for the
// base, a missing exponent and the like are left in the token for
// classify_literal to reject, as the compiler does.
size_t Lexer::number_end(size_t start) const {
  size_t p = start + 1;
  auto eat_digits = [&](bool hex) {
    bool any = false;
    while (p < src_.size()) {
      char c = src_[p];
      bool digit = hex ? is_ascii_hex_digit(static_cast<unsigned char>(c)) : is_ascii_digit(c);
      if (!digit && c != '_') break;
      any = any || c != '_';
      ++p;
    }
    return any;
  };
  auto eat_exponent = [&]() {
    ++p;  // e or E
    if (byte_is(p, '+') || byte_is(p, '-')) ++p;
    eat_digits(false);
  };

  if (src_[start] == '0' && p < src_.size()) {
    switch (src_[p]) {
      case 'b':
      case 'o':
      case 'x': {
        bool hex = src_[p] == 'x';
        ++p;
        if (!eat_digits(hex)) return suffix_end(p);
        break;
      }
      case '.':
      case 'e':
      case 'E':
        break;
      default:
        if (!is_ascii_digit(src_[p]) && src_[p] != '_') return suffix_end(p);
        eat_digits(false);
        break;
    }
  } else {
    eat_digits(false);
  }

  if (byte_is(p, '.')) {
    // `1..2` and `1.foo()` keep the integer alone.
    bool more = p + 1 < src_.size();
    char32_t after = char_at(p + 1);
    if (more && (after == U'.' || is_id_start(after))) return p;
    ++p;
    if (p < src_.size() && is_ascii_digit(src_[p])) {
      eat_digits(false);
      if (byte_is(p, 'e') || byte_is(p, 'E')) eat_exponent();
    }
    return suffix_end(p);
  }
  if (byte_is(p, 'e') || byte_is(p, 'E')) eat_exponent();
  return suffix_end(p);
}

// True if the character at `at` starts another punctuation token, which makes
// the punctuation before it joint. A comment does not count.
// Multi-character operators, longest first: in operator spacing each is
// emitted as single characters, all but the last joint.
constexpr std::string_view k_operators[] = {
    "...", "..=", "<<=", ">>=", "::", "->", "=>", "..", "==", "!=", "<=", ">=",
    "&&",  "||",  "+=",  "-=",  "*=", "/=", "%=", "^=", "&=", "|=", "<<", ">>",
};

bool Lexer::operator_punct(size_t start) {
  size_t length = 1;
  for (std::string_view op : k_operators) {
    if (src_.substr(start, op.size()) == op) {
      length = op.size();
      break;
    }
  }
  for (size_t i = 0; i < length; ++i) {
    push_punct(src_.substr(start + i, 1),
               i + 1 < length ? PunctSpacing::Joint : PunctSpacing::Alone, start + i, 1);
  }
  pos_ = start + length;
  return true;
}

bool Lexer::punct_follows(size_t at) const {
  if (at >= src_.size() || !is_operator_char(src_[at])) return false;
  return !(src_[at] == '/' && (byte_is(at + 1, '/') || byte_is(at + 1, '*')));
}

// ---- Tokens -----------------------------------------------------------------

bool Lexer::step() {
  size_t start = pos_;
  size_t length = 0;
  char32_t c = char_at(start, &length);
  if (is_whitespace(c)) {
    pos_ += length;
    return true;
  }
  switch (c) {
    case U'/':
      if (byte_is(start + 1, '/')) return line_comment(start);
      if (byte_is(start + 1, '*')) return block_comment(start);
      break;
    case U'\'':
      return quote(start);
    case U'"':
      return double_quoted(start, start + 1, "unterminated double quote string");
    case U'(':
    case U'[':
    case U'{':
      return open_group(start);
    case U')':
    case U']':
    case U'}':
      return close_group(start);
    default:
      break;
  }
  if (is_ascii_digit(c)) {
    size_t end = number_end(start);
    pos_ = end;
    return push_literal(start, end);
  }
  if (is_id_start(c)) return ident_or_prefixed(start);
  if (c < 0x80 && is_operator_char(static_cast<char>(c))) {
    if (opt_.operator_spacing) return operator_punct(start);
    pos_ = start + 1;
    bool joint = punct_follows(pos_);
    push_punct(src_.substr(start, 1), joint ? PunctSpacing::Joint : PunctSpacing::Alone, start, 1);
    return true;
  }
  std::string_view text = src_.substr(start, length);
  if (opt_.template_marks && (text == k_template_open_mark || text == k_template_close_mark)) {
    pos_ = start + length;
    push_punct(text, PunctSpacing::Alone, start, length);
    return true;
  }
  return fail("unknown start of token: " + std::string(text), start);
}

bool Lexer::ident_or_prefixed(size_t start) {
  char first = src_[start];
  size_t after = start + 1;
  bool hash_or_quote = byte_is(after, '#') || byte_is(after, '"');
  if (first == 'r' && byte_is(after, '#') && is_id_start(char_at(after + 1))) {
    return raw_ident(start);
  }
  if (first == 'r' && hash_or_quote) return raw_string(start, after);
  if (first == 'b' && byte_is(after, '\'')) {
    return quoted_char(start, start + 2, "unterminated byte constant");
  }
  if (first == 'b' && byte_is(after, '"')) {
    return double_quoted(start, start + 2, "unterminated double quote byte string");
  }
  if (first == 'c' && byte_is(after, '"')) {
    return double_quoted(start, start + 2, "unterminated C string");
  }
  if ((first == 'b' || first == 'c') && byte_is(after, 'r') &&
      (byte_is(after + 1, '#') || byte_is(after + 1, '"'))) {
    return raw_string(start, after + 1);
  }

  size_t end = ident_end(start);
  std::string_view text = src_.substr(start, end - start);
  // Since the 2021 edition an identifier directly before `#`, `"` or `'` is a
  // reserved prefix.
  if (byte_is(end, '#') || byte_is(end, '"') || byte_is(end, '\'')) {
    return fail("prefix `" + std::string(text) + "` is unknown", start);
  }
  pos_ = end;
  push_ident(text, start, end - start);
  return true;
}

bool Lexer::raw_ident(size_t start) {
  size_t end = ident_end(start + 2);
  std::string_view name = src_.substr(start + 2, end - start - 2);
  if (is_non_raw_keyword(name)) {
    return fail("`" + std::string(name) + "` cannot be a raw identifier", start);
  }
  pos_ = end;
  push_ident(src_.substr(start, end - start), start, end - start);
  return true;
}

// `'`: a lifetime (`'a`, `'r#a`) or a char literal (`'a'`, `'\''`), told apart
// the way the compiler does: a quote two characters on means a char, an
// identifier run not closed by a quote means a lifetime.
bool Lexer::quote(size_t start) {
  size_t body = start + 1;
  if (body >= src_.size()) return fail("unterminated character literal", start);
  size_t first_length = 0;
  char32_t first = char_at(body, &first_length);
  bool second_is_quote = byte_is(body + first_length, '\'');

  if (first == U'r' && byte_is(body + 1, '#') && is_id_start(char_at(body + 2))) {
    size_t end = ident_end(body + 2);
    std::string_view name = src_.substr(body + 2, end - body - 2);
    if (is_non_raw_keyword(name)) {
      return fail("`" + std::string(name) + "` cannot be a raw lifetime", start);
    }
    pos_ = end;
    push_punct("'", PunctSpacing::Joint, start, 1);
    push_ident(src_.substr(body, end - body), body, end - body);
    return true;
  }

  bool can_be_lifetime = !second_is_quote && (is_id_start(first) || is_ascii_digit(first));
  if (!can_be_lifetime) return quoted_char(start, body, "unterminated character literal");

  size_t end = ident_end(body + first_length);
  if (byte_is(end, '\'')) {
    // `'ab'`: a char literal with too much in it; classify_literal rejects it.
    pos_ = suffix_end(end + 1);
    return push_literal(start, pos_);
  }
  if (is_ascii_digit(first)) return fail("lifetimes cannot start with a number", start);
  pos_ = end;
  push_punct("'", PunctSpacing::Joint, start, 1);
  push_ident(src_.substr(body, end - body), body, end - body);
  return true;
}

// A char or byte literal whose contents start at `body`.
bool Lexer::quoted_char(size_t start, size_t body, const char* unterminated) {
  size_t p = body;
  size_t first_length = 0;
  char32_t first = char_at(p, &first_length);
  if (p < src_.size() && first != U'\\' && byte_is(p + first_length, '\'')) {
    p += first_length + 1;
  } else {
    // Stop at what cannot be inside: a comment start or a line break that is
    // not itself the contents.
    while (true) {
      if (p >= src_.size() || src_[p] == '/') return fail(unterminated, start);
      char c = src_[p];
      if (c == '\'') {
        ++p;
        break;
      }
      if (c == '\n' && !byte_is(p + 1, '\'')) return fail(unterminated, start);
      if (c == '\\') ++p;
      size_t length = 0;
      char_at(p, &length);
      p += length;
    }
  }
  pos_ = suffix_end(p);
  return push_literal(start, pos_);
}

bool Lexer::double_quoted(size_t start, size_t body, const char* unterminated) {
  size_t p = body;
  while (true) {
    if (p >= src_.size()) return fail(unterminated, start);
    char c = src_[p];
    if (c == '"') break;
    if (c == '\\') ++p;
    size_t length = 0;
    char_at(p, &length);
    p += length;
  }
  pos_ = suffix_end(p + 1);
  return push_literal(start, pos_);
}

// A raw string; `hashes` is where the `#`s or the opening quote stand.
bool Lexer::raw_string(size_t start, size_t hashes) {
  size_t p = hashes;
  while (byte_is(p, '#')) ++p;
  size_t count = p - hashes;
  if (count > k_max_raw_hashes) {
    return fail("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols",
                start);
  }
  if (p >= src_.size()) return fail("unterminated raw string", start);
  if (src_[p] != '"') {
    return fail("found invalid character; only `#` is allowed in raw string delimitation", p);
  }
  // `"` and `#` never occur inside a multi-byte character, so bytes will do.
  for (++p; p < src_.size(); ++p) {
    if (src_[p] != '"') continue;
    size_t q = p + 1;
    while (q - p - 1 < count && byte_is(q, '#')) ++q;
    if (q - p - 1 == count) {
      pos_ = suffix_end(q);
      return push_literal(start, pos_);
    }
  }
  return fail("unterminated raw string", start);
}

bool Lexer::line_comment(size_t start) {
  size_t end = src_.find('\n', start);
  if (end == std::string_view::npos) end = src_.size();
  pos_ = end;
  // `///` is an outer doc comment and `//!` an inner one; `////` is neither.
  bool outer = byte_is(start + 2, '/') && !byte_is(start + 3, '/');
  bool inner = byte_is(start + 2, '!');
  if (!outer && !inner) return true;
  size_t text_end = end;
  if (text_end > start + 3 && src_[text_end - 1] == '\r') --text_end;
  return push_doc(inner, start, text_end, start + 3, text_end);
}

bool Lexer::block_comment(size_t start) {
  // `/**` is an outer doc comment unless it is `/**/` or `/***`; `/*!` is inner.
  bool outer = byte_is(start + 2, '*') && !byte_is(start + 3, '*') && !byte_is(start + 3, '/');
  bool inner = byte_is(start + 2, '!');
  size_t depth = 1;
  size_t p = start + 2;
  while (p < src_.size() && depth > 0) {
    if (src_[p] == '/' && byte_is(p + 1, '*')) {
      ++depth;
      p += 2;
    } else if (src_[p] == '*' && byte_is(p + 1, '/')) {
      --depth;
      p += 2;
    } else {
      ++p;
    }
  }
  if (depth > 0) {
    return fail(outer || inner ? "unterminated block doc-comment" : "unterminated block comment",
                start);
  }
  pos_ = p;
  if (!outer && !inner) return true;
  return push_doc(inner, start, p, start + 3, p - 2);
}

bool Lexer::open_group(size_t start) {
  if (depth() > max_depth()) return fail("nesting too deep", start);
  Frame frame;
  frame.delimiter = delimiter_of(src_[start]);
  frame.open_offset = start;
  frame.whole_position = opt_.positions != nullptr ? opt_.positions->size() : 0;
  frame.whole = span_for(start, 1);
  frame.open = span_for(start, 1);
  open_.push_back(std::move(frame));
  out_ = &open_.back().tokens;
  pos_ = start + 1;
  return true;
}

bool Lexer::close_group(size_t start) {
  std::string closer(1, src_[start]);
  if (open_.empty()) return fail("unexpected closing delimiter: `" + closer + "`", start);
  if (open_.back().delimiter != delimiter_of(src_[start])) {
    return fail("mismatched closing delimiter: `" + closer + "`", start);
  }
  Frame frame = std::move(open_.back());
  open_.pop_back();
  out_ = open_.empty() ? &top_ : &open_.back().tokens;
  TokenNode node;
  node.kind = TokenKind::Group;
  node.delimiter = frame.delimiter;
  node.children = std::move(frame.tokens);
  node.span = frame.whole;
  node.span_open = frame.open;
  node.span_close = span_for(start, 1);
  if (opt_.distinct_spans && opt_.positions != nullptr) {
    (*opt_.positions)[frame.whole_position].length = start + 1 - frame.open_offset;
  }
  push(std::move(node));
  pos_ = start + 1;
  return true;
}

bool Lexer::push_literal(size_t start, size_t end) {
  std::string_view source = src_.substr(start, end - start);
  // The compiler reads a CRLF line end as LF, also inside string literals.
  std::string text;
  text.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') continue;
    text += source[i];
  }
  if (!classify_literal(text)) return fail("invalid literal `" + std::string(source) + "`", start);
  TokenNode node;
  node.kind = TokenKind::Literal;
  node.text = std::move(text);
  node.set_span(span_for(start, end - start));
  push(std::move(node));
  return true;
}

// Built where it stays: the text is written into the node once.
void Lexer::push_ident(std::string_view text, size_t start, size_t length) {
  SourceSpan span = span_for(start, length);
  TokenNode& node = out_->emplace_back();
  node.kind = TokenKind::Ident;
  node.text.assign(text);
  node.set_span(span);
}

void Lexer::push_punct(std::string_view text, PunctSpacing spacing, size_t start, size_t length) {
  SourceSpan span = span_for(start, length);
  TokenNode& node = out_->emplace_back();
  node.text.assign(text);
  node.spacing = spacing;
  node.set_span(span);
}

// `#[doc = "text"]`, or `#![doc = "text"]`, every token with the comment's span.
// The text is escaped per character as the compiler does it, which also
// escapes `'`.
bool Lexer::push_doc(bool inner, size_t start, size_t end, size_t text_start, size_t text_end) {
  if (depth() > max_depth()) return fail("nesting too deep", start);
  std::string text;
  text.reserve(text_end - text_start);
  for (size_t p = text_start; p < text_end; ++p) {
    if (src_[p] == '\r') {
      if (byte_is(p + 1, '\n')) continue;  // a CRLF line end counts as LF
      return fail("bare CR not allowed in doc-comment", p);
    }
    text += src_[p];
  }
  std::string escaped;
  for (char c : escape_debug(text)) {
    if (c == '\'') escaped += '\\';
    escaped += c;
  }

  SourceSpan span = span_for(start, end - start);
  auto punct = [&](char c) {
    TokenNode node;
    node.kind = TokenKind::Punct;
    node.text = std::string(1, c);
    node.set_span(span);
    return node;
  };
  TokenNode doc;
  doc.kind = TokenKind::Ident;
  doc.text = "doc";
  doc.set_span(span);
  TokenNode value;
  value.kind = TokenKind::Literal;
  value.text = std::move(escaped);
  value.set_span(span);
  TokenNode group;
  group.kind = TokenKind::Group;
  group.delimiter = GroupDelimiter::Bracket;
  group.children.reserve(3);
  group.children.push_back(std::move(doc));
  group.children.push_back(punct('='));
  group.children.push_back(std::move(value));
  group.set_span(span);

  push(punct('#'));
  if (inner) push(punct('!'));
  push(std::move(group));
  return true;
}

// ---- Spans and errors -----------------------------------------------------------

SourceSpan Lexer::distinct_span_for(size_t offset, size_t length) {
  uint64_t index = uint64_t{opt_.first_span} + next_span_;
  ++next_span_;
  if (index > UINT32_MAX) {
    if (!error_) fail("too many tokens", offset);
    return SourceSpan{};
  }
  if (opt_.positions != nullptr) {
    auto [line, column] = locate(offset);
    opt_.positions->push_back(SpanPos{offset, length, line, column});
  }
  return SourceSpan{static_cast<uint32_t>(index)};
}

// Line and column (both 1-based, the column in characters) of a byte offset.
std::pair<uint32_t, uint32_t> Lexer::locate(size_t offset) {
  if (offset < located_offset_) {
    located_offset_ = 0;
    located_line_ = 1;
    located_column_ = 1;
  }
  for (; located_offset_ < offset && located_offset_ < src_.size(); ++located_offset_) {
    unsigned char b = static_cast<unsigned char>(src_[located_offset_]);
    if (b == '\n') {
      ++located_line_;
      located_column_ = 1;
    } else if ((b & 0xC0) != 0x80) {
      ++located_column_;
    }
  }
  return {located_line_, located_column_};
}

bool Lexer::fail(std::string message, size_t offset) {
  auto [line, column] = locate(offset);
  error_ = LexError{std::move(message), offset, line, column};
  return false;
}

OneOf<TokenList, LexError> Lexer::run() {
  if (opt_.positions != nullptr) opt_.positions->clear();
  if (!is_valid_utf8(src_)) {
    for (size_t p = 0; p < src_.size();) {
      if (!decode_utf8(src_, p)) {
        fail("invalid UTF-8", p);
        return std::move(*error_);
      }
    }
  }
  // One allocation in place of growing through 4, 8, 16: attribute strings
  // hold a token per two or three bytes. Long sources (templates) grow as
  // usual past the first few dozen tokens.
  constexpr size_t k_max_reserve = 64;
  const size_t guess = src_.size() / 2 + 2;
  top_.reserve(guess < k_max_reserve ? guess : k_max_reserve);
  while (pos_ < src_.size() && !error_) {
    if (!step()) break;
  }
  if (error_) return std::move(*error_);
  if (!open_.empty()) {
    std::string opener(1, open_char(open_.back().delimiter));
    fail("unclosed delimiter: `" + opener + "`", open_.back().open_offset);
    return std::move(*error_);
  }
  return std::move(top_);
}

}  // namespace

OneOf<TokenList, LexError> lex(std::string_view source, const LexOptions& options) {
  return Lexer(source, options).run();
}

TokenList lex_or_throw(std::string_view source, const LexOptions& options) {
  auto result = lex(source, options);
  if (auto* error = get_if<LexError>(&result)) {
    throw InternalError("cannot lex `" + std::string(source.substr(0, 80)) + "` at " +
                        std::to_string(error->line) + ":" + std::to_string(error->column) + ": " +
                        error->message);
  }
  return std::move(get<TokenList>(result));
}

}  // namespace korvo::platform
