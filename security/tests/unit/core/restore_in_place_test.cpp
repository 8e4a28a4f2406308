// A wallet whose keyring item is gone is brought back the way its unlock error says: a restore
// from its recovery words under the service's grant, or its backup, restores it in its place.
#include <gtest/gtest.h>

#include <functional>

#include "common/hash.hpp"
#include "unit/core/core_fixture.hpp"

namespace velmorant::testing {
namespace {

// Encrypts the exported backup and is separate from the wallet password. An import takes both:
// this one to open the backup, and a new password for the restored wallet.
constexpr std::string_view kBackupPassword = "a long backup password 7";
constexpr std::string_view kNewPassword = "New-Local-Password-1";

Secret secret(std::string_view text) { return Secret::copy_of(text); }

class RestoreInPlace : public CoreFixture {
 protected:
  // A grant for the staged request, signed with the service's restore key.
  std::pair<std::string, std::string> grant(const ipc::RestorePreparation& prep) {
    // Ties the grant to one staged request: the hash covers the exact request text, so a grant
    // made for another attempt does not match.
    const std::string hash = codec::hex_encode(hash::sha256(as_bytes(prep.request)));
    const std::int64_t issued = 1700000000000;
    const std::string payload = "{\"purpose\":\"VELMORANT-WALLET-RESTORE-GRANT-v1\",\"requestHash\":\"" + hash +
                                "\",\"issuedAtUnixMs\":" + std::to_string(issued) +
                                ",\"expiresAtUnixMs\":" + std::to_string(issued + 60000) +
                                ",\"mfaRequired\":true,\"factor\":\"totp\"}";
    // The signature is over the raw JSON bytes, not over their base64 form. Both parts are encoded
    // only for the trip to commit_wallet_restore.
    return {codec::base64_encode(as_bytes(payload)), codec::base64_encode(restore_key.sign(as_bytes(payload)))};
  }

  // Runs prepare, grant and commit as one call. A refusal while staging comes back as the result,
  // so callers see the same error whichever step stopped the restore.
  Result<PublicWalletInfo> restore_from_words(std::string_view password) {
    auto prep = core->prepare_wallet_restore(secret(kAbandonPhrase), Secret(), secret(password), "Typed Name");
    if (!prep) return fail(prep.error());
    const auto [payload, signature] = grant(*prep);
    return core->commit_wallet_restore(prep->attempt_id, payload, signature);
  }

  // Deletes the wallet's keyring item, as a reset keyring or a keyring manager would.
  void lose_item(const std::string& id) {
    const auto file = store().load();
    ASSERT_TRUE(file);
    for (const auto& entry : file->wallets) {
      if (entry.wallet_id != id) continue;
      // The record keeps the handle in base64, so it is decoded before the provider is asked to
      // forget it. The record itself is left alone.
      const auto handle = codec::base64_decode(*entry.os_protected_key);
      ASSERT_TRUE(protection.provider->forget_key(*handle, id));
    }
  }
};

TEST_F(RestoreInPlace, WordsOrABackupBringBackAWalletWhoseItemIsGone) {
  // Stored first so that the wallet under test sits at index 1. A restore that appended or
  // reordered records would then show up in the list order.
  const std::string other = store_wallet(kZooPhrase);
  const std::string id = unlocked_wallet(kAbandonPhrase);
  const auto account = core->public_bitcoin_account("signet");
  ASSERT_TRUE(account) << account.error().message();
  const std::string first_address = account->first_receive_address;
  // Exported while the wallet still opens, since the export needs the wallet's own password and
  // its key.
  auto backup = core->export_portable_backup(secret(kBackupPassword), secret(kPassword));
  ASSERT_TRUE(backup) << backup.error().message();
  // Collects wallet ids, not display names, in the order the core lists them.
  const auto names = [&] {
    std::vector<std::string> out;
    const auto listed = core->list_local_wallets();
    EXPECT_TRUE(listed);
    if (listed)
      for (const auto& r : *listed) out.push_back(r.wallet_id);
    return out;
  };
  const std::vector<std::string> order = names();

  const auto stored = store().list_public();
  ASSERT_TRUE(stored && stored->size() == 2);
  const std::string stored_name = stored->at(1).wallet_name;

  // While the item is there, both ways are refused as before.
  const auto by_words = restore_from_words(kNewPassword);
  ASSERT_FALSE(by_words);
  EXPECT_TRUE(by_words.error().is(SecurityError::Kind::PortableBackupExists));
  const auto by_backup =
      core->import_portable_backup(*backup, secret(kBackupPassword), secret(kNewPassword), "Typed Name");
  ASSERT_FALSE(by_backup);
  EXPECT_TRUE(by_backup.error().is(SecurityError::Kind::PortableBackupExists));

  struct Way {
    const char* name;
    std::function<Result<PublicWalletInfo>(std::string_view)> restore;
  };
  const Way ways[] = {
      {"recovery words", [&](std::string_view password) { return restore_from_words(password); }},
      {"backup",
       [&](std::string_view password) {
         return core->import_portable_backup(*backup, secret(kBackupPassword), secret(password), "Typed Name");
       }},
  };
  // Holds the wallet's current password. Each round replaces it, so the second round starts from
  // the password that the first restore set.
  std::string password(kPassword);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    core->lock_wallet();
    lose_item(id);
    // The password is the right one, so the missing keyring item is the only reason left for the
    // failure.
    auto missing = core->unlock_wallet(id, secret(password));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(SecurityError::Kind::WalletKeyMissing));

