// Portable backup and recovery package, BIP39 passphrase migration and the public account.
#include <gtest/gtest.h>

#include "common/aead.hpp"
#include "unit/device_proofs/device_proof_support.hpp"
#include "vault/portable_backup.hpp"
#include "vault/vault_key.hpp"

namespace velmorant::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kBackupPassword = "a long backup password 7";
// BIP84 first receive address of the "abandon ... about" phrase without a passphrase.
constexpr std::string_view kAbandonFirstAddress = "bc1qcr8te4kr609gcawutmrza0j4xv80jy8z306fyu";

// Opens a backup text with the password and the given associated data.
std::optional<Secret> open_backup(std::string_view text, std::string_view password, std::string_view aad) {
  // The text is JSON with base64 members. Password and salt give the key, and the AEAD then opens
  // the ciphertext only if key, nonce and associated data all match. An empty result therefore
  // covers a wrong password, wrong associated data and a text that is not JSON.
  const auto backup = json::parse(text);
  if (!backup) return std::nullopt;
  const auto field = [&](const char* name) { return *codec::base64_decode((*backup)[name].get<std::string>()); };
  auto key = vault::derive_key(Secret::copy_of(password), field("salt"));
  if (!key) return std::nullopt;
  return aead::open(key->bytes(), field("nonce"), as_bytes(aad), field("ciphertext"));
}

class Exports : public CoreFixture {};

TEST_F(Exports, PortableBackupOpensOnlyWithItsPasswordAndAssociatedData) {
  // No wallet has been opened yet, so the export is refused although both passwords would do.
  EXPECT_EQ(core->export_portable_backup(Secret::copy_of(kBackupPassword), Secret::copy_of(kPassword)).error(),
            SecurityError::wallet_locked());
  unlocked_wallet();
  auto backup = core->export_portable_backup(Secret::copy_of(kBackupPassword), Secret::copy_of(kPassword));
  ASSERT_TRUE(backup) << backup.error().message();
  auto plain = open_backup(*backup, kBackupPassword, vault::kPortableBackupSuite);
  ASSERT_TRUE(plain);
  // Finding the phrase in the opened text shows that the backup really carries the wallet's
  // secret.
  EXPECT_NE(plain->view().find(kAbandonPhrase), std::string_view::npos);
  // The password is right here and only the associated data is different, which is enough to make
  // opening fail.
  EXPECT_FALSE(open_backup(*backup, kBackupPassword, "VELMORANT-PORTABLE-BACKUP-v2"));
  EXPECT_FALSE(open_backup(*backup, "another backup password", vault::kPortableBackupSuite));

  // No session check: an idle timeout marked but not yet wiped still exports.
  advance(900s);
  EXPECT_EQ(core->sign_auth_challenge("x").error(), SecurityError::wallet_locked());
  EXPECT_TRUE(core->export_portable_backup(Secret::copy_of(kBackupPassword), Secret::copy_of(kPassword)));
  // The vault password is right; it is the new backup password that is too weak.
  EXPECT_EQ(core->export_portable_backup(Secret::copy_of("short"), Secret::copy_of(kPassword)).error(),
            SecurityError::weak_password());
}

// Exporting asks for the vault password again even in an open session, and a wrong one counts like
// a failed unlock.
TEST_F(Exports, PortableBackupNeedsTheVaultPasswordAndCountsAWrongOne) {
  const std::string id = unlocked_wallet();
  // An empty password is treated as a wrong one, not as a request without a password.
  for (std::string_view wrong : {std::string_view(""), std::string_view("not the password")}) {
    SCOPED_TRACE(wrong);
    auto refused = core->export_portable_backup(Secret::copy_of(kBackupPassword), Secret::copy_of(wrong));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), SecurityError::vault_authentication_failed());
    EXPECT_TRUE(core->lock_policy().lockout_active(clock.monotonic));
    // During the lockout even the right password is refused before it is tried.
    EXPECT_EQ(core->export_portable_backup(Secret::copy_of(kBackupPassword), Secret::copy_of(kPassword)).error(),
              SecurityError::security_hold());
    // Waits out the lockout, so that the next round reaches the password check instead of the
    // hold.
    advance(10s);
  }
  // Four attempts were refused but only two are counted: those made during a lockout never reached
  // the password.
  EXPECT_EQ(core->lock_policy().failed_unlocks, 2);
  auto backup = core->export_portable_backup(Secret::copy_of(kBackupPassword), Secret::copy_of(kPassword));
  ASSERT_TRUE(backup) << backup.error().message();
  EXPECT_TRUE(open_backup(*backup, kBackupPassword, vault::kPortableBackupSuite));
  EXPECT_EQ(core->active_wallet_id(), id);
}

