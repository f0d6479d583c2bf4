// Token templates: compiled once into a flat instruction array, expanded by one
// loop that copies fixed tokens and bound values.
#include "platform/template.hpp"

#include <cstring>
#include <string>
#include <utility>

#include "platform/internal_error.hpp"
#include "platform/lexer.hpp"

namespace korvo::platform {

namespace {

constexpr uint32_t k_no_rep = UINT32_MAX;

bool is_open_mark(const TokenNode& node) {
  return node.is_punct() && node.text == k_template_open_mark;
}
bool is_close_mark(const TokenNode& node) {
  return node.is_punct() && node.text == k_template_close_mark;
}

bool contains_mark(const TokenList& list) {
  for (const TokenNode& node : list) {
    if (is_open_mark(node) || is_close_mark(node)) return true;
    if (node.is_group() && contains_mark(node.children)) return true;
  }
  return false;
}

// Gives a fixed token and everything inside it `span`.
void respan(TokenNode& node, SourceSpan span) {
  node.set_span(span);
  for (TokenNode& child : node.children) respan(child, span);
}

template <class Word>
Word load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Hole names are short: compared a word at a time, in bounds (the last word
// overlaps the one before it), without a call into the library.
bool same_name(std::string_view a, std::string_view b) {
  size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      if (load<uint64_t>(p + i) != load<uint64_t>(q + i)) return false;
    }
    return load<uint64_t>(p + n - 8) == load<uint64_t>(q + n - 8);
  }
  if (n >= 4) {
    return load<uint32_t>(p) == load<uint32_t>(q) &&
           load<uint32_t>(p + n - 4) == load<uint32_t>(q + n - 4);
  }
  if (n >= 2) {
    return load<uint16_t>(p) == load<uint16_t>(q) &&
           load<uint16_t>(p + n - 2) == load<uint16_t>(q + n - 2);
  }
  return n == 0 || p[0] == q[0];
}

std::string hole_text(std::string_view name) {
  return std::string(k_template_open_mark) + std::string(name) + std::string(k_template_close_mark);
}

}  // namespace

struct TokenTemplate::Program {
  enum class Op : uint8_t { Fixed, Group, Hole, Repeat };
  struct Instr {
    Op op;
    GroupDelimiter delimiter;  // Group
    uint32_t arg;              // Fixed: first of `fixed`; Hole: hole; Repeat: separator
    uint32_t extent;           // Fixed: token count; Group, Repeat: index just past the body
    uint32_t rep;  // Hole: innermost repetition around it (k_no_rep if none); Repeat: its own id
  };

  std::string text;  // for messages
  std::vector<Instr> code;
  TokenList fixed;
  std::vector<TokenList> separators;
  std::vector<std::string> holes;
  // Per repetition: the holes whose innermost repetition it is.
  std::vector<std::vector<uint32_t>> rep_holes;
  // Per repetition: the repetition around it, k_no_rep at top level.
  std::vector<uint32_t> rep_parent;
  // Per hole: it occurs once, outside any repetition or in a top-level one, so
  // each bound token list is copied into the output at most once.
  std::vector<bool> single_use;
  // Per body (the whole template, a group's or a repetition's, keyed by its
  // first instruction): the nodes its fixed tokens and groups always add, and
  // the holes and repetitions whose share measure() must work out.
  struct Body {
    uint32_t fixed_nodes = 0;
    uint32_t first_varying = 0;  // into `varying`
    uint32_t varying_count = 0;
  };
  std::vector<uint32_t> body_at;  // instruction index -> into `bodies`
  std::vector<Body> bodies;
  std::vector<uint32_t> varying;

  explicit Program(std::string_view source);
  // Appends to `out`; `consume`: the bindings are temporaries, and single-use
  // values are moved out.
  void expand(TokenList& out, const TemplateBinding* args, size_t count, SourceSpan span,
              bool consume) const;

 private:
  [[noreturn]] void malformed(const std::string& what) const {
    throw InternalError("malformed template `" + text + "`: " + what);
  }
  void compile(const TokenList& list, uint32_t rep);
  void compile_fixed(const TokenNode& node);
  size_t compile_repetition(const TokenList& list, size_t open, uint32_t parent);
  void find_single_use();
  void index_bodies(size_t begin, size_t end);
  uint32_t hole_index(std::string_view name);
  size_t body_end_ = 0;  // compiling only: where the last closed body ends

