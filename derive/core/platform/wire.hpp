// The flat token form that crosses the C boundary to the Rust shim.
//
// A token tree travels as a preorder sequence of fixed-size records plus one
// UTF-8 text arena. A group is a GroupOpen record (delimiter, whole/open/close
// spans), its children, then a GroupClose record. Spans are indices into the
// shim's span table; index 0 is the call-site span. The layout must match
// `derive/src/wire.rs` byte for byte.
//
// Towards the shim only, a Text record stands for a run of consecutive sibling
// tokens that all have the call-site span, written as source text that the
// compiler's lexer turns back into exactly those tokens, spacing included: for
// a long run, one call that lexes text is cheaper inside the compiler than
// building the tokens one by one. A run whose text the reply already holds
// goes as a TextAgain record: the shim copies the tokens it lexed for the
// first, which is cheaper than lexing them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal_error.hpp"
#include "platform/nesting.hpp"
#include "platform/token.hpp"

namespace korvo::platform {

enum class WireKind : uint8_t {
  GroupOpen = 0,
  GroupClose = 1,
  Ident = 2,
  RawIdent = 3,
  Punct = 4,
  Literal = 5,
  Text = 6,
  TextAgain = 7,
};

// `flag`: the delimiter of a GroupOpen (0 parenthesis, 1 brace, 2 bracket,
// 3 none) or the spacing of a Punct (0 alone, 1 joint); 0 otherwise. A Text
// record has spans 0 and its source text in the arena; its flag is 1
// (k_wire_text_kept) if a TextAgain record repeats it, else 0. A TextAgain
// record has flag, spans and text_len 0, and in text_start the number of the
// Text record it repeats, counting the reply's Text records from 0.
// Text-less records (groups) have text_len = 0, and text_start = 0 except on a
// GroupOpen, where it is the number of the group's direct children (in a reply
// with Text records, of the trees the shim builds from records): a capacity
// hint, which readers bound and never rely on.
struct WireRecord {
  uint8_t kind;
  uint8_t flag;
  uint16_t reserved;
  uint32_t span;
  uint32_t span_open;
  uint32_t span_close;
  uint32_t text_start;
  uint32_t text_len;
};
static_assert(sizeof(WireRecord) == 24);

// A borrowed view of a token buffer. `span_count` is the size of the shim's
// span table: every span index must be below it.
struct WireTokens {
  const WireRecord* records;
  size_t record_count;
  const char* text;
  size_t text_len;
  uint32_t span_count;
};

// An owned token buffer.
struct WireBuffer {
  std::vector<WireRecord> records;
  std::string text;
};

// Well-formed input nested deeper than the transport accepts: a fault of the
// user's code, reported at the opening delimiter of the first group too deep.
class NestingTooDeep : public InternalError {
 public:
  explicit NestingTooDeep(SourceSpan at)
      : InternalError("korvo: groups nested too deeply"), span(at) {}
  SourceSpan span;
};

// Rebuilds the token tree. The buffer is untrusted: any malformed record,
// unbalanced group, bad span index or invalid text throws InternalError naming
// the record; a group nested deeper than k_wire_max_depth throws NestingTooDeep.
TokenList decode_tokens(const WireTokens& in);

// Runs of call-site tokens shorter than this (a group counts once besides its
// contents) go as records. Inside rustc a text costs a call plus the lexing of
// its tokens, about half what records cost per token. Measured there (the
// build benchmark, and the rebuild of the corpus expansions timed in a proc
// macro), Deserialize did as well with any minimum from 4 to 12, while
// Serialize, whose runs are short, got slower below 8.
inline constexpr size_t k_wire_min_text_run = 8;

// A Text record's flag when a TextAgain record repeats it.
inline constexpr uint8_t k_wire_text_kept = 1;

// Whether encode_tokens may write runs of call-site tokens as Text records.
enum class WireRuns : uint8_t { Text, RecordsOnly };

// Flattens a token tree. Throws InternalError if a token could not be rebuilt by
// the shim (span index not below `span_count`, invalid identifier or punct
// text, empty literal, text too large for the record form).
WireBuffer encode_tokens(const TokenList& list, uint32_t span_count,
                         WireRuns runs = WireRuns::Text);

}  // namespace korvo::platform
