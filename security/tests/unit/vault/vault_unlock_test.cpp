/*
 * Checks how the vault store opens, migrates and removes saved wallets, and which error each
 * refusal gives. A test saves a wallet through the store, in some cases loads the file, edits an
 * entry and writes it back, and then calls the store again to compare the outcome with the wallet
 * kept in memory. The fixture supplies the store, the vault file path and an in-memory keyring, so
 * a test can look at the file and the keyring as well as the returned value. Edits must come after
 * the save, and a snapshot of the file text before the calls that should leave it unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "device/device_key.hpp"
#include "unit/vault/vault_test_support.hpp"
#include "vault/vault_cipher.hpp"
#include "wallet/keys.hpp"

namespace velmorant {
namespace {

using vault_test::make_wallet;
using vault_test::password;
using vault_test::watch_only_record;
using Kind = SecurityError::Kind;

// The tests that need related wallets share this phrase and vary the passphrase, which is enough
// to give other keys, another address and another account.
constexpr std::string_view kPhrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";

// GoogleTest builds a new fixture object for each test, so wallets and keyring calls counted in
// one test do not carry over through these members.
struct VaultUnlockTest : ::testing::Test, vault_test::StoreFixture {
  // A wallet built from the phrase with the given passphrase, saved as a legacy entry (no
  // passphrase in its payload) with backup_verified set.
  Wallet save_legacy(std::string_view passphrase) {
    // The passphrase shapes the keys here, although the saved entry will not mention it. That gap
    // between keys and payload is what makes the entry a legacy one.
    auto wallet = wallet::from_mnemonic_with_passphrase(kPhrase, passphrase);
    EXPECT_TRUE(wallet);
    wallet->public_info.backup_verified = true;
    // This must be set before the save, because the flag tells the store to leave the passphrase
    // out of the payload.
    wallet->private_wallet.legacy_passphrase = true;
    EXPECT_TRUE(store.save_restored_wallet(*wallet, password()));
    // Wallet has no copy constructor, so it has to be moved out of the expected value.
    return std::move(*wallet);
  }
  // Reads the payload straight from the file with vault::decrypt, without going through unlock, so
  // a test sees what was really sealed. An entry that fails to decrypt is passed over, and nullopt
  // means that no entry with this id opened with the default password.
  std::optional<PrivatePayload> stored_payload(std::string_view id) {
    auto file = store.load();
    for (const auto& e : file->wallets)
      if (e.wallet_id == id) {
        auto payload = vault::decrypt(e, password(), *protection.provider);
        if (payload) return std::move(*payload);
      }
    return std::nullopt;
  }
};

// Covers the full round trip and then two passwords that must fail in the same way.
TEST_F(VaultUnlockTest, UnlockReturnsTheStoredRecordAndSecrets) {
  Wallet wallet = make_wallet(kPhrase, "extra words");
  wallet.public_info.wallet_name = "Savings";
  ASSERT_TRUE(store.save_restored_wallet(wallet, password()));

  auto unlocked = store.unlock(wallet.public_info.wallet_id, password());
  ASSERT_TRUE(unlocked) << unlocked.error().message();
  EXPECT_EQ(unlocked->public_info, wallet.public_info);
  const PrivateWallet& p = unlocked->private_wallet;
  EXPECT_EQ(p.mnemonic.view(), kPhrase);
  EXPECT_EQ(p.bip39_passphrase.view(), "extra words");
  EXPECT_TRUE(constant_time_equal(p.identity_key.seed(), wallet.private_wallet.identity_key.seed()));
  EXPECT_TRUE(constant_time_equal(p.transaction_key.seed(), wallet.private_wallet.transaction_key.seed()));
  // The device key cannot be derived again from the phrase, so equal seeds show that it was stored
  // and read back.
  EXPECT_TRUE(constant_time_equal(p.device_key.seed(), wallet.private_wallet.device_key.seed()));
  EXPECT_EQ(p.device_key.public_key(), wallet.private_wallet.device_key.public_key());
  EXPECT_FALSE(p.legacy_passphrase);  // a stored passphrase is never a legacy one

  // The last letter differs in case alone, which must be enough to fail.
  auto wrong = store.unlock(wallet.public_info.wallet_id, password("correct horse batterY"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), SecurityError::vault_authentication_failed());
  // Eleven characters: a short password gets the same error as a wrong one, not an error of its
  // own about length.
  auto short_password = store.unlock(wallet.public_info.wallet_id, password("abcdefghijk"));
  ASSERT_FALSE(short_password);
  EXPECT_EQ(short_password.error(), SecurityError::vault_authentication_failed());
}

// The public record is stored in clear beside the sealed secrets: an entry whose record does
// not match its secrets (keys, address, Bitcoin account edited in the file) is refused as
// damaged ("vault format is unsupported"), not as a wrong password, with the right password;
// a wrong password still fails first as one. The fields the store may change on its own are free.
TEST_F(VaultUnlockTest, AnEditedPublicRecordIsRefused) {
  // Same phrase, other passphrase: its values are well formed but belong to another wallet, so a
  // refusal below comes from the mismatch and not from a malformed field.
  const Wallet other = make_wallet(kPhrase, "another passphrase");
  struct Case {
    const char* name;
    std::function<void(PublicWalletInfo&)> edit;
    // False means that the right password must yield the damaged-format error after the edit.
    bool accepted;
  };
  const Case cases[] = {
      {"identity key", [&](PublicWalletInfo& r) { r.wallet_identity_public_key = other.public_info.wallet_identity_public_key; }, false},
      {"transaction key", [&](PublicWalletInfo& r) { r.transaction_public_key = other.public_info.transaction_public_key; }, false},
      {"device key", [&](PublicWalletInfo& r) { r.device_public_key = other.public_info.device_public_key; }, false},
      {"identity address", [&](PublicWalletInfo& r) { r.velmorant_address = other.public_info.velmorant_address; }, false},
      {"bitcoin account", [&](PublicWalletInfo& r) { r.bitcoin_test_account = other.public_info.bitcoin_test_account; }, false},
      {"name and backup flag", [&](PublicWalletInfo& r) {
         r.wallet_name = "Renamed";
         r.backup_verified = !r.backup_verified;
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first leaves one entry per round, so wallets[0] below is the wallet just
    // saved and no earlier edit remains.
    std::filesystem::remove(vault_path);
    const Wallet wallet = make_wallet(kPhrase, "extra words");
    ASSERT_TRUE(store.save_restored_wallet(wallet, password()));
    auto file = store.load();
    ASSERT_TRUE(file);
    c.edit(file->wallets[0].public_info);
    // The edited record is written beside the old sealed secrets, since nothing is encrypted again
    // here. Saving through save_restored_wallet would not leave such a mismatch.
    ASSERT_TRUE(store.atomic_write(*file));
    auto unlocked = store.unlock(wallet.public_info.wallet_id, password());
    if (c.accepted) {
      ASSERT_TRUE(unlocked) << unlocked.error().message();
      // The caller gets the record as it stands in the file, with the new name and the flipped
      // flag, not the values from the time of the save.
      EXPECT_EQ(unlocked->public_info, file->wallets[0].public_info);
    } else {
      ASSERT_FALSE(unlocked);
      EXPECT_EQ(unlocked.error(), SecurityError::unsupported_vault_format());
      // The same damaged entry with a wrong password: the password error must win, so the damage
      // is reported only to someone who can open the entry.
      EXPECT_EQ(store.unlock(wallet.public_info.wallet_id, password("correct horse batterY")).error(),
                SecurityError::vault_authentication_failed());
    }
  }
}

// A legacy entry's account cannot be derived before its passphrase is migrated, but its keys
// are checked all the same.
TEST_F(VaultUnlockTest, ALegacyEntrysKeysAreChecked) {
  const Wallet legacy = save_legacy("TREZOR");
  const Wallet other = make_wallet(kPhrase, "another passphrase");
  auto file = store.load();
  ASSERT_TRUE(file);
  // The device key does not depend on the passphrase, so a swapped one can be noticed while the
  // passphrase is still unknown.
  file->wallets[0].public_info.device_public_key = other.public_info.device_public_key;
  ASSERT_TRUE(store.atomic_write(*file));
  auto unlocked = store.unlock(legacy.public_info.wallet_id, password());
  ASSERT_FALSE(unlocked);
  EXPECT_EQ(unlocked.error(), SecurityError::unsupported_vault_format());
}

// The id's form is checked first, then the lookup, then the kind of wallet, all before the keyring
// is used.
TEST_F(VaultUnlockTest, WalletIdChecksComeFirst) {
  const PublicWalletInfo watch = watch_only_record("tb1qw");
  ASSERT_TRUE(store.save_watch_only(watch.clone()));
  std::string upper = watch.wallet_id;
  // The cast keeps std::toupper defined, since a negative char value would be outside its allowed
  // range.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string id;
    SecurityError expected;
  };
  // An id needs 32 hex digits, so lengths 31 and 33 fail, as does a 32-character id ending in "g"
  // or a blank. Upper-case digits pass the form check but the lookup is case-sensitive, so the
  // upper-case copy of a stored id is not found.
  const Case cases[] = {
      {"", SecurityError::invalid_wallet_id()},
      {std::string(31, 'a'), SecurityError::invalid_wallet_id()},
      {std::string(33, 'a'), SecurityError::invalid_wallet_id()},
      {std::string(31, 'a') + "g", SecurityError::invalid_wallet_id()},
      {std::string(31, 'a') + " ", SecurityError::invalid_wallet_id()},
      {upper, SecurityError::wallet_not_found()},
      {std::string(32, 'A'), SecurityError::wallet_not_found()},
      {watch.wallet_id, SecurityError::watch_only_unsupported()},
  };
  for (const auto& c : cases) {
    auto unlocked = store.unlock(c.id, password("x"));
    ASSERT_FALSE(unlocked) << c.id;
    EXPECT_EQ(unlocked.error(), c.expected) << c.id;
  }
  EXPECT_EQ(protection.keychain->calls().total(), 0u);
}

// The lookup settles on the first match: the intact second entry would open with this password,
// yet the damaged copy in front of it decides the result.
TEST_F(VaultUnlockTest, TheFirstEntryOfAnIdDecides) {
  Wallet wallet = make_wallet();
  ASSERT_TRUE(store.save_restored_wallet(wallet, password()));
  auto file = store.load();
  VaultEntry damaged = file->wallets[0];
  damaged.salt = "AAAA";
  file->wallets.insert(file->wallets.begin(), damaged);
  ASSERT_TRUE(store.atomic_write(*file));
  auto unlocked = store.unlock(wallet.public_info.wallet_id, password());
  ASSERT_FALSE(unlocked);
  EXPECT_EQ(unlocked.error(), SecurityError::unsupported_vault_format());
}

TEST_F(VaultUnlockTest, KeyringItemGoneOrFileFromAnotherMachine) {
  Wallet wallet = make_wallet();
  ASSERT_TRUE(store.save_restored_wallet(wallet, password()));
  // The same file with a keyring that never held the item (another account or machine).
  auto elsewhere = testing::make_in_memory_protection(vault_path);
  // Path, file and password are unchanged and the keyring alone differs, so the error shows that
  // the password by itself cannot open an entry.
  auto other_store = VaultStore::open(vault_path, elsewhere.provider);
  auto unlocked = other_store->unlock(wallet.public_info.wallet_id, password());
  ASSERT_FALSE(unlocked);
  EXPECT_EQ(unlocked.error(), SecurityError::wallet_key_missing());
}

// The helper sets the flag to true before saving, so a false value after unlock shows that the
// flag is worked out from the keys and not read back.
TEST_F(VaultUnlockTest, LegacyFlagFollowsTheKeysOfTheEmptyPassphrase) {
  // No passphrase stored, keys of the empty passphrase: the flag stays clear.
  const Wallet plain = save_legacy("");
  auto unlocked = store.unlock(plain.public_info.wallet_id, password());
  ASSERT_TRUE(unlocked) << unlocked.error().message();
  EXPECT_FALSE(unlocked->private_wallet.legacy_passphrase);
  EXPECT_TRUE(unlocked->private_wallet.bip39_passphrase.empty());
}

TEST_F(VaultUnlockTest, LegacyWalletMigration) {
  const Wallet legacy = save_legacy("TREZOR");
  const std::string id = legacy.public_info.wallet_id;
  // Saved after the legacy wallet so that the later move to the end of the list can be seen.
  ASSERT_TRUE(store.save_watch_only(watch_only_record("tb1q-after")));

  auto unlocked = store.unlock(id, password());
  ASSERT_TRUE(unlocked) << unlocked.error().message();
  EXPECT_TRUE(unlocked->private_wallet.legacy_passphrase);
  EXPECT_TRUE(unlocked->private_wallet.bip39_passphrase.empty());

  // Migration refuses an empty passphrase, and a wrong one leaves the file as it was.
  auto empty = store.migrate_bip39_passphrase(id, password(), Secret());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), SecurityError::legacy_passphrase_migration_required());
  const std::string before = file_text();
  // The passphrase differs in case alone. It leads to other keys than the stored ones, and the
  // error is the one used for a wrong password.
  auto wrong = store.migrate_bip39_passphrase(id, password(), Secret::copy_of(std::string_view("trezor")));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), SecurityError::vault_authentication_failed());
  EXPECT_EQ(file_text(), before);

  auto migrated = store.migrate_bip39_passphrase(id, password(), Secret::copy_of(std::string_view("TREZOR")));
  ASSERT_TRUE(migrated) << migrated.error().message();
  EXPECT_EQ(migrated->public_info, legacy.public_info);  // id, name, backup flag, device key
  EXPECT_FALSE(migrated->private_wallet.legacy_passphrase);
  EXPECT_EQ(migrated->private_wallet.bip39_passphrase.view(), "TREZOR");
  EXPECT_EQ(migrated->private_wallet.device_key.public_key(), legacy.private_wallet.device_key.public_key());

  // The entry moved to the end and now records the passphrase.
  auto listed = store.list_public();
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ(listed->back().wallet_id, id);
  // Looking at the payload itself shows that the passphrase was written to the file and not merely
  // set on the returned wallet.
  auto payload = stored_payload(id);
  ASSERT_TRUE(payload && payload->bip39_passphrase);
  EXPECT_EQ(payload->bip39_passphrase->view(), "TREZOR");

  // A wallet that needs no migration is refused.
  auto again = store.migrate_bip39_passphrase(id, password(), Secret::copy_of(std::string_view("TREZOR")));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), SecurityError::legacy_passphrase_migration_required());
}

// An unlocked legacy wallet carries an empty passphrase. If a save stored that as a real value,
// the entry would no longer count as legacy and the need to migrate would be lost.
TEST_F(VaultUnlockTest, ResavingALegacyWalletKeepsThePassphraseAbsent) {
  const Wallet legacy = save_legacy("TREZOR");
  auto unlocked = store.unlock(legacy.public_info.wallet_id, password());
  ASSERT_TRUE(unlocked && unlocked->private_wallet.legacy_passphrase);
  ASSERT_TRUE(store.save_wallet(*unlocked, password()));
  auto payload = stored_payload(legacy.public_info.wallet_id);
  ASSERT_TRUE(payload);
  // The optional itself must be unset; a stored empty string would fail here.
  EXPECT_FALSE(payload->bip39_passphrase);
}

TEST_F(VaultUnlockTest, RemovalRules) {
  // Watch-only: any password, even an empty one, and no keyring call.
  const PublicWalletInfo watch = watch_only_record("tb1q-gone");
  ASSERT_TRUE(store.save_watch_only(watch.clone()));
  ASSERT_TRUE(store.remove_wallet(watch.wallet_id, Secret()));

  Wallet unverified = make_wallet();
  unverified.public_info.backup_verified = false;
  Wallet verified = make_wallet();
  ASSERT_TRUE(store.save_restored_wallet(unverified, password()));
  ASSERT_TRUE(store.save_restored_wallet(verified, password()));
  // Set before the snapshot, so the policy is already part of the text compared below.
  ASSERT_TRUE(store.set_auto_lock_policy(verified.public_info.wallet_id, AutoLockPolicy::OneHour));
  const std::string before = file_text();

  // The password is right, so the refusal comes from the unverified backup: removing the entry
  // could lose the keys for good.
  auto refused = store.remove_wallet(unverified.public_info.wallet_id, password());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::invalid_signing_request());
  auto wrong = store.remove_wallet(verified.public_info.wallet_id, password("not the password"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), SecurityError::vault_authentication_failed());
  auto bad_id = store.remove_wallet("nope", password());
  ASSERT_FALSE(bad_id);
  EXPECT_EQ(bad_id.error(), SecurityError::invalid_wallet_id());
  // One comparison covers all three refusals, as none of them may write to the file.
  EXPECT_EQ(file_text(), before);

  const auto items = protection.keychain->item_count();
  ASSERT_TRUE(store.remove_wallet(verified.public_info.wallet_id, password()));
  auto listed = store.list_public();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().wallet_id, unverified.public_info.wallet_id);
  EXPECT_EQ(protection.keychain->item_count(), items - 1);  // the item goes with its wallet

  // The policy outlives the wallet and comes back with it.
  EXPECT_EQ(store.auto_lock_policy(verified.public_info.wallet_id), AutoLockPolicy::OneHour);
  ASSERT_TRUE(store.save_restored_wallet(verified, password()));
  EXPECT_EQ(store.auto_lock_policy(verified.public_info.wallet_id), AutoLockPolicy::OneHour);
}

}  // namespace
}  // namespace velmorant
