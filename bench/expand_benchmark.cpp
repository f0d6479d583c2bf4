// Expansion speed of the derives against the floor every derive pays anyway.
//
// Each corpus item (bench/corpus/*.rs, one item each, as the compiler hands it
// to a derive) is measured four ways per derive:
//   <derive>/entry/<item>       the C entry point: decode, expand, encode
//   <derive>/expand/<item>      the expansion alone, token list in and out
//   <derive>/floor_lex/<item>   lex the input and output texts, copy both lists
//   <derive>/floor_wire/<item>  wire encode + decode of the input and output, as records
// The floors use the same input and the same output tokens the derive produced,
// so the table printed after the run gives each item's ratio to its floors.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/lexer.hpp"
#include "platform/token.hpp"
#include "platform/wire.hpp"
#include "src/ffi.hpp"
#include "src/lib.hpp"

extern "C" uint32_t korvo_derive_serialize(const korvo::platform::WireTokens* in,
                                           KorvoOutput* out) noexcept;
extern "C" uint32_t korvo_derive_deserialize(const korvo::platform::WireTokens* in,
                                             KorvoOutput* out) noexcept;

namespace korvo::bench {
namespace {

using platform::TokenList;
using platform::TokenNode;
using platform::WireBuffer;
using platform::WireTokens;

using CEntry = uint32_t (*)(const WireTokens*, KorvoOutput*) noexcept;

struct Derive {
  const char* name;
  ffi::Expansion expand;
  CEntry entry;
};

const Derive k_derives[] = {
    {"serialize", derive_serialize, korvo_derive_serialize},
    {"deserialize", derive_deserialize, korvo_derive_deserialize},
};

// Realistic shapes, in the order the table lists them.
const char* const k_items[] = {"small_struct",  "wide_struct",   "generic_struct",
                               "external_enum", "internal_enum", "remote_struct"};

// Token trees, a group counting once besides its children.
size_t count_tokens(const TokenList& list) {
  size_t n = 0;
  for (const TokenNode& node : list) n += 1 + (node.is_group() ? count_tokens(node.children) : 0);
  return n;
}

// A top-level `compile_error!` means the derive rejected the item: the figure
// would measure the error path, so the table flags it.
bool is_error_expansion(const TokenList& list) {
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i].is_ident("compile_error") && list[i + 1].is_punct('!')) return true;
  }
  return false;
}

// An expansion without any `impl` is a stub (a derive not written yet).
bool has_impl(const TokenList& list) {
  for (const TokenNode& node : list) {
    if (node.is_ident("impl") || (node.is_group() && has_impl(node.children))) return true;
  }
  return false;
}

WireTokens view(const WireBuffer& b, uint32_t span_count) {
  return WireTokens{b.records.data(), b.records.size(), b.text.data(), b.text.size(), span_count};
}