TEST_F(Exports, RecoveryPackageRechecksThePasswordAndCountsAWrongOne) {
  const std::string id = unlocked_wallet();
  auto wrong = core->export_recovery_package(Secret::copy_of("not the password"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), SecurityError::vault_authentication_failed());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
  EXPECT_TRUE(core->lock_policy().lockout_active(clock.monotonic));
  // One second is enough to end the lockout after this first failure.
  advance(1s);

  // Two exports of the same wallet must share nothing: each one draws its own recovery key, and
  // neither key opens the other package.
  auto first = core->export_recovery_package(Secret::copy_of(kPassword));
  auto second = core->export_recovery_package(Secret::copy_of(kPassword));
  ASSERT_TRUE(first && second);
  // 32 bytes fill ten base64 groups and leave two bytes over, which make an eleventh group with a
  // single equals sign: 11 times 4 is 44 characters.
  EXPECT_EQ(first->recovery_key.size(), 44u);
  EXPECT_TRUE(first->recovery_key.view().ends_with("=") && !first->recovery_key.view().ends_with("=="));
  EXPECT_FALSE(first->recovery_key.equals(second->recovery_key));
  EXPECT_NE(first->package, second->package);
  // The package has the same format as a portable backup. The recovery key takes the place of the
  // password as base64 text, without being decoded first.
  EXPECT_TRUE(open_backup(first->package, first->recovery_key.view(), vault::kPortableBackupSuite));
  EXPECT_FALSE(open_backup(first->package, second->recovery_key.view(), vault::kPortableBackupSuite));

  // A running unlock lockout stops it before the password is tried.
  ASSERT_FALSE(core->unlock_wallet(id, Secret::copy_of("not the password")));
  ASSERT_TRUE(core->lock_policy().lockout_active(clock.monotonic));
  EXPECT_EQ(core->export_recovery_package(Secret::copy_of(kPassword)).error(), SecurityError::security_hold());
  // One from the wrong export at the start and one from the wrong unlock: both paths feed the same
  // counter, and the refused export adds nothing.
  EXPECT_EQ(core->lock_policy().failed_unlocks, 2);
}

TEST_F(Exports, RecoveryPackageNeedsAVerifiedBackup) {
  // The false leaves the backup unverified. The wallet still unlocks, but both exports refuse it
  // even with the right password.
  const std::string id = store_wallet(kAbandonPhrase, kPassword, false);
  ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
  EXPECT_EQ(core->export_recovery_package(Secret::copy_of(kPassword)).error(),
            SecurityError::invalid_signing_request());
  EXPECT_EQ(core->export_portable_backup(Secret::copy_of(kBackupPassword), Secret::copy_of(kPassword)).error(),
            SecurityError::invalid_signing_request());
}

// A legacy wallet unlocks but gives no public account until its BIP39 passphrase has been
// migrated. Failed attempts must leave it in that state, and a successful one must keep the
// session as it was.
TEST_F(Exports, PublicAccountAfterPassphraseMigration) {
  EXPECT_EQ(core->public_bitcoin_account("mainnet").error(), SecurityError::wallet_locked());
  const std::string id = store_legacy_wallet();
  ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
  ASSERT_TRUE(core->bind_server_wallet(id, std::string(kServerWalletId)));
  // Kept for comparison after the migration, which must not look like a new session.
  const std::uint64_t generation = core->generation;

  EXPECT_EQ(core->public_bitcoin_account("mainnet").error(), SecurityError::legacy_passphrase_migration_required());
  EXPECT_FALSE(core->migrate_bip39_passphrase(Secret::copy_of("old passphrase"), Secret::copy_of("wrong password")));
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);  // a wrong password counts like a wrong unlock
  advance(1s);
  // The vault password is right this time. Counting a mistyped old passphrase would lock out a
  // user who has already proved the password.
  EXPECT_FALSE(core->migrate_bip39_passphrase(Secret::copy_of("another passphrase"), Secret::copy_of(kPassword)));
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1);  // a wrong passphrase does not
  EXPECT_EQ(core->public_bitcoin_account("mainnet").error(), SecurityError::legacy_passphrase_migration_required());

  // With the second wait below, about 1200 s pass in total, more than the 900 s idle limit. The
  // later call can succeed only because the migration restarted the clock in between.
  advance(600s);
  auto migrated = core->migrate_bip39_passphrase(Secret::copy_of("old passphrase"), Secret::copy_of(kPassword));
  ASSERT_TRUE(migrated) << migrated.error().message();
  EXPECT_EQ(migrated->wallet_id, id);
  auto account = core->public_bitcoin_account("mainnet");
  ASSERT_TRUE(account) << account.error().message();
  // The phrase alone would give the known address, so a different one shows that the passphrase
  // went into the derivation.
  EXPECT_NE(account->first_receive_address, kAbandonFirstAddress);  // the passphrase counts
  EXPECT_EQ(core->active_wallet_id(), id);
  // The binding to the service wallet also survives, so no new bind is needed.
  EXPECT_EQ(core->server_wallet_id(), std::string(kServerWalletId));
  EXPECT_EQ(core->generation, generation);
  advance(600s);  // the idle clock restarted at the migration
  EXPECT_TRUE(core->public_bitcoin_account("regtest"));
  EXPECT_FALSE(core->public_bitcoin_account("testnet"));
  // A migrated wallet needs no second migration.
  EXPECT_FALSE(core->migrate_bip39_passphrase(Secret::copy_of("old passphrase"), Secret::copy_of(kPassword)));
}

