#include "platform/wire.hpp"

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
  // The cast matters where `char` is signed: a byte above 0x7F would otherwise become a negative
  // index.
  for (char c : k_wire_punct_chars) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

KORVO_WIRE_INLINE bool is_punct_char(std::string_view text) {
  return text.size() == 1 && k_wire_punct_table[static_cast<unsigned char>(text[0])];
}

// Tests the prefix and that something follows it, so `r#` alone is not raw. Whether the rest is a
// proper name is left to is_valid_ident.
KORVO_WIRE_INLINE bool is_raw(std::string_view text) {
  return text.size() > 2 && text[0] == 'r' && text[1] == '#';
}

// Kept out of line so that building the message does not weigh on the record loop.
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
    // A null pointer gets this far only with length zero; the empty literal then gives the view a
    // non-null start.
    text_ = std::string_view(in_.text == nullptr ? "" : in_.text, in_.text_len);
    if (!is_valid_utf8(text_)) reject(0, "text is not valid UTF-8");
    // The position is a member so that the helpers can name the current record when they reject
    // it.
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
      case WireKind::Text:
      case WireKind::TextAgain:
        reject(index_, "text record in the compiler's tokens");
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
    size_t hint = r.text_start < reserve_budget_ ? r.text_start : reserve_budget_;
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
    // Kind and text have to agree: `r#type` under Ident is rejected, and so is `type` under
    // RawIdent.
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
    // Compares against the remaining length instead of adding, since a 32-bit sum could wrap. In a
    // 10-byte arena, start 8 with length 4 fails because 4 exceeds 2.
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

  // Continuation bytes have the form 10xxxxxx. The end of the arena counts as a boundary, so a
  // slice may run right up to it.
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

  // The reference points into `open_` or its last element, so do not hold it across a push or pop
  // of that stack.
  KORVO_WIRE_INLINE TokenList& current() { return open_.empty() ? root_ : open_.back().children; }

  const WireTokens& in_;
  std::string_view text_;
  size_t index_ = 0;
  // Initialised from `in_`, which therefore has to be declared earlier.
  size_t reserve_budget_ = in_.record_count;
  TokenList root_;
  std::vector<TokenNode> open_;
};

[[noreturn, gnu::cold, gnu::noinline]] void refuse(const TokenNode& node, const std::string& why) {
  throw InternalError("korvo: cannot hand token `" + to_string(node) +
                      "` back to the compiler: " + why);
}

// True if `c` joint with the punct `next` lexes back as the same two
// characters, joint: not a comment opener, and no `##`, which edition 2024
// reserves.
KORVO_WIRE_INLINE bool joins_in_text(char c, char next) {
  if (next == '\'') return false;
  if (c == '/') return next != '/' && next != '*';
  return c != '#' || next != '#';
}

// A literal whose source text lexes as that literal in every edition and
// context. A leading `-` (a negative number the constructors made) would lex
// as a punct; `c"..."` needs edition 2021.
KORVO_WIRE_INLINE bool literal_in_text(std::string_view t) {
  char c = t[0];
  return (c >= '0' && c <= '9') || c == '"' || c == '\'' || c == 'b' || c == 'r';
}

class Encoder {
  static constexpr size_t k_text_slack = sizeof(TokenText);

 public:
  explicit Encoder(uint32_t span_count) : span_count_(span_count) {}

  // With `Runs`, call-site tokens may go as Text records.
  template <bool Runs>
  WireBuffer run(const TokenList& list) {
    // Sized once: the buffers never move while they fill.
    size_t records = 0, text = 0;
    measure<Runs>(list, records, text, 0);
    // Reserved, and resized as records are written: with text runs most of
    // the bound goes unused, and zeroing it would touch every page.
    out_.records.reserve(records);
    // Slack for the last short text, which is copied as its whole inline buffer.
    out_.text.resize(text + k_text_slack);
    encode_list<Runs>(list, 0);
    out_.records.resize(next_record_);
    out_.text.resize(next_text_);
    return std::move(out_);
  }

