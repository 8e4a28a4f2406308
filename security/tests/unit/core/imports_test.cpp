// Restoring a wallet from a portable backup or a recovery package through the session.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/aead.hpp"
#include "common/codec.hpp"
#include "common/random.hpp"
#include "unit/core/core_fixture.hpp"
#include "vault/portable_backup.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_file.hpp"
#include "vault/vault_key.hpp"
#include "wallet/keys.hpp"

namespace velmorant::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kBackupPassword = "a long backup password 7";
constexpr std::string_view kLocalPassword = "New-Local-Password-1";

Secret secret(std::string_view text) { return Secret::copy_of(text); }

class Imports : public CoreFixture {
 protected:
  // Exports the unlocked wallet both ways, then removes it from the vault.
  void export_and_remove(const std::string& id) {
    auto text = core->export_portable_backup(secret(kBackupPassword), secret(kPassword));
    ASSERT_TRUE(text) << text.error().message();
    backup = *text;
    auto package = core->export_recovery_package(secret(kPassword));
    ASSERT_TRUE(package) << package.error().message();
    package_text = package->package;
    recovery_key = std::string(package->recovery_key.view());
    ASSERT_TRUE(core->remove_wallet(id, secret(kPassword)));
  }

  std::string vault_text() const {
    std::ifstream in(vault_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string backup;
  std::string package_text;
  std::string recovery_key;
};

// Both imports store, select and unlock the wallet like a committed restore, replacing a
// wallet unlocked before and dropping the old server binding.
TEST_F(Imports, StoredSelectedAndUnlocked) {
  const std::string id = unlocked_wallet();
  export_and_remove(id);

  for (int path = 0; path < 2; ++path) {
    SCOPED_TRACE(path == 0 ? "backup" : "package");
    const std::string other = unlocked_wallet(kZooPhrase);
    ASSERT_TRUE(core->bind_server_wallet(other, "0f8fad5b-d9cb-469f-a165-70867728950e"));
    auto imported = path == 0 ? core->import_portable_backup(backup, secret(kBackupPassword), secret(kLocalPassword),
                                                             "From Backup")
                              : core->import_recovery_package(package_text, secret(" " + recovery_key + "\n"),
                                                              secret(kLocalPassword), "Recovered Wallet");
    ASSERT_TRUE(imported) << imported.error().message();
    EXPECT_EQ(imported->wallet_id, id);
    EXPECT_EQ(imported->wallet_name, path == 0 ? "From Backup" : "Recovered Wallet");
    EXPECT_TRUE(imported->backup_verified);
    EXPECT_EQ(core->active_wallet_id(), id);
    EXPECT_TRUE(core->has_current_wallet());
    EXPECT_FALSE(core->server_wallet_id());
    EXPECT_EQ(core->lock_policy().state, LockState::Unlocked);
    EXPECT_EQ(core->public_wallet_info()->wallet_id, id);

    // The new password is the wallet's vault password from now on.
    core->lock_wallet();
    EXPECT_EQ(core->unlock_wallet(id, secret(kPassword)).error(), SecurityError::vault_authentication_failed());
    advance(2s);
    ASSERT_TRUE(core->unlock_wallet(id, secret(kLocalPassword)));
    ASSERT_TRUE(core->remove_wallet(id, secret(kLocalPassword)));
  }
}

// A wrong backup password or recovery key counts like a wrong vault password and starts a
// lockout, during which no import runs; format errors are not counted. Nothing is stored.
TEST_F(Imports, WrongSecretsAreCountedAndTheLockoutHolds) {
  const std::string id = unlocked_wallet();
  export_and_remove(id);
  const std::string before = vault_text();

  EXPECT_EQ(core->import_portable_backup("{", secret(kBackupPassword), secret(kLocalPassword), "W").error().message(),
            "serialization error: " + json::parse("{").error());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);

  EXPECT_EQ(core->import_portable_backup(backup, secret("a long backup password 8"), secret(kLocalPassword), "W")
                .error(),
            SecurityError::vault_authentication_failed());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
  EXPECT_EQ(core->import_portable_backup(backup, secret(kBackupPassword), secret(kLocalPassword), "W").error(),
            SecurityError::security_hold());
  EXPECT_EQ(core->import_recovery_package(package_text, secret(recovery_key), secret(kLocalPassword), "W").error(),
            SecurityError::security_hold());

  advance(2s);
  // Not a recovery key at all: counted without a key derivation.
  EXPECT_EQ(core->import_recovery_package(package_text, secret("not a key"), secret(kLocalPassword), "W").error(),
            SecurityError::vault_authentication_failed());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 2);
  advance(5s);
  std::string other_key = recovery_key;
  other_key[0] = other_key[0] == 'A' ? 'B' : 'A';
  EXPECT_EQ(core->import_recovery_package(package_text, secret(other_key), secret(kLocalPassword), "W").error(),
            SecurityError::vault_authentication_failed());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 3);
  EXPECT_EQ(vault_text(), before);
  EXPECT_FALSE(core->has_current_wallet());

  advance(10s);
  auto imported = core->import_recovery_package(package_text, secret(recovery_key), secret(kLocalPassword), "W");
  ASSERT_TRUE(imported) << imported.error().message();
  // The right recovery key ends the count of wrong backup passwords and recovery keys.
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);

  // The wallet is stored now: the backup is refused after its decryption, and not counted.
  EXPECT_EQ(core->import_portable_backup(backup, secret(kBackupPassword), secret(kLocalPassword), "W").error(),
            SecurityError::portable_backup_exists());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
}