// Without a passphrase the account matches the known address at once. After a security event,
// reading the account and migrating both answer with the hold.
TEST_F(Exports, PublicAccountOfAnOrdinaryWallet) {
  unlocked_wallet();
  auto account = core->public_bitcoin_account("mainnet");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->first_receive_address, kAbandonFirstAddress);
  core->security_event_lock();
  EXPECT_EQ(core->public_bitcoin_account("mainnet").error(), SecurityError::security_hold());
  EXPECT_EQ(core->migrate_bip39_passphrase(Secret::copy_of("x"), Secret::copy_of(kPassword)).error(),
            SecurityError::security_hold());
}

class ContactAccess : public BoundCoreFixture {
 protected:
  // Folds an outcome into one string, the content on success and the code text on failure, so that
  // a test can compare either with a plain equality.
  std::string code_or_text(const contacts_store::Outcome<Secret>& outcome) {
    return outcome ? std::string(outcome->view()) : std::string(contacts_store::code_text(outcome.error()));
  }
  std::string read(std::string_view local, std::string_view server, std::string_view device) {
    return code_or_text(core->read_contacts_v2(local, server, device));
  }
};

// All three identifiers must match the session. The answer is the same for each mismatch, so it
// does not tell which one was wrong.
TEST_F(ContactAccess, TheGuardAnswersUnavailableForEveryMismatch) {
  // The matching triple is read first: an empty store gives an empty list and a null revision, so
  // the refusals below come from the changed identifier.
  EXPECT_EQ(read(wallet_id, kServerWalletId, device_key), R"({"contacts":[],"revision":null})");
  std::string other_device = device_key;
  other_device[5] = other_device[5] == 'A' ? 'B' : 'A';
  std::string other_local = wallet_id;
  other_local[0] = other_local[0] == 'a' ? 'b' : 'a';
  EXPECT_EQ(read(wallet_id, kServerWalletId, other_device), "unavailable");
  EXPECT_EQ(read(other_local, kServerWalletId, device_key), "unavailable");
  EXPECT_EQ(read(wallet_id, kOtherServerWalletId, device_key), "unavailable");

  const std::string list = R"([{"id":"123e4567-e89b-12d3-a456-000000000001","name":"Ann","privateAddress":"",)"
                           R"("bitcoinAddress":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","network":"mainnet"}])";
  // Writing passes the same guard as reading, and the refused attempt leaves nothing behind: the
  // next write still succeeds as the first one.
  EXPECT_EQ(code_or_text(core->write_contacts_v2(wallet_id, kServerWalletId, other_device, std::nullopt,
                                                 Secret::copy_of(list))),
            "unavailable");
  auto written = core->write_contacts_v2(wallet_id, kServerWalletId, device_key, std::nullopt, Secret::copy_of(list));
  ASSERT_TRUE(written) << contacts_store::code_text(written.error());
  EXPECT_NE(written->view().find("\"Ann\""), std::string_view::npos);
  EXPECT_EQ(read(wallet_id, kServerWalletId, device_key), written->view());
  // Passing no revision means that no list is expected yet. That held for the first write, but now
  // a revision exists, so the repeat is a conflict even with identical contents.
  EXPECT_EQ(code_or_text(core->write_contacts_v2(wallet_id, kServerWalletId, device_key, std::nullopt,
                                                 Secret::copy_of(list))),
            "conflict");
  // The revision is just as stale as before, yet the answer is invalid: the content is checked
  // before the revision.
  EXPECT_EQ(code_or_text(core->write_contacts_v2(wallet_id, kServerWalletId, device_key, std::nullopt,
                                                 Secret::copy_of("not json"))),
            "invalid");

  advance(900s);  // idle
  EXPECT_EQ(read(wallet_id, kServerWalletId, device_key), "unavailable");
  // The read did more than refuse: on finding the session idle for 900 s it also moved the state
  // to Locked.
  EXPECT_EQ(core->lock_policy().state, LockState::Locked);
}

TEST_F(ContactAccess, HoldsLockoutsAndUnboundSessionsAreUnavailable) {
  // The failed unlock leaves the open session and its binding in place, so contacts are readable
  // again once the 1000 ms have passed.
  ASSERT_FALSE(core->unlock_wallet(wallet_id, Secret::copy_of("not the password")));  // starts a lockout
  EXPECT_EQ(read(wallet_id, kServerWalletId, device_key), "unavailable");
  advance(1000ms);
  EXPECT_NE(read(wallet_id, kServerWalletId, device_key), "unavailable");
  core->security_event_lock();
  EXPECT_EQ(read(wallet_id, kServerWalletId, device_key), "unavailable");
  // The unlock succeeds, but contacts stay unavailable until the wallet is bound to the service
  // wallet again.
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));  // the binding is gone
  EXPECT_EQ(read(wallet_id, kServerWalletId, device_key), "unavailable");
}

}  // namespace
}  // namespace velmorant::testing