  // The state of one expansion: the value bound to each hole, and the current
  // copy of each repetition.
  struct Frame {
    const TemplateArg* const* bound;
    size_t* iteration;
    SourceSpan span;
    bool consume;
  };
  void run(size_t begin, size_t end, TokenList& out, const Frame& frame) const;
  TokenList* lone_list(size_t group, const Frame& frame) const;
  size_t measure(size_t begin, const Frame& frame) const;
  size_t repetition_count(const Instr& instr, const Frame& frame) const;
  void append_fixed(TokenList& out, uint32_t first, uint32_t count, const Frame& frame) const;
};

// ---- Compiling ----------------------------------------------------------------

TokenTemplate::Program::Program(std::string_view source) : text(source) {
  LexOptions options;
  options.template_marks = true;
  options.operator_spacing = true;
  auto lexed = lex(source, options);
  if (auto* error = get_if<LexError>(&lexed)) {
    malformed(error->message + " at offset " + std::to_string(error->offset));
  }
  compile(get<TokenList>(lexed), k_no_rep);
  find_single_use();
  body_at.assign(code.size() + 1, 0);
  index_bodies(0, code.size());
  // Every expansion copies the fixed groups; frozen, they are shared instead.
  fixed.freeze();
}

void TokenTemplate::Program::find_single_use() {
  std::vector<uint32_t> uses(holes.size(), 0);
  single_use.assign(holes.size(), false);
  for (const Instr& instr : code) {
    if (instr.op != Op::Hole) continue;
    ++uses[instr.arg];
    single_use[instr.arg] = instr.rep == k_no_rep || rep_parent[instr.rep] == k_no_rep;
  }
  for (size_t hole = 0; hole < holes.size(); ++hole) {
    if (uses[hole] != 1) single_use[hole] = false;
  }
}

void TokenTemplate::Program::index_bodies(size_t begin, size_t end) {
  size_t at = bodies.size();
  bodies.emplace_back();
  body_at[begin] = static_cast<uint32_t>(at);
  std::vector<uint32_t> own;
  uint32_t fixed_nodes = 0;
  for (size_t pc = begin; pc < end;) {
    const Instr& instr = code[pc];
    switch (instr.op) {
      case Op::Fixed:
        fixed_nodes += instr.extent;
        ++pc;
        break;
      case Op::Group:
        ++fixed_nodes;
        index_bodies(pc + 1, instr.extent);
        pc = instr.extent;
        break;
      case Op::Hole:
        own.push_back(static_cast<uint32_t>(pc));
        ++pc;
        break;
      case Op::Repeat:
        own.push_back(static_cast<uint32_t>(pc));
        index_bodies(pc + 1, instr.extent);
        pc = instr.extent;
        break;
    }
  }
  Body& body = bodies[at];
  body.fixed_nodes = fixed_nodes;
  body.first_varying = static_cast<uint32_t>(varying.size());
  body.varying_count = static_cast<uint32_t>(own.size());
  varying.insert(varying.end(), own.begin(), own.end());
}

void TokenTemplate::Program::compile(const TokenList& list, uint32_t rep) {
  for (size_t i = 0; i < list.size(); ++i) {
    const TokenNode& node = list[i];
    if (is_close_mark(node)) malformed("`»` without a matching `«`");
    if (is_open_mark(node)) {
      const TokenNode* next = i + 1 < list.size() ? &list[i + 1] : nullptr;
      if (next != nullptr && next->is_group(GroupDelimiter::Parenthesis)) {
        i = compile_repetition(list, i, rep);
        continue;
      }
      if (next == nullptr || !next->is_ident() || i + 2 >= list.size() ||
          !is_close_mark(list[i + 2])) {
        malformed("`«` must start a hole `«name»` or a repetition `«( ... )*»`");
      }
      uint32_t hole = hole_index(next->text);
      code.push_back(Instr{Op::Hole, GroupDelimiter::None, hole, 0, rep});
      if (rep != k_no_rep) {
        auto& driven = rep_holes[rep];
        bool known = false;
        for (uint32_t h : driven) known = known || h == hole;
        if (!known) driven.push_back(hole);
      }
      i += 2;
      continue;
    }
    if (node.is_group() && contains_mark(node.children)) {
      size_t at = code.size();
      code.push_back(Instr{Op::Group, node.delimiter, 0, 0, rep});
      compile(node.children, rep);
      code[at].extent = static_cast<uint32_t>(code.size());
      body_end_ = code.size();
      continue;
    }
    compile_fixed(node);
  }
}