 private:
  // Counts the records and text. With text runs (`Runs`), also leaves room
  // for a space after each token and after a group's opener, notes for each
  // group whether it may go whole as text, so that encoding never scans a
  // group twice, and returns the tokens of `list` plus one if all of it may,
  // else 0. Bounded like encoding: a tree too deep is refused there, before
  // any of it is measured below that depth.
  template <bool Runs>
  size_t measure(const TokenList& list, size_t& records, size_t& text, size_t depth) {
    size_t fit = Runs ? 1 : 0;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
      const TokenNode& node = list[i];
      if (!node.is_group()) {
        ++records;
        text += node.text.size();
        if constexpr (Runs) {
          ++text;
          if (fit != 0) fit = leaf_in_text(node, i + 1 < n ? &list[i + 1] : nullptr) ? fit + 1 : 0;
        }
        continue;
      }
      if (depth >= k_wire_max_depth) {
        // Refused when encoding reaches it; a run stops before it.
        if constexpr (Runs) groups_.push_back(GroupFit{0, 0});
        fit = 0;
        continue;
      }
      records += 2;
      if constexpr (!Runs) {
        measure<false>(node.children, records, text, depth + 1);
        continue;
      }
      text += 4;
      size_t slot = groups_.size();
      groups_.emplace_back();
      size_t inner = measure<true>(node.children, records, text, depth + 1);
      size_t tokens = inner != 0 && group_in_text(node) ? inner : 0;
      groups_[slot] =
          GroupFit{static_cast<uint32_t>(groups_.size() - slot - 1), clamp_hint(tokens)};
      fit = fit != 0 && tokens != 0 ? fit + tokens : 0;
    }
    return fit;
  }

  // With `Runs`, writes a text run wherever a call-site token starts one;
  // whatever a run stops at, and a run too short to pay, goes as records.
  // Returns the trees written as records.
  template <bool Runs>
  size_t encode_list(const TokenList& list, size_t depth) {
    const size_t n = list.size();
    size_t i = 0, trees = 0;
    while (i < n) {
      if (Runs && starts_run(list[i])) {
        Run run = find_run(list, i);
        if (run.tokens >= k_wire_min_text_run) {
          size_t start = next_text_;
          for (; i < run.end; ++i) {
            write_text(list[i]);
            if (list[i].is_group()) next_group_ += 1 + groups_[next_group_].groups;
          }
          add_text_record(list[run.end - 1], start);
          continue;
        }
        // Nothing inside a short run makes a long one.
        trees += run.end - i;
        for (; i < run.end; ++i) encode_node<false>(list[i], depth);
        if (i == n) break;
      }
      encode_node<Runs>(list[i], depth);
      ++trees;
      ++i;
    }
    return trees;
  }

  template <bool Runs>
  KORVO_WIRE_INLINE void encode_node(const TokenNode& node, size_t depth) {
    switch (node.kind) {
      case TokenKind::Group:
        return encode_group<Runs>(node, depth);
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

  template <bool Runs>
  void encode_group(const TokenNode& node, size_t depth) {
    if (depth >= k_wire_max_depth) refuse(node, "groups nested too deeply");
    if (node.delimiter > GroupDelimiter::None) refuse(node, "unknown delimiter");
    // Kept in step with measure() even in a short run's records.
    ++next_group_;
    size_t open = next_record_;
    add_record(WireRecord{static_cast<uint8_t>(WireKind::GroupOpen),
                          static_cast<uint8_t>(node.delimiter), 0, span(node, node.span),
                          span(node, node.span_open), span(node, node.span_close),
                          clamp_hint(node.children.size()), 0});
    size_t trees = encode_list<Runs>(node.children, depth + 1);
    // The children hint counts the trees the shim collects for the group,
    // which text runs make fewer than its children.
    if constexpr (Runs) out_.records[open].text_start = clamp_hint(trees);
    add_record(WireRecord{static_cast<uint8_t>(WireKind::GroupClose), 0, 0, 0, 0, 0, 0, 0});
  }

  static uint32_t clamp_hint(size_t n) {
    constexpr size_t most = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(n < most ? n : most);
  }

  KORVO_WIRE_INLINE void leaf(const TokenNode& node, WireKind kind, uint8_t flag) {
    size_t length = node.text.size();
    check_text_limit(node, length);
    uint32_t s = span(node, node.span);
    add_record(WireRecord{static_cast<uint8_t>(kind), flag, 0, s, s, s,
                          static_cast<uint32_t>(next_text_), static_cast<uint32_t>(length)});
    put_text(node.text);
  }

  // ---- Text runs ----

  // A run of siblings ending before `end`, of `tokens` tokens in all (a group
  // counts once besides its contents).
  struct Run {
    size_t end;
    size_t tokens;
  };

  // A group's entry in `groups_`: the groups inside it, and its tokens if it
  // may go whole as text, else 0.
  struct GroupFit {
    uint32_t groups;
    uint32_t tokens;
  };

  // The compiler's lexer makes a punct joint exactly when another punct
  // follows it without a space, and gives a lifetime's `'` joint; a run puts a
  // space after every other token. So a token may go as text if it has the
  // call-site span and lexes back alone as itself, and a joint punct also
  // needs such a follower in the same run. An identifier is checked where it
  // is written, text or record: either way an invalid one is refused.
  KORVO_WIRE_INLINE static bool leaf_in_text(const TokenNode& node, const TokenNode* next) {
    if (node.span.index != 0) return false;
    switch (node.kind) {
      case TokenKind::Ident:
        return true;
      case TokenKind::Literal:
        return !node.text.empty() && literal_in_text(node.text);
      case TokenKind::Punct: {
        if (!is_punct_char(node.text)) return false;
        char c = node.text[0];
        // Alone, `'` would open a character literal.
        if (node.spacing == PunctSpacing::Alone) return c != '\'';
        if (next == nullptr || next->span.index != 0) return false;
        // A lifetime; `'r#a` is a raw lifetime only in edition 2024.
        if (c == '\'') return next->is_ident() && !is_raw(next->text);
        return next->is_punct() && is_punct_char(next->text) && joins_in_text(c, next->text[0]);
      }
      case TokenKind::Group:
        break;
    }
    return false;
  }

  // Text has no spelling for an undelimited group.
  static bool group_in_text(const TokenNode& node) {
    return node.delimiter < GroupDelimiter::None && node.span.index == 0 &&
           node.span_open.index == 0 && node.span_close.index == 0;
  }

  // Neither `#!` nor `--` may open a text: a lexer takes them at the start of
  // a file for a shebang or front matter.
  static bool starts_run(const TokenNode& node) {
    if (node.span.index != 0) return false;
    if (!node.is_punct() || node.spacing != PunctSpacing::Joint) return true;
    return !node.is_punct('#') && !node.is_punct('-');
  }

  // The longest prefix of list[from..] that lexes back as itself, which
  // never ends on a joint punct.
  Run find_run(const TokenList& list, size_t from) const {
    const size_t n = list.size();
    Run done{from, 0};
    size_t tokens = 0;
    for (size_t i = from, group = next_group_; i < n; ++i) {
      const TokenNode& node = list[i];
      if (node.is_group()) {
        const GroupFit& fit = groups_[group];
        if (fit.tokens == 0) break;
        tokens += fit.tokens;
        group += 1 + fit.groups;
      } else {
        if (!leaf_in_text(node, i + 1 < n ? &list[i + 1] : nullptr)) break;
        ++tokens;
        if (node.is_punct() && node.spacing == PunctSpacing::Joint) continue;
      }
      done = Run{i + 1, tokens};
    }
    return done;
  }

  // Writes a token found fit for text, and the space after it.
  void write_text(const TokenNode& node) {
    if (!node.is_group()) {
      if (node.is_ident() && !is_valid_ident(node.text)) refuse(node, "invalid identifier");
      put_text(node.text);
      if (!node.is_punct() || node.spacing != PunctSpacing::Joint) put_char(' ');
      return;
    }
    put_char(open_char(node.delimiter));
    put_char(' ');
    for (const TokenNode& child : node.children) write_text(child);
    put_char(close_char(node.delimiter));
    put_char(' ');
  }

  void add_text_record(const TokenNode& last, size_t start) {
    check_text_limit(last, 0);
    auto length = static_cast<uint32_t>(next_text_ - start);
    uint32_t hash = hash_text(start, length);
    uint32_t& slot = text_slot(start, length, hash);
    if (slot != 0) {
      // The arena already holds this text: drop the copy just written.
      const SeenText& first = texts_[slot - 1];
      out_.records[first.record].flag = k_wire_text_kept;
      next_text_ = start;
      add_record(WireRecord{static_cast<uint8_t>(WireKind::TextAgain), 0, 0, 0, 0, 0, slot - 1, 0});
      return;
    }
    texts_.push_back(
        SeenText{static_cast<uint32_t>(next_record_), static_cast<uint32_t>(start), length, hash});
    slot = static_cast<uint32_t>(texts_.size());
    add_record(WireRecord{static_cast<uint8_t>(WireKind::Text), 0, 0, 0, 0, 0,
                          static_cast<uint32_t>(start), length});
    if (2 * texts_.size() >= text_slots_.size()) grow_text_slots();
  }

  // ---- Repeated texts ----

  // A Text record written so far: where it and its text are.
  struct SeenText {
    uint32_t record;
    uint32_t start;
    uint32_t length;
    uint32_t hash;
  };

  // Eight bytes at a time; texts are a few dozen to a few hundred bytes.
  uint32_t hash_text(size_t start, size_t length) const {
    const char* p = out_.text.data() + start;
    uint64_t h = length * 0x9E3779B97F4A7C15ull;
    size_t k = 0;
    for (; k + 8 <= length; k += 8) {
      uint64_t word;
      std::memcpy(&word, p + k, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    for (; k < length; ++k) h = (h ^ static_cast<unsigned char>(p[k])) * 0x100000001B3ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  // The slot holding the earlier text equal to this one, or the empty slot
  // where it goes. The table is kept at most half full. Its own small table
  // rather than a standard map: this runs once per text on the encoder's
  // path, and the hot class parses no map header.
  uint32_t& text_slot(size_t start, uint32_t length, uint32_t hash) {
    if (text_slots_.empty()) text_slots_.resize(64);
    size_t mask = text_slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      uint32_t& slot = text_slots_[at];
      if (slot == 0) return slot;
      const SeenText& seen = texts_[slot - 1];
      if (seen.hash == hash && seen.length == length &&
          std::memcmp(out_.text.data() + seen.start, out_.text.data() + start, length) == 0) {
        return slot;
      }
    }
  }

  void grow_text_slots() {
    std::vector<uint32_t> slots(2 * text_slots_.size());
    size_t mask = slots.size() - 1;
    for (uint32_t n = 1; n <= texts_.size(); ++n) {
      size_t at = texts_[n - 1].hash & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = n;
    }
    text_slots_.swap(slots);
  }

  KORVO_WIRE_INLINE void check_text_limit(const TokenNode& node, size_t length) const {
    constexpr size_t limit = std::numeric_limits<uint32_t>::max();
    if (next_text_ > limit || length > limit - next_text_) {
      refuse(node, "token text exceeds the buffer limit");
    }
  }

  KORVO_WIRE_INLINE void put_text(const TokenText& text) {
    size_t length = text.size();
    if (length + k_text_slack > out_.text.size() - next_text_) {
      out_.text.resize(next_text_ + length + k_text_slack);
    }
    // A fixed-size copy is a few moves; the bytes past `length` are
    // overwritten by the next text or cut off at the end.
    if (text.is_inline()) {
      std::memcpy(out_.text.data() + next_text_, text.data(), k_text_slack);
    } else {
      std::memcpy(out_.text.data() + next_text_, text.data(), length);
    }
    next_text_ += length;
  }

  KORVO_WIRE_INLINE void put_char(char c) {
    if (next_text_ == out_.text.size()) out_.text.resize(next_text_ + 1 + k_text_slack);
    out_.text[next_text_++] = c;
  }

  // The records grow within the bound measure() reserved, and past it only
  // should it ever undercount.
  KORVO_WIRE_INLINE void add_record(const WireRecord& record) {
    if (next_record_ == out_.records.size()) grow_records();
    out_.records[next_record_++] = record;
  }

  // Within the reserved bound this zeroes the new part and moves nothing.
  [[gnu::noinline]] void grow_records() {
    size_t size = 2 * out_.records.size();
    out_.records.resize(size < 64 ? 64 : size);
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
  // Per group in preorder, filled by measure(); `next_group_` is the entry of
  // the next group encoding meets.
  std::vector<GroupFit> groups_;
  size_t next_group_ = 0;
  // The reply's Text records in order, and a hash table of their texts
  // (indices into texts_ plus one; 0 is empty).
  std::vector<SeenText> texts_;
  std::vector<uint32_t> text_slots_;
};

#undef KORVO_WIRE_INLINE

}  // namespace

TokenList decode_tokens(const WireTokens& in) {
  return Decoder(in).run();
}

WireBuffer encode_tokens(const TokenList& list, uint32_t span_count, WireRuns runs) {
  Encoder encoder(span_count);
  return runs == WireRuns::Text ? encoder.run<true>(list) : encoder.run<false>(list);
}

}  // namespace korvo::platform
