#pragma once
// The public and private records of a wallet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "signing/ed25519.hpp"

namespace velmorant {

enum class WalletKind : std::uint8_t { full, watch_only };

struct WalletCapabilities {
  bool can_unlock = true;
  bool can_sign = true;
  bool can_authenticate = true;
  bool can_bind_server = true;
  bool can_withdraw = true;

  static WalletCapabilities all() { return {}; }
  static WalletCapabilities none() { return {false, false, false, false, false}; }
  friend bool operator==(const WalletCapabilities&, const WalletCapabilities&) = default;
};

inline constexpr std::string_view kClassicalSuite = "VELMORANT-CLASSICAL-v1";
inline constexpr std::string_view kWatchOnlySuite = "VELMORANT-WATCH-ONLY-v1";

struct PublicWalletInfo {
  std::string wallet_id;
  std::string wallet_name;
  std::string wallet_identity_public_key;
  std::string transaction_public_key;
  std::string device_public_key;
  std::string velmorant_address;
  std::string bitcoin_test_account;
  std::uint8_t protocol_version = 1;
  std::string crypto_suite;
  bool backup_verified = false;
  WalletKind wallet_kind = WalletKind::full;
  WalletCapabilities capabilities;
  std::optional<std::string> watch_only_source;
  std::optional<std::string> watch_only_format;
  std::optional<std::string> watch_only_network;

  PublicWalletInfo clone() const { return *this; }
  friend bool operator==(const PublicWalletInfo&, const PublicWalletInfo&) = default;
};

// The secret half of a full wallet. Never copied; wipes its texts and keys when released.
struct PrivateWallet {
  Secret mnemonic;
  Secret bip39_passphrase;
  ed25519::SigningKey identity_key;
  ed25519::SigningKey transaction_key;
  ed25519::SigningKey device_key;
  bool legacy_passphrase = false;

  PrivateWallet(Secret mnemonic, Secret bip39_passphrase, ed25519::SigningKey identity_key,
                ed25519::SigningKey transaction_key, ed25519::SigningKey device_key)
      : mnemonic(std::move(mnemonic)),
        bip39_passphrase(std::move(bip39_passphrase)),
        identity_key(std::move(identity_key)),
        transaction_key(std::move(transaction_key)),
        device_key(std::move(device_key)) {}
  PrivateWallet(PrivateWallet&&) noexcept = default;
  PrivateWallet& operator=(PrivateWallet&&) noexcept = default;
  // Wipes the phrase, then the passphrase; the keys wipe themselves afterwards.
  ~PrivateWallet() {
    mnemonic.clear();
    bip39_passphrase.clear();
  }
};

// An unlocked full wallet.
struct Wallet {
  PublicWalletInfo public_info;
  PrivateWallet private_wallet;
};

namespace wallet {
std::string default_wallet_name();
}

// JSON form: the 15 keys in table order, compact.
json::Value to_json(const PublicWalletInfo& info);
json::Value to_json(const WalletCapabilities& caps);
std::string write_json(const PublicWalletInfo& info);
std::string write_json(const std::vector<PublicWalletInfo>& infos);

// Readers; a failure is the reader's message (callers wrap it into Serialization).
std::expected<PublicWalletInfo, std::string> public_wallet_info_from_json(const json::Value& value);
std::expected<WalletCapabilities, std::string> capabilities_from_json(const json::Value& value);

std::string_view wallet_kind_name(WalletKind kind);

}  // namespace velmorant