// Consecutive fixed tokens of one body share one instruction; `body_end_` keeps
// a token after a group or repetition out of the body's last instruction.
void TokenTemplate::Program::compile_fixed(const TokenNode& node) {
  if (code.size() <= body_end_ || code.back().op != Op::Fixed) {
    code.push_back(
        Instr{Op::Fixed, GroupDelimiter::None, static_cast<uint32_t>(fixed.size()), 0, k_no_rep});
  }
  ++code.back().extent;
  fixed.push_back(node);
}

// `«( body )SEP*»` starting at list[open]; returns the index of its `»`.
size_t TokenTemplate::Program::compile_repetition(const TokenList& list, size_t open,
                                                  uint32_t parent) {
  size_t close = open + 2;
  while (close < list.size() && !is_close_mark(list[close])) {
    if (!list[close].is_punct() || is_open_mark(list[close])) {
      malformed("a repetition `«( ... )*»` may only have punctuation between `)` and `*»`");
    }
    ++close;
  }
  if (close >= list.size()) malformed("repetition without a closing `*»`");
  if (close == open + 2 || !list[close - 1].is_punct('*')) {
    malformed("a repetition must end in `*»`");
  }
  TokenList separator;
  for (size_t k = open + 2; k + 1 < close; ++k) {
    bool last = k + 2 == close;
    TokenNode punct = list[k];
    punct.spacing = last ? PunctSpacing::Alone : PunctSpacing::Joint;
    separator.push_back(std::move(punct));
  }

  uint32_t rep = static_cast<uint32_t>(rep_holes.size());
  rep_holes.emplace_back();
  rep_parent.push_back(parent);
  size_t at = code.size();
  code.push_back(
      Instr{Op::Repeat, GroupDelimiter::None, static_cast<uint32_t>(separators.size()), 0, rep});
  separators.push_back(std::move(separator));
  compile(list[open + 1].children, rep);
  code[at].extent = static_cast<uint32_t>(code.size());
  body_end_ = code.size();
  return close;
}

uint32_t TokenTemplate::Program::hole_index(std::string_view name) {
  for (size_t i = 0; i < holes.size(); ++i) {
    if (holes[i] == name) return static_cast<uint32_t>(i);
  }
  holes.emplace_back(name);
  return static_cast<uint32_t>(holes.size() - 1);
}

// ---- Expanding ----------------------------------------------------------------

namespace {

// Small expansions (nearly all) keep their per-hole state on the stack.
constexpr size_t k_inline_slots = 16;

}  // namespace

void TokenTemplate::Program::expand(TokenList& out, const TemplateBinding* args, size_t count,
                                    SourceSpan span, bool consume) const {
  // Only the slots in use are cleared: clearing whole arrays costs a string
  // store per expansion, more than the rest of the setup.
  const TemplateArg* bound_inline[k_inline_slots];
  size_t iteration_inline[k_inline_slots];
  std::vector<const TemplateArg*> bound_heap;
  std::vector<size_t> iteration_heap;
  const TemplateArg** bound = bound_inline;
  size_t* iteration = iteration_inline;
  if (holes.size() > k_inline_slots) {
    bound_heap.resize(holes.size());
    bound = bound_heap.data();
  }
  if (rep_holes.size() > k_inline_slots) {
    iteration_heap.resize(rep_holes.size());
    iteration = iteration_heap.data();
  }
  for (size_t hole = 0; hole < holes.size(); ++hole) bound[hole] = nullptr;
  for (size_t rep = 0; rep < rep_holes.size(); ++rep) iteration[rep] = 0;
  for (size_t a = 0; a < count; ++a) {
    // Bindings are nearly always listed in the order the holes appear.
    size_t hole = a < holes.size() && same_name(holes[a], args[a].name) ? a : 0;
    while (hole < holes.size() && !same_name(holes[hole], args[a].name)) ++hole;
    if (hole == holes.size()) {
      throw InternalError("template `" + text + "` has no hole " + hole_text(args[a].name));
    }
    if (bound[hole] != nullptr) {
      throw InternalError("hole " + hole_text(args[a].name) + " bound twice");
    }
    bound[hole] = &args[a].value;
  }
  for (size_t hole = 0; hole < holes.size(); ++hole) {
    if (bound[hole] == nullptr) {
      throw InternalError("template `" + text + "`: no value for hole " + hole_text(holes[hole]));
    }
  }
  const Frame frame{bound, iteration, span, consume};
  size_t n = measure(0, frame);
  // An empty list is sized exactly; a growing one geometrically, so that a
  // run of appends stays linear.
  if (out.empty()) {
    out.reserve(n);
  } else {
    out.reserve_more(n);
  }
  run(0, code.size(), out, frame);
}

