#include "platform/wire.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/internal_error.hpp"
#include "platform/unicode.hpp"

namespace korvo::platform {
namespace {

// The small helpers of the record loops are forced inline: at -O2 the compiler
// keeps them out of line, which costs a third of the transport's time.
#define KORVO_WIRE_INLINE [[gnu::always_inline]] inline

constexpr std::string_view k_wire_punct_chars = "=<>!~+-*/%^&|@.,;:#$?'";

// One lookup per punctuation record instead of a search of the set.
constexpr std::array<bool, 256> k_wire_punct_table = [] {
  std::array<bool, 256> table{};
  for (char c : k_wire_punct_chars) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

KORVO_WIRE_INLINE bool is_punct_char(std::string_view text) {
  return text.size() == 1 && k_wire_punct_table[static_cast<unsigned char>(text[0])];
}

KORVO_WIRE_INLINE bool is_raw(std::string_view text) {
  return text.size() > 2 && text[0] == 'r' && text[1] == '#';
}

[[noreturn, gnu::cold, gnu::noinline]] void reject(size_t record, const std::string& why) {
  throw InternalError("korvo: malformed token buffer from the compiler: record " +
                      std::to_string(record) + ": " + why);
}

// Reads and checks one record at a time; groups under construction sit on an
// explicit stack so nesting cannot exhaust the C++ stack.
class Decoder {
 public:
  explicit Decoder(const WireTokens& in) : in_(in) {}

  TokenList run() {
    if (in_.record_count > 0 && in_.records == nullptr) reject(0, "null record pointer");
    if (in_.text_len > 0 && in_.text == nullptr) reject(0, "null text pointer");
    text_ = std::string_view(in_.text == nullptr ? "" : in_.text, in_.text_len);
    if (!is_valid_utf8(text_)) reject(0, "text is not valid UTF-8");
    for (index_ = 0; index_ < in_.record_count; ++index_) step(in_.records[index_]);
    if (!open_.empty()) reject(in_.record_count, "group opened but never closed");
    return std::move(root_);
  }

 private:
  KORVO_WIRE_INLINE void step(const WireRecord& r) {
    switch (static_cast<WireKind>(r.kind)) {
      case WireKind::GroupOpen:
        return open_group(r);
      case WireKind::GroupClose:
        return close_group(r);
      case WireKind::Ident:
      case WireKind::RawIdent:
        return add_ident(r);
      case WireKind::Punct:
        return add_punct(r);
      case WireKind::Literal:
        return add_literal(r);
    }
    reject(index_, "unknown record kind " + std::to_string(r.kind));
  }

  KORVO_WIRE_INLINE void open_group(const WireRecord& r) {
    if (r.flag > static_cast<uint8_t>(GroupDelimiter::None)) {
      reject(index_, "unknown delimiter " + std::to_string(r.flag));
    }
    if (r.text_len != 0) reject(index_, "group record carries text");
    if (open_.size() >= k_wire_max_depth) throw NestingTooDeep(span(r.span_open));
    TokenNode group;
    group.kind = TokenKind::Group;
    group.delimiter = static_cast<GroupDelimiter>(r.flag);
    group.span = span(r.span);
    group.span_open = span(r.span_open);
    group.span_close = span(r.span_close);
    // The children hint. All hints together reserve at most one node per
    // record, however an untrusted buffer sets them.
    size_t hint = std::min<size_t>(r.text_start, reserve_budget_);
    reserve_budget_ -= hint;
    group.children.reserve(hint);
    open_.push_back(std::move(group));
  }

  KORVO_WIRE_INLINE void close_group(const WireRecord& r) {
    if (r.flag != 0 || r.text_len != 0) reject(index_, "group close carries data");
    if (open_.empty()) reject(index_, "group closed but never opened");
    TokenNode group = std::move(open_.back());
    open_.pop_back();
    current().push_back(std::move(group));
  }

  KORVO_WIRE_INLINE void add_ident(const WireRecord& r) {
    bool raw = static_cast<WireKind>(r.kind) == WireKind::RawIdent;
    if (r.flag != 0) reject(index_, "identifier record carries a flag");
    std::string_view t = text(r);
    if (is_raw(t) != raw || !is_valid_ident(t)) {
      reject(index_,
             "invalid " + std::string(raw ? "raw " : "") + "identifier `" + std::string(t) + "`");
    }
    push_leaf(TokenKind::Ident, PunctSpacing::Alone, r, t);
  }

  KORVO_WIRE_INLINE void add_punct(const WireRecord& r) {
    if (r.flag > static_cast<uint8_t>(PunctSpacing::Joint)) {
      reject(index_, "unknown spacing " + std::to_string(r.flag));
    }
    std::string_view t = text(r);
    if (!is_punct_char(t)) reject(index_, "invalid punctuation `" + std::string(t) + "`");
    push_leaf(TokenKind::Punct, static_cast<PunctSpacing>(r.flag), r, t);
  }

  KORVO_WIRE_INLINE void add_literal(const WireRecord& r) {
    if (r.flag != 0) reject(index_, "literal record carries a flag");
    std::string_view t = text(r);
    if (t.empty()) reject(index_, "empty literal");
    push_leaf(TokenKind::Literal, PunctSpacing::Alone, r, t);
  }

  // Flattened: the node's construction and its short text's copy are most of
  // the decoder's work, and -O2 would call out for each of them.
  [[gnu::flatten]] void push_leaf(TokenKind kind, PunctSpacing spacing, const WireRecord& r,
                                  std::string_view t) {
    SourceSpan s = span(r.span);
    TokenNode& node = current().emplace_back();
    node.kind = kind;
    node.spacing = spacing;
    node.set_span(s);
    node.text.assign(t);
  }

  KORVO_WIRE_INLINE std::string_view text(const WireRecord& r) const {
    if (r.text_start > text_.size() || r.text_len > text_.size() - r.text_start) {
      reject(index_, "text range out of bounds");
    }
    // The arena is valid UTF-8 as a whole, so a slice is valid unless it
    // starts or ends inside a character.
    if (is_continuation(r.text_start) || is_continuation(r.text_start + r.text_len)) {
      reject(index_, "text range splits a character");
    }
    return std::string_view(text_.data() + r.text_start, r.text_len);
  }

  KORVO_WIRE_INLINE bool is_continuation(size_t pos) const {
    return pos < text_.size() && (static_cast<unsigned char>(text_[pos]) & 0xC0) == 0x80;
  }

  KORVO_WIRE_INLINE SourceSpan span(uint32_t index) const {
    if (index >= in_.span_count) {
      reject(index_, "span index " + std::to_string(index) + " out of range (" +
                         std::to_string(in_.span_count) + " spans)");
    }
    return SourceSpan{index};
  }

  KORVO_WIRE_INLINE TokenList& current() { return open_.empty() ? root_ : open_.back().children; }

  const WireTokens& in_;
  std::string_view text_;
  size_t index_ = 0;
  size_t reserve_budget_ = in_.record_count;
  TokenList root_;
  std::vector<TokenNode> open_;
};

[[noreturn, gnu::cold, gnu::noinline]] void refuse(const TokenNode& node, const std::string& why) {
  throw InternalError("korvo: cannot hand token `" + to_string(node) +
                      "` back to the compiler: " + why);
}

class Encoder {
  static constexpr size_t k_text_slack = sizeof(TokenText);

 public:
  explicit Encoder(uint32_t span_count) : span_count_(span_count) {}

  WireBuffer run(const TokenList& list) {
    // Sized once: the buffers never move while they fill.
    size_t records = 0, text = 0;
    measure(list, records, text);
    out_.records.resize(records);
    // Slack for the last short text, which is copied as its whole inline buffer.
    out_.text.resize(text + k_text_slack);
    encode_list(list, 0);
    out_.records.resize(next_record_);
    out_.text.resize(next_text_);
    return std::move(out_);
  }

 private:
  // Bounded like encoding: a tree too deep is refused there, before any of it
  // is measured below that depth.
  static void measure(const TokenList& list, size_t& records, size_t& text, size_t depth = 0) {
    for (const TokenNode& node : list) {
      if (!node.is_group()) {
        ++records;
        text += node.text.size();
      } else if (depth < k_wire_max_depth) {
        records += 2;
        measure(node.children, records, text, depth + 1);
      }
    }
  }

  void encode_list(const TokenList& list, size_t depth) {
    for (const TokenNode& node : list) encode_node(node, depth);
  }

  KORVO_WIRE_INLINE void encode_node(const TokenNode& node, size_t depth) {
    switch (node.kind) {
      case TokenKind::Group:
        return encode_group(node, depth);
      case TokenKind::Ident:
        if (!is_valid_ident(node.text)) refuse(node, "invalid identifier");
        return leaf(node, is_raw(node.text) ? WireKind::RawIdent : WireKind::Ident, 0);
      case TokenKind::Punct:
        if (!is_punct_char(node.text)) refuse(node, "invalid punctuation");
        return leaf(node, WireKind::Punct, static_cast<uint8_t>(node.spacing));
      case TokenKind::Literal:
        if (node.text.empty()) refuse(node, "empty literal");
        return leaf(node, WireKind::Literal, 0);
    }
    refuse(node, "unknown token kind");
  }

  void encode_group(const TokenNode& node, size_t depth) {
    if (depth >= k_wire_max_depth) refuse(node, "groups nested too deeply");
    if (node.delimiter > GroupDelimiter::None) refuse(node, "unknown delimiter");
    auto children = static_cast<uint32_t>(
        std::min<size_t>(node.children.size(), std::numeric_limits<uint32_t>::max()));
    add_record(WireRecord{static_cast<uint8_t>(WireKind::GroupOpen),
                          static_cast<uint8_t>(node.delimiter), 0, span(node, node.span),
                          span(node, node.span_open), span(node, node.span_close), children, 0});
    encode_list(node.children, depth + 1);
    add_record(WireRecord{static_cast<uint8_t>(WireKind::GroupClose), 0, 0, 0, 0, 0, 0, 0});
  }

  KORVO_WIRE_INLINE void leaf(const TokenNode& node, WireKind kind, uint8_t flag) {
    constexpr size_t limit = std::numeric_limits<uint32_t>::max();
    size_t length = node.text.size();
    if (next_text_ > limit || length > limit - next_text_) {
      refuse(node, "token text exceeds the buffer limit");
    }
    uint32_t s = span(node, node.span);
    add_record(WireRecord{static_cast<uint8_t>(kind), flag, 0, s, s, s,
                          static_cast<uint32_t>(next_text_), static_cast<uint32_t>(length)});
    if (length + k_text_slack > out_.text.size() - next_text_) {
      out_.text.resize(next_text_ + length + k_text_slack);
    }
    // A fixed-size copy is a few moves; the bytes past `length` are
    // overwritten by the next text or cut off at the end.
    if (node.text.is_inline()) {
      std::memcpy(out_.text.data() + next_text_, node.text.data(), k_text_slack);
    } else {
      std::memcpy(out_.text.data() + next_text_, node.text.data(), length);
    }
    next_text_ += length;
  }

  // The buffers were sized by measure(); they only grow should it ever
  // undercount.
  KORVO_WIRE_INLINE void add_record(const WireRecord& record) {
    if (next_record_ == out_.records.size()) out_.records.emplace_back();
    out_.records[next_record_++] = record;
  }

  KORVO_WIRE_INLINE uint32_t span(const TokenNode& node, SourceSpan s) const {
    if (s.index >= span_count_) {
      refuse(node, "span index " + std::to_string(s.index) + " out of range (" +
                       std::to_string(span_count_) + " spans)");
    }
    return s.index;
  }

  uint32_t span_count_;
  WireBuffer out_;
  size_t next_record_ = 0;
  size_t next_text_ = 0;
};

#undef KORVO_WIRE_INLINE

}  // namespace

TokenList decode_tokens(const WireTokens& in) {
  return Decoder(in).run();
}

WireBuffer encode_tokens(const TokenList& list, uint32_t span_count) {
  return Encoder(span_count).run(list);
}

}  // namespace korvo::platform