// One item and, per derive, what it expands to. Built once, before timing.
struct Case {
  std::string item;
  std::string input_text;
  platform::LexOptions input_options;
  TokenList input;
  uint32_t span_count = 1;
  WireBuffer input_wire;
  struct Output {
    TokenList tokens;
    std::string text;  // re-lexable source text of `tokens`
    std::string failure;
    bool rejected = false;
  };
  std::vector<Output> outputs;  // one per k_derives entry
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Case load_case(const std::string& dir, const std::string& item) {
  Case c;
  c.item = item;
  c.input_text = read_file(dir + "/" + item + ".rs");
  // Distinct spans, as the compiler's token stream has one span per token.
  c.input_options.distinct_spans = true;
  c.input_options.first_span = 1;
  std::vector<platform::SpanPos> positions;
  c.input_options.positions = &positions;
  c.input = platform::lex_or_throw(c.input_text, c.input_options);
  c.input_options.positions = nullptr;
  c.span_count = static_cast<uint32_t>(positions.size() + 1);
  c.input_wire = platform::encode_tokens(c.input, c.span_count);
  for (const Derive& d : k_derives) {
    Case::Output out;
    try {
      out.tokens = d.expand(c.input);
      out.text = platform::to_string(out.tokens);
      out.rejected = is_error_expansion(out.tokens);
      platform::lex_or_throw(out.text);
    } catch (const std::exception& e) {
      out.failure = e.what();
    }
    c.outputs.push_back(std::move(out));
  }
  return c;
}

// The bm_ functions stay out of line: count_instructions.py has callgrind
// collect inside exactly one of them.
[[gnu::noinline]] void bm_entry(benchmark::State& state, const Case& c, size_t d) {
  const Case::Output& out = c.outputs[d];
  if (!out.failure.empty()) return state.SkipWithError(out.failure.c_str());
  WireTokens in = view(c.input_wire, c.span_count);
  for (auto _ : state) {
    KorvoOutput reply{};
    uint32_t status = k_derives[d].entry(&in, &reply);
    benchmark::DoNotOptimize(reply.record_count);
    korvo_free_buffer(reply.owner);
    if (status != KORVO_OK) return state.SkipWithError("the entry point failed");
  }
}

[[gnu::noinline]] void bm_expand(benchmark::State& state, const Case& c, size_t d) {
  const Case::Output& out = c.outputs[d];
  if (!out.failure.empty()) return state.SkipWithError(out.failure.c_str());
  for (auto _ : state) {
    TokenList result = k_derives[d].expand(c.input);
    benchmark::DoNotOptimize(result.data());
  }
}

[[gnu::noinline]] void bm_floor_lex(benchmark::State& state, const Case& c, size_t d) {
  const Case::Output& out = c.outputs[d];
  if (!out.failure.empty()) return state.SkipWithError(out.failure.c_str());
  for (auto _ : state) {
    auto input = platform::lex(c.input_text, c.input_options);
    auto output = platform::lex(out.text);
    TokenList input_copy = platform::get<TokenList>(input);
    TokenList output_copy = platform::get<TokenList>(output);
    benchmark::DoNotOptimize(input_copy.data());
    benchmark::DoNotOptimize(output_copy.data());
  }
}

[[gnu::noinline]] void bm_floor_wire(benchmark::State& state, const Case& c, size_t d) {
  const Case::Output& out = c.outputs[d];
  if (!out.failure.empty()) return state.SkipWithError(out.failure.c_str());
  for (auto _ : state) {
    WireBuffer in_wire = platform::encode_tokens(c.input, c.span_count);
    TokenList in_list = platform::decode_tokens(view(in_wire, c.span_count));
    // As records: the decoder reads what the compiler sends, never text runs.
    WireBuffer out_wire =
        platform::encode_tokens(out.tokens, c.span_count, platform::WireRuns::RecordsOnly);
    TokenList out_list = platform::decode_tokens(view(out_wire, c.span_count));
    benchmark::DoNotOptimize(in_list.data());
    benchmark::DoNotOptimize(out_list.data());
  }
}

// Collects every run and prints the ratio table when the run ends.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(const std::vector<Case>& cases)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), cases_(cases) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // Interference on a shared machine only ever adds time: the fastest
      // repetition is the best estimate.
      bool minimum = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (run.run_type == Run::RT_Aggregate && !minimum) continue;
      std::string name = run.run_name.function_name;
      // The minimum, when repetitions were asked for, wins over single runs.
      if (minimum || !minima_.count(name)) {
        // CPU time: on a shared machine, waiting for a core is not the derive's cost.
        times_ns_[name] = run.GetAdjustedCPUTime() * to_ns(run.time_unit);
        if (minimum) minima_[name] = true;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (size_t d = 0; d < std::size(k_derives); ++d) print_table(d);
  }