// The number of nodes run() appends for the body that starts at `begin`, at its
// own level (a group counts once), so that every list is allocated once at its
// final size. Only holes and repetitions are looked at per expansion.
size_t TokenTemplate::Program::measure(size_t begin, const Frame& frame) const {
  const Body& body = bodies[body_at[begin]];
  size_t n = body.fixed_nodes;
  for (uint32_t k = 0; k < body.varying_count; ++k) {
    const Instr& instr = code[varying[body.first_varying + k]];
    if (instr.op == Op::Hole) {
      const TemplateArg& value = *frame.bound[instr.arg];
      if (value.kind_ == TemplateArg::Kind::Node) {
        ++n;
      } else if (!value.is_many()) {
        n += value.one_.size();
      } else if (instr.rep != k_no_rep) {
        n += value.many_[frame.iteration[instr.rep]].size();
      }
      continue;
    }
    size_t count = repetition_count(instr, frame);
    if (count > 1) n += (count - 1) * separators[instr.arg].size();
    size_t pc = varying[body.first_varying + k];
    size_t saved = frame.iteration[instr.rep];
    for (size_t i = 0; i < count; ++i) {
      frame.iteration[instr.rep] = i;
      n += measure(pc + 1, frame);
    }
    frame.iteration[instr.rep] = saved;
  }
  return n;
}

void TokenTemplate::Program::append_fixed(TokenList& out, uint32_t first, uint32_t count,
                                          const Frame& frame) const {
  size_t at = out.size();
  out.append(fixed.data() + first, fixed.data() + first + count);
  if (frame.span == SourceSpan::call_site()) return;
  for (size_t k = at; k < out.size(); ++k) respan(out[k], frame.span);
}

void TokenTemplate::Program::run(size_t begin, size_t end, TokenList& out,
                                 const Frame& frame) const {
  for (size_t pc = begin; pc < end;) {
    const Instr& instr = code[pc];
    switch (instr.op) {
      case Op::Fixed:
        append_fixed(out, instr.arg, instr.extent, frame);
        ++pc;
        break;
      case Op::Group: {
        // Built in place: nothing else is appended to `out` until it is done.
        TokenNode& group = out.emplace_back();
        group.kind = TokenKind::Group;
        group.delimiter = instr.delimiter;
        group.set_span(frame.span);
        if (TokenList* lone = lone_list(pc, frame)) {
          // `{ «body» }` with a list it may take: that list becomes the children.
          group.children = std::move(*lone);
        } else {
          group.children.reserve(measure(pc + 1, frame));
          run(pc + 1, instr.extent, group.children, frame);
        }
        pc = instr.extent;
        break;
      }
      case Op::Hole: {
        const TemplateArg& value = *frame.bound[instr.arg];
        bool move = frame.consume && single_use[instr.arg];
        if (value.kind_ == TemplateArg::Kind::Node) {
          if (move && instr.rep == k_no_rep) {
            out.push_back(std::move(value.node_));
          } else {
            out.push_back(value.node_);
          }
        } else if (!value.is_many()) {
          // A single list inside a repetition repeats: copy it every time.
          if (move && instr.rep == k_no_rep) {
            out.append(std::move(value.one_));
          } else {
            out.append(value.one_);
          }
        } else if (instr.rep == k_no_rep) {
          throw InternalError("hole " + hole_text(holes[instr.arg]) +
                              " is bound to a list but stands outside any repetition");
        } else if (move) {
          out.append(std::move(value.many_[frame.iteration[instr.rep]]));
        } else {
          out.append(value.many_[frame.iteration[instr.rep]]);
        }
        ++pc;
        break;
      }
      case Op::Repeat: {
        size_t count = repetition_count(instr, frame);
        const TokenList& separator = separators[instr.arg];
        for (size_t i = 0; i < count; ++i) {
          if (i > 0) {
            for (const TokenNode& punct : separator) {
              out.push_back(punct);
              if (!(frame.span == SourceSpan::call_site())) respan(out.back(), frame.span);
            }
          }
          frame.iteration[instr.rep] = i;
          run(pc + 1, instr.extent, out, frame);
        }
        pc = instr.extent;
        break;
      }
    }
  }
}

