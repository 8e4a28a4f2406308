// Cost of building a wallet's keys from its recovery phrase, beside its floor: the one
// PBKDF2-HMAC-SHA512 of 2048 rounds that BIP39 requires and no implementation can skip.
// Prints each figure, the floor measured in the same run, and their ratio.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bitcoin/account.hpp"
#include "wallet/keys.hpp"

namespace {

// Each figure is the fastest of five repetitions: on a shared machine the minimum is the
// measure least disturbed by other work, for the floor and the subject alike.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

void BM_Floor_Pbkdf2Sha512x2048(benchmark::State& state) {
  const std::string password = kPhrase;
  const std::string salt = "mnemonic";
  std::array<unsigned char, 64> out{};
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      2048, EVP_sha512(), static_cast<int>(out.size()), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Floor_Pbkdf2Sha512x2048)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

void BM_PhraseToWallet(benchmark::State& state) {
  for (auto _ : state) {
    auto w = velmorant::wallet::from_mnemonic_with_passphrase(kPhrase, "");
    if (!w) state.SkipWithError("wallet build failed");
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_PhraseToWallet)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

void BM_Bip84Account(benchmark::State& state) {
  for (auto _ : state) {
    auto a = velmorant::bitcoin::derive_public_account(kPhrase, "", "signet");
    if (!a) state.SkipWithError("account derivation failed");
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_Bip84Account)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

// Keeps every run's CPU time per iteration (single-threaded work: CPU time is not
// disturbed by other processes the way wall time is) so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred)
        micros_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& micros() const { return micros_; }

 private:
  std::map<std::string, double> micros_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& m = reporter.micros();
  const auto floor = m.find("BM_Floor_Pbkdf2Sha512x2048");
  if (floor == m.end() || floor->second <= 0) return 0;
  std::printf("\nfloor (one PBKDF2-HMAC-SHA512, 2048 rounds): %.1f us CPU, fastest of 5\n", floor->second);
  for (const char* name : {"BM_PhraseToWallet", "BM_Bip84Account"}) {
    const auto it = m.find(name);
    if (it == m.end()) continue;
    std::printf("%-18s %8.1f us  = %.3f x floor%s\n", name, it->second, it->second / floor->second,
                std::string(name) == "BM_PhraseToWallet" ? "  (target <= 1.3)" : "");
  }
  return 0;
}
