// Vault costs beside their floor, measured in the same run:
//   Argon2idFloor      one bare crypto_pwhash (Argon2id) run with the vault's parameters
//                      (64 MiB, 3 passes), libsodium initialised first as it requires
//   UnlockOneWallet    a whole unlock of the only wallet (read, parse, Argon2id, keyring, AES)
//   ListPublic/N       listing a vault of N wallets
//   UnlockAmong/N      unlocking the last of N wallets
//   UnlockOverFloor    unlock and floor alternating; its "ratio" counter is unlock / floor
// Every unlock runs exactly one Argon2id, so UnlockOneWallet / Argon2idFloor is the overhead
// ratio; ListPublic and UnlockAmong at 1, 10, 100 and 1000 wallets show the growth.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "secure_storage/in_memory_keychain.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_store.hpp"
#include "wallet/random_wallet.hpp"

namespace velmorant {
namespace {

const Secret& bench_password() {
  static const Secret password = Secret::copy_of(std::string_view("correct horse battery staple"));
  return password;
}

Wallet random_wallet() {
  Wallet wallet = testing::random_wallet(
      Secret::copy_of(std::string_view("legal winner thank year wave sausage worth useful legal winner thank yellow")),
      Secret(), "Velmorant Wallet");
  return wallet;
}

// A vault of n wallets whose last one can be unlocked. The others are copies of a real
// entry under other ids: their size and shape are those of real entries, and building
// them costs no Argon2id run each.
struct Vault {
  std::filesystem::path dir;
  testing::InMemoryProtection protection;
  std::optional<VaultStore> store;
  std::string last_id;

  explicit Vault(std::size_t n) {
    dir = std::filesystem::temp_directory_path() /
          ("velmorant-vault-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    std::filesystem::remove_all(dir);
    const auto path = dir / "velmorant-vault.json";
    protection = testing::make_in_memory_protection(path);
    store.emplace(*VaultStore::open(path, protection.provider));
    const Wallet wallet = random_wallet();
    VaultEntry entry = *vault::encrypt(wallet, bench_password(), *protection.provider);
    VaultFile file;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      VaultEntry copy = entry;
      const auto digest = hash::sha256(as_bytes(std::to_string(i)));
      copy.wallet_id = codec::hex_encode(ByteView(digest.data(), 16));
      copy.public_info.wallet_id = copy.wallet_id;
      file.wallets.push_back(std::move(copy));
    }
    last_id = entry.wallet_id;
    file.wallets.push_back(std::move(entry));
    if (!store->atomic_write(file)) std::abort();
  }
  ~Vault() { std::filesystem::remove_all(dir); }
};

// The floor: libsodium's Argon2id called directly (main initialised libsodium), not through
// the library, so a library that skipped initialisation would show above it.
bool floor_hash(std::array<std::uint8_t, 32>& out) {
  static const Bytes salt(16, 7);
  const Secret& password = bench_password();
  return crypto_pwhash(out.data(), out.size(), reinterpret_cast<const char*>(password.data()), password.size(),
                       salt.data(), 3, std::size_t{65536} * 1024, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void Argon2idFloor(benchmark::State& state) {
  std::array<std::uint8_t, 32> key{};
  for (auto _ : state) {
    if (!floor_hash(key)) state.SkipWithError("crypto_pwhash failed");
    benchmark::DoNotOptimize(key);
  }
}

void UnlockOneWallet(benchmark::State& state) {
  Vault vault(1);
  for (auto _ : state) {
    auto wallet = vault.store->unlock(vault.last_id, bench_password());
    if (!wallet) state.SkipWithError("unlock failed");
    benchmark::DoNotOptimize(wallet);
  }
}

// Unlock and bare Argon2id alternating, so both see the same machine load; reports the
// ratio of their mean times (the target is at most 1.10).
void UnlockOverFloor(benchmark::State& state) {
  Vault vault(1);
  std::array<std::uint8_t, 32> key{};
  double unlock_seconds = 0;
  double floor_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto wallet = vault.store->unlock(vault.last_id, bench_password());
    auto middle = std::chrono::steady_clock::now();
    const bool floor_ok = floor_hash(key);
    auto end = std::chrono::steady_clock::now();
    if (!wallet || !floor_ok) state.SkipWithError("unlock or floor failed");
    unlock_seconds += std::chrono::duration<double>(middle - start).count();
    floor_seconds += std::chrono::duration<double>(end - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["unlock_ms"] = unlock_seconds / n * 1e3;
  state.counters["floor_ms"] = floor_seconds / n * 1e3;
  state.counters["ratio"] = floor_seconds > 0 ? unlock_seconds / floor_seconds : 0;
}

void ListPublic(benchmark::State& state) {
  Vault vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto listed = vault.store->list_public();
    if (!listed) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(listed);
  }
  state.SetComplexityN(state.range(0));
}

void UnlockAmong(benchmark::State& state) {
  Vault vault(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto wallet = vault.store->unlock(vault.last_id, bench_password());
    if (!wallet) state.SkipWithError("unlock failed");
    benchmark::DoNotOptimize(wallet);
  }
}

BENCHMARK(Argon2idFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(UnlockOneWallet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(UnlockOverFloor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ListPublic)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(UnlockAmong)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant

int main(int argc, char** argv) {
  // libsodium requires this before any other call; the floor must run at its real speed.
  if (sodium_init() < 0) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