// The list that is the whole body of the group at `group`, when the body is
// one hole whose list run() may move out; null otherwise.
TokenList* TokenTemplate::Program::lone_list(size_t group, const Frame& frame) const {
  if (code[group].extent != group + 2) return nullptr;
  const Instr& hole = code[group + 1];
  if (hole.op != Op::Hole || hole.rep != k_no_rep) return nullptr;
  if (!frame.consume || !single_use[hole.arg]) return nullptr;
  const TemplateArg& value = *frame.bound[hole.arg];
  return value.kind_ == TemplateArg::Kind::List ? &value.one_ : nullptr;
}

// The common length of the lists bound to the holes a repetition drives.
size_t TokenTemplate::Program::repetition_count(const Instr& instr, const Frame& frame) const {
  const std::string* first = nullptr;
  size_t count = 0;
  for (uint32_t hole : rep_holes[instr.rep]) {
    const TemplateArg& value = *frame.bound[hole];
    if (!value.is_many()) continue;
    if (first == nullptr) {
      first = &holes[hole];
      count = value.many().size();
    } else if (value.many().size() != count) {
      throw InternalError("holes " + hole_text(*first) + " and " + hole_text(holes[hole]) +
                          " of one repetition have different lengths (" + std::to_string(count) +
                          " and " + std::to_string(value.many().size()) + ")");
    }
  }
  if (first == nullptr) {
    throw InternalError("template `" + text + "`: a repetition has no hole bound to a list");
  }
  return count;
}

// ---- Interface ------------------------------------------------------------------

TemplateArg::TemplateArg(const TemplateArg& other) : kind_(other.kind_) {
  switch (kind_) {
    case Kind::List:
      new (&one_) TokenList(other.one_);
      break;
    case Kind::Node:
      new (&node_) TokenNode(other.node_);
      break;
    case Kind::Many:
      new (&many_) std::vector<TokenList>(other.many_);
      break;
  }
}

TemplateArg::TemplateArg(TemplateArg&& other) noexcept : kind_(other.kind_) {
  switch (kind_) {
    case Kind::List:
      new (&one_) TokenList(std::move(other.one_));
      break;
    case Kind::Node:
      new (&node_) TokenNode(std::move(other.node_));
      break;
    case Kind::Many:
      new (&many_) std::vector<TokenList>(std::move(other.many_));
      break;
  }
}

TokenTemplate::TokenTemplate(std::string_view text) : program_(Program(text)) {}
TokenTemplate::TokenTemplate(TokenTemplate&&) noexcept = default;
TokenTemplate& TokenTemplate::operator=(TokenTemplate&&) noexcept = default;
TokenTemplate::~TokenTemplate() = default;

TokenList TokenTemplate::expand(std::initializer_list<TemplateBinding> args,
                                SourceSpan span) const {
  TokenList out;
  program_->expand(out, args.begin(), args.size(), span, true);
  return out;
}

TokenList TokenTemplate::expand(const std::vector<TemplateBinding>& args, SourceSpan span) const {
  TokenList out;
  program_->expand(out, args.data(), args.size(), span, false);
  return out;
}

void TokenTemplate::expand_into(TokenList& out, std::initializer_list<TemplateBinding> args,
                                SourceSpan span) const {
  program_->expand(out, args.begin(), args.size(), span, true);
}

const std::vector<std::string>& TokenTemplate::hole_names() const {
  return program_->holes;
}

TokenNode format_ident(std::string_view pattern, uint64_t n, SourceSpan span) {
  size_t at = pattern.find("{}");
  if (at == std::string_view::npos || pattern.find("{}", at + 2) != std::string_view::npos) {
    throw InternalError("identifier pattern `" + std::string(pattern) + "` needs exactly one `{}`");
  }
  std::string text(pattern.substr(0, at));
  text += std::to_string(n);
  text += pattern.substr(at + 2);
  return make_ident(text, span);
}

}  // namespace korvo::platform