    // Differs per round, for example "New-Local-Password-1backup", so an unlock with it proves
    // that this round's restore set the password.
    password = std::string(kNewPassword) + way.name;
    auto restored = way.restore(password);
    ASSERT_TRUE(restored) << restored.error().message();
    EXPECT_EQ(restored->wallet_id, id);
    EXPECT_EQ(restored->wallet_name, stored_name) << "the stored name stays";
    EXPECT_EQ(core->security_status().state, "UNLOCKED");
    EXPECT_EQ(names(), order) << "in its place";

    // Locks and opens again, so that the check covers the stored record and the new keyring item,
    // not just the session the restore left open.
    core->lock_wallet();
    ASSERT_TRUE(core->unlock_wallet(id, secret(password)));
    const auto again = core->public_bitcoin_account("signet");
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(again->first_receive_address, first_address);
  }
  // Each round removed one item and restored one, so two wallets still mean two items. A third
  // would be a leftover.
  EXPECT_EQ(protection.keychain->item_count(), 2u);
  EXPECT_TRUE(core->unlock_wallet(other, secret(kPassword)));
}

// A wallet whose item sits in another keyring than the default is not restored over from its
// words or its backup: unlock says where the key is, and once the keyring is the default again
// the old password opens the wallet.
TEST_F(RestoreInPlace, AnItemInAnotherKeyringIsNeverRestoredOver) {
  const std::string id = unlocked_wallet(kAbandonPhrase);
  auto backup = core->export_portable_backup(secret(kBackupPassword), secret(kPassword));
  ASSERT_TRUE(backup) << backup.error().message();
  core->lock_wallet();
  const auto all = [](const InMemoryKeychain::Item&) { return true; };
  protection.keychain->add_collection("work");
  // One wallet is stored, so exactly one item moves. The key still exists, only outside the
  // default keyring.
  ASSERT_EQ(protection.keychain->move_items_if(all, "work"), 1u);

  auto elsewhere = core->unlock_wallet(id, secret(kPassword));
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().message(),
            "this wallet's key is in a keyring other than the default one; make that keyring the default again to "
            "open the wallet");
  const auto by_words = restore_from_words(kNewPassword);
  ASSERT_FALSE(by_words);
  EXPECT_TRUE(by_words.error().is(SecurityError::Kind::PortableBackupExists));
  const auto by_backup =
      core->import_portable_backup(*backup, secret(kBackupPassword), secret(kNewPassword), "Typed Name");
  ASSERT_FALSE(by_backup);
  EXPECT_TRUE(by_backup.error().is(SecurityError::Kind::PortableBackupExists));

  // Nothing but the default keyring changes here. That the old password works shows that neither
  // refused restore replaced the key or the record.
  protection.keychain->set_default_collection("work");
  EXPECT_TRUE(core->unlock_wallet(id, secret(kPassword)));
}

}  // namespace
}  // namespace velmorant::testing