// Wrong backup passwords and recovery keys share one count, which only a right one ends:
// unlocking a wallet, even one the page has just made itself, leaves it, so the fourth wrong
// backup password still costs 16 s.
TEST_F(Imports, OnlyARightBackupPasswordOrRecoveryKeyEndsTheirCount) {
  const std::string id = unlocked_wallet();
  export_and_remove(id);
  const std::string own = store_wallet(kZooPhrase);
  const auto held_for = [&](std::chrono::milliseconds expected) {
    advance(expected - 1ms);
    EXPECT_TRUE(core->lock_policy().lockout_active(clock.monotonic));
    advance(1ms);
    EXPECT_FALSE(core->lock_policy().lockout_active(clock.monotonic));
  };
  const auto wrong_backup = [&] {
    EXPECT_EQ(core->import_portable_backup(backup, secret("a long backup password 8"), secret(kLocalPassword), "W")
                  .error(),
              SecurityError::vault_authentication_failed());
  };
  wrong_backup();
  held_for(1s);
  wrong_backup();
  held_for(4s);
  wrong_backup();
  held_for(9s);
  ASSERT_TRUE(core->unlock_wallet(own, secret(kPassword)));
  EXPECT_EQ(core->lock_policy().failures_against(""), 3);
  wrong_backup();
  held_for(16s);

  auto imported = core->import_portable_backup(backup, secret(kBackupPassword), secret(kLocalPassword), "W");
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(core->lock_policy().failures_against(""), 0);
  EXPECT_EQ(core->import_recovery_package(package_text, secret("not a key"), secret(kLocalPassword), "W").error(),
            SecurityError::vault_authentication_failed());
  held_for(1s);
}

// A backup whose record names a Bitcoin account its secrets do not derive (here another
// wallet's) is refused as invalid: the password was right, so nothing counts toward the unlock
// lockout, and nothing is stored.
TEST_F(Imports, AForeignBitcoinAccountIsRefusedWithoutCountingAFailure) {
  auto wallet = wallet::from_mnemonic_with_passphrase(kAbandonPhrase, "");
  auto other = wallet::from_mnemonic_with_passphrase(kZooPhrase, "");
  ASSERT_TRUE(wallet && other);
  PublicWalletInfo record = wallet->public_info.clone();
  record.backup_verified = true;
  record.bitcoin_test_account = other->public_info.bitcoin_test_account;
  auto payload = vault::write_private_payload(vault::payload_of(wallet->private_wallet));
  ASSERT_TRUE(payload);
  const std::string plaintext = R"({"public":)" + write_json(record) + R"(,"private":)" + std::string(payload->view()) + "}";
  const Bytes salt = *os_random::bytes(16);
  const Bytes nonce = *os_random::bytes(12);
  auto key = vault::derive_key(secret(kBackupPassword), salt);
  ASSERT_TRUE(key);
  auto sealed = aead::seal(key->bytes(), nonce, as_bytes(vault::kPortableBackupSuite), as_bytes(plaintext));
  ASSERT_TRUE(sealed);
  json::Value forged = json::Value::object();
  forged["version"] = 1;
  forged["crypto_suite"] = std::string(vault::kPortableBackupSuite);
  forged["kdf"] = vault::to_json(KdfMetadata{});
  forged["salt"] = codec::base64_encode(salt);
  forged["nonce"] = codec::base64_encode(nonce);
  forged["ciphertext"] = codec::base64_encode(*sealed);

  const std::string before = vault_text();
  auto refused = core->import_portable_backup(json::write(forged), secret(kBackupPassword), secret(kLocalPassword),
                                              "Forged");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  EXPECT_FALSE(core->lock_policy().lockout_active(clock.monotonic));
  EXPECT_EQ(vault_text(), before);
}

}  // namespace
}  // namespace velmorant::testing