 private:
  static double to_ns(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kSecond:
        return 1e9;
    }
    return 1;
  }

  double time(const std::string& derive, const char* what, const std::string& item) const {
    auto it = times_ns_.find(derive + "/" + what + "/" + item);
    return it == times_ns_.end() ? -1 : it->second;
  }

  void print_table(size_t d) const {
    const std::string derive = k_derives[d].name;
    std::printf(
        "\n%s: per item, CPU ns, fastest repetition (ratios: entry point / floor; target <= 1.3)\n",
        derive.c_str());
    std::printf("%-15s %6s %7s %10s %10s %10s %10s %8s %8s %9s  %s\n", "item", "in_tok", "out_tok",
                "entry", "expand", "floor_lex", "floor_wire", "/lex", "/wire", "ns/outtok", "note");
    double sums[4] = {0, 0, 0, 0};
    size_t in_total = 0, out_total = 0;
    bool complete = true;
    for (const Case& c : cases_) {
      const Case::Output& out = c.outputs[d];
      double t[4] = {time(derive, "entry", c.item), time(derive, "expand", c.item),
                     time(derive, "floor_lex", c.item), time(derive, "floor_wire", c.item)};
      size_t in_tok = count_tokens(c.input), out_tok = count_tokens(out.tokens);
      std::string note = !out.failure.empty()    ? "failed: " + out.failure.substr(0, 60)
                         : out.rejected          ? "expands to compile_error!"
                         : out_tok == 0          ? "expands to nothing"
                         : !has_impl(out.tokens) ? "stub: no impl generated"
                                                 : "";
      if (std::any_of(std::begin(t), std::end(t), [](double x) { return x < 0; })) {
        std::printf("%-15s %6zu %7zu %10s  %s\n", c.item.c_str(), in_tok, out_tok, "-",
                    note.empty() ? "not run" : note.c_str());
        complete = false;
        continue;
      }
      for (int i = 0; i < 4; ++i) sums[i] += t[i];
      in_total += in_tok;
      out_total += out_tok;
      print_row(c.item, in_tok, out_tok, t, note);
    }
    if (complete && !cases_.empty()) print_row("corpus (sum)", in_total, out_total, sums, "");
  }

  static void print_row(const std::string& name, size_t in_tok, size_t out_tok, const double t[4],
                        const std::string& note) {
    std::printf("%-15s %6zu %7zu %10.0f %10.0f %10.0f %10.0f %7.2fx %7.2fx %9.2f  %s\n",
                name.c_str(), in_tok, out_tok, t[0], t[1], t[2], t[3], t[0] / t[2], t[0] / t[3],
                out_tok ? t[0] / static_cast<double>(out_tok) : 0.0, note.c_str());
  }

  const std::vector<Case>& cases_;
  std::map<std::string, double> times_ns_;
  std::map<std::string, bool> minima_;
};

// `iterations` > 0 fixes the iteration count, for instruction counting under
// callgrind where timing-driven iteration counts would vary.
void register_all(const std::vector<Case>& cases, int64_t iterations) {
  using Fn = void (*)(benchmark::State&, const Case&, size_t);
  const std::pair<const char*, Fn> kinds[] = {{"entry", bm_entry},
                                              {"expand", bm_expand},
                                              {"floor_lex", bm_floor_lex},
                                              {"floor_wire", bm_floor_wire}};
  for (size_t d = 0; d < std::size(k_derives); ++d) {
    for (const Case& c : cases) {
      double out_tok = static_cast<double>(count_tokens(c.outputs[d].tokens));
      for (const auto& [kind, fn] : kinds) {
        std::string name = std::string(k_derives[d].name) + "/" + kind + "/" + c.item;
        auto* b = benchmark::RegisterBenchmark(
            name.c_str(), [&c, d, fn = fn, out_tok](benchmark::State& state) {
              fn(state, c, d);
              // Seconds per output token: the item's time spread over what it produced.
              if (out_tok > 0) {
                state.counters["per_out_tok"] =
                    benchmark::Counter(out_tok, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
              }
            });
        b->ComputeStatistics("min", [](const std::vector<double>& v) {
          return *std::min_element(v.begin(), v.end());
        });
        if (iterations > 0) b->Iterations(iterations);
      }
    }
  }
}

}  // namespace
}  // namespace korvo::bench

int main(int argc, char** argv) {
  using namespace korvo::bench;
  const char* dir = KORVO_BENCH_CORPUS_DIR;
  std::vector<Case> cases;
  try {
    for (const char* item : k_items) cases.push_back(load_case(dir, item));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "expand_benchmark: %s\n", e.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  int64_t iterations = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--iterations=")) {
      iterations = std::stoll(std::string(arg.substr(13)));
    } else if (arg == "--print_expansions") {
      // What is being measured, to check the corpus expands as intended.
      for (const Case& c : cases) {
        for (size_t d = 0; d < std::size(k_derives); ++d) {
          const Case::Output& out = c.outputs[d];
          std::printf("== %s %s\n%s\n", k_derives[d].name, c.item.c_str(),
                      out.failure.empty() ? out.text.c_str() : out.failure.c_str());
        }
      }
      return 0;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all(cases, iterations);
  RatioReporter reporter(cases);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
