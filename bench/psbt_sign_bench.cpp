// Validating and signing an approved PSBT of 1, 10, 100 and 500 inputs, beside its floor
// measured in the same run:
//   SignPerInputFloor   one libsecp256k1 ECDSA signature + one BIP143 signature hash + one
//                       BIP32 child-key derivation (the least work an input can cost)
//   ApproveAndSign/N    the whole call: envelope check, two PSBT reads, seed and master key,
//                       every check, every signature
// The summary prints the marginal cost per input, (T500 - T100) / 400 and (T100 - T10) / 90,
// so the fixed seed derivation does not hide growth, with its ratio to the floor. Targets:
// both marginal costs within 1.2 of each other (no quadratic growth) and at most 2x the floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "bitcoin/account.hpp"
#include "bitcoin/approved_psbt.hpp"
#include "bitcoin/bip32.hpp"
#include "bitcoin/ecdsa.hpp"
#include "bitcoin/psbt_scenario.hpp"
#include "bitcoin/secp.hpp"
#include "bitcoin/sighash.hpp"

namespace velmorant::bitcoin {
namespace {

constexpr auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1900000000));

struct Prepared {
  testing::Scenario scenario;
  std::string psbt;
  ApprovalEnvelope envelope;
  std::string key;
};

const Prepared& prepared(std::size_t inputs) {
  static std::map<std::size_t, Prepared> cache;
  auto found = cache.find(inputs);
  if (found == cache.end()) {
    Prepared p{testing::standard_scenario(inputs), {}, {}, {}};
    const auto service = testing::test_service_key();
    p.psbt = p.scenario.psbt_base64();
    p.envelope = testing::sign_approval(p.scenario.approval(), service);
    p.key = testing::hex_key_of(service);
    found = cache.emplace(inputs, std::move(p)).first;
  }
  return found->second;
}

void ApproveAndSign(benchmark::State& state) {
  const Prepared& p = prepared(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto signed_psbt = verify_and_sign_approved_psbt(p.scenario.phrase, "", p.envelope, p.psbt,
                                                     p.scenario.wallet_id, p.key, kNow);
    if (!signed_psbt) state.SkipWithError(signed_psbt.error().message().c_str());
    benchmark::DoNotOptimize(signed_psbt);
  }
}

void SignPerInputFloor(benchmark::State& state) {
  const testing::Scenario s = testing::standard_scenario(10);
  const auto master_key = master(s.phrase, "", s.network);
  const auto branch = bip32::derive_path(*master_key, *bip32::parse_path("m/84'/1'/0'/0"));
  const auto tx = Psbt::parse(s.psbt_bytes())->unsigned_tx();
  const SegwitV0Sighasher hasher(tx);
  const Bytes script_code = p2wpkh_script_code(ByteView(s.inputs[0].script).subspan(2));
  std::uint32_t index = 0;
  for (auto _ : state) {
    auto child = bip32::derive_child(*branch, index % 1000);
    auto sighash = hasher.signature_hash(index % tx.inputs.size(), script_code, 100000, kSighashAll);
    auto sig = ecdsa_sign_der(secp::context(), child->secret_key.bytes(), *sighash);
    benchmark::DoNotOptimize(sig);
    ++index;
  }
}

BENCHMARK(SignPerInputFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApproveAndSign)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Keeps each run's real time per iteration (in microseconds) for the summary.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      micros[run.benchmark_name()] = seconds * 1e6;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> micros;
};

}  // namespace
}  // namespace velmorant::bitcoin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velmorant::bitcoin::Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto& m = recorder.micros;
  const auto t = [&](const char* name) { return m.count(name) ? m[name] : -1.0; };
  const double floor = t("SignPerInputFloor");
  const double t10 = t("ApproveAndSign/10"), t100 = t("ApproveAndSign/100"), t500 = t("ApproveAndSign/500");
  if (floor > 0 && t10 > 0 && t100 > 0 && t500 > 0) {
    const double high = (t500 - t100) / 400.0;
    const double low = (t100 - t10) / 90.0;
    std::printf("\nper-input floor (ECDSA + BIP143 hash + child derivation): %8.2f us\n", floor);
    std::printf("marginal per input, 100 -> 500 inputs:                    %8.2f us  (%.2fx floor)\n", high,
                high / floor);
    std::printf("marginal per input,  10 -> 100 inputs:                    %8.2f us  (%.2fx floor)\n", low,
                low / floor);
    std::printf("growth (100->500 over 10->100):                           %8.2f   (target <= 1.2)\n",
                high / low);
  }
  benchmark::Shutdown();
  return 0;
}
