#pragma once
// A security session over a vault in a temporary directory, the in-memory keychain, a
// manual clock and service keys whose secrets the tests hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "common/codec.hpp"
#include "ipc/core_state.hpp"
#include "secure_storage/in_memory_keychain.hpp"
#include "signing/ed25519.hpp"
#include "wallet/keys.hpp"

namespace velmorant::testing {

inline constexpr std::string_view kAbandonPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
inline constexpr std::string_view kZooPhrase = "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong";
inline constexpr std::string_view kPassword = "Correct-Horse-9";

// A service key pair made from a fixed seed byte.
inline ed25519::SigningKey service_key(std::uint8_t seed_byte) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(seed_byte);
  return ed25519::SigningKey::from_seed(seed);
}

inline std::string public_hex(const ed25519::SigningKey& key) { return codec::hex_encode(key.public_key()); }

class CoreFixture : public ::testing::Test {
 protected:
  CoreFixture()
      : send_key(service_key(0x51)), restore_key(service_key(0x52)), profile_key(service_key(0x53)) {}

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("velmorant-core-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vault_path = dir / "velmorant-vault.json";
    protection = make_in_memory_protection(vault_path);
    ServiceKeys keys{public_hex(send_key), public_hex(restore_key), public_hex(profile_key)};
    core = std::make_unique<ipc::CoreState>(store(), std::move(keys), environment());
  }
  void TearDown() override {
    core.reset();
    std::filesystem::remove_all(dir);
  }

  // Another handle on the same vault (the store holds no state).
  VaultStore store() const { return *VaultStore::open(vault_path, protection.provider); }

  ipc::SessionEnvironment environment() {
    return ipc::SessionEnvironment{
        [this] { return clock.monotonic; },
        [this] { return clock.wall; },
        [this](std::span<std::uint8_t> out) {
          for (auto& b : out) b = static_cast<std::uint8_t>(rng());
        },
    };
  }

  // Stores a full wallet of the phrase with the password, backup verified; returns its id.
  std::string store_wallet(std::string_view phrase = kAbandonPhrase, std::string_view password = kPassword,
                           bool backup_verified = true) {
    auto wallet = wallet::from_mnemonic_with_passphrase(phrase, "");
    EXPECT_TRUE(wallet);
    wallet->public_info.backup_verified = backup_verified;
    EXPECT_TRUE(store().save_wallet(*wallet, Secret::copy_of(password)));
    return wallet->public_info.wallet_id;
  }

  // Stores a full wallet of the abandon phrase under the BIP39 passphrase "old passphrase",
  // marked as one whose passphrase awaits migration (backup verified); returns its id.
  std::string store_legacy_wallet() {
    auto legacy = wallet::from_mnemonic_with_passphrase(kAbandonPhrase, "old passphrase");
    if (!legacy) {
      ADD_FAILURE() << legacy.error().message();
      return {};
    }
    legacy->public_info.backup_verified = true;
    legacy->private_wallet.legacy_passphrase = true;
    EXPECT_TRUE(store().save_wallet(*legacy, Secret::copy_of(kPassword)));
    return legacy->public_info.wallet_id;
  }

  // Stores and unlocks a wallet; returns its id.
  std::string unlocked_wallet(std::string_view phrase = kAbandonPhrase) {
    const std::string id = store_wallet(phrase);
    auto info = core->unlock_wallet(id, Secret::copy_of(kPassword));
    EXPECT_TRUE(info) << (info ? "" : info.error().message());
    return id;
  }

  void advance(std::chrono::milliseconds d) { clock.advance(d); }

  static int& counter() {
    static int n = 0;
    return n;
  }

  ed25519::SigningKey send_key;
  ed25519::SigningKey restore_key;
  ed25519::SigningKey profile_key;
  std::filesystem::path dir;
  std::filesystem::path vault_path;
  InMemoryProtection protection;
  ipc::ManualClock clock;
  std::mt19937_64 rng{42};
  std::unique_ptr<ipc::CoreState> core;
};

}  // namespace velmorant::testing
