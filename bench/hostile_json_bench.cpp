// Hostile JSON against every reader of outside input, each text about 1 MiB:
//   WorstRefusal       every reader on every hostile text (after one untimed pass); "worst_ms"
//                      is the slowest single refusal in thread CPU time (target: under 50 ms),
//                      named in the label; "worst_wall_ms" the slowest in wall time
//   PassOverText       the floor: one pass over the same bytes (counting a character)
//   CanonicalWide/N    parse and canonical text of an object of N members, each name given
//                      twice (the work behind a binding hash were the text not bounded)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "common/json.hpp"
#include "ipc/signed_message.hpp"
#include "json/hostile_json.hpp"

namespace velmorant {
namespace {

constexpr std::size_t kTextBytes = std::size_t{1} << 20;

double thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const std::vector<testing::HostileText>& texts() {
  static const auto all = testing::hostile_texts_of_size(kTextBytes);
  return all;
}

void WorstRefusal(benchmark::State& state) {
  const auto readers = testing::outside_readers();
  // One untimed pass first: the process's first touch of this much fresh heap (page faults)
  // is not the readers' cost.
  for (const auto& reader : readers)
    for (const auto& hostile : texts()) benchmark::DoNotOptimize(reader.accepts(hostile.text));
  double worst = 0;       // thread CPU time: the work, not waits for a busy machine
  double worst_wall = 0;  // wall time, waits included
  std::string worst_name;
  for (auto _ : state) {
    for (const auto& reader : readers) {
      for (const auto& hostile : texts()) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_seconds();
        const bool accepted = reader.accepts(hostile.text);
        const double cpu = thread_cpu_seconds() - cpu_start;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (accepted) state.SkipWithError("a hostile text was accepted");
        worst_wall = std::max(worst_wall, seconds);
        if (cpu > worst) {
          worst = cpu;
          worst_name = reader.name + " / " + hostile.name;
        }
      }
    }
  }
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["worst_wall_ms"] = worst_wall * 1e3;
  state.SetLabel("slowest: " + worst_name);
}

void PassOverText(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& hostile : texts()) n += static_cast<std::size_t>(std::count(hostile.text.begin(), hostile.text.end(), '"'));
    benchmark::DoNotOptimize(n);
  }
}

void CanonicalWide(benchmark::State& state) {
  const auto members = static_cast<std::size_t>(state.range(0));
  std::string text = "{";
  for (std::size_t round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < members; ++i) {
      if (text.size() > 1) text += ',';
      text += "\"m";
      text += std::to_string(i);
      text += "\":";
      text += std::to_string(round);
    }
  text += "}";
  for (auto _ : state) {
    const auto value = json::parse(text);
    if (!value) state.SkipWithError("the wide text did not parse");
    auto canonical = ipc::canonical_json(*value);
    benchmark::DoNotOptimize(canonical);
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(WorstRefusal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PassOverText)->Unit(benchmark::kMillisecond);
BENCHMARK(CanonicalWide)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace
}  // namespace velmorant

BENCHMARK_MAIN();
