/*
 * Exports wallets as portable backups and opens the result independently, to pin down the format a
 * reader relies on. The path is password, Argon2id key over the recorded salt, then AES-GCM with
 * the suite name as associated data; open_backup repeats it from the primitives, without the
 * importer. The tests cover what may not be exported, the exact outer and inner JSON, the omitted
 * passphrase of legacy wallets and the fresh randomness of each export. The last one shows that
 * exporting through a store leaves the disk and the keyring alone.
 */
#include "vault/portable_backup.hpp"

#include <gtest/gtest.h>

#include "common/aead.hpp"
#include "unit/vault/vault_test_support.hpp"
#include "vault/vault_key.hpp"

namespace velmorant {
namespace {

using vault_test::make_wallet;
using vault_test::password;

// Opens a backup the way its reader would: Argon2id over the recorded salt, then AES-GCM.
std::optional<Secret> open_backup(const json::Value& backup, const Secret& pass, std::string_view aad) {
  // The salt and nonce come from the backup itself, so the password is the only thing a reader has
  // to bring.
  auto key = vault::derive_key(pass, *codec::base64_decode(backup["salt"].get<std::string>()));
  if (!key) return std::nullopt;
  return aead::open(key->bytes(), *codec::base64_decode(backup["nonce"].get<std::string>()), as_bytes(aad),
                    *codec::base64_decode(backup["ciphertext"].get<std::string>()));
}

// Each refusal starts from a fresh good wallet with one thing wrong, so the error can be traced to
// that one condition.
TEST(PortableBackup, RefusesWhatMayNotBeExportedBeforeAnyKeyWork) {
  Wallet unverified = make_wallet();
  unverified.public_info.backup_verified = false;
  auto refused = vault::export_portable_backup(unverified, password());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::invalid_signing_request());

  Wallet watch = make_wallet();
  watch.public_info.wallet_kind = WalletKind::watch_only;
  refused = vault::export_portable_backup(watch, password());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::invalid_signing_request());

  // Eleven characters, one below the minimum of 12.
  refused = vault::export_portable_backup(make_wallet(), password("abcdefghijk"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), SecurityError::weak_password());
}

TEST(PortableBackup, FormatPlaintextAndAssociatedData) {
  // The phrase is fixed because the expected plaintext below spells it out, and the empty
  // passphrase must appear there as an empty string, not be left out.
  const Wallet wallet = make_wallet("legal winner thank year wave sausage worth useful legal winner thank yellow", "");
  // A recovery key as the core makes it: 32 random bytes in padded base64, 44 characters.
  const Secret key = Secret::copy_of(codec::base64_encode(*os_random::bytes(32)));
  ASSERT_EQ(key.size(), 44u);
  auto text = vault::export_portable_backup(wallet, key);
  ASSERT_TRUE(text) << text.error().message();
  auto backup = json::parse(*text);
  ASSERT_TRUE(backup);

  // The members are collected in the order they stand in the text, so a reordered header fails
  // here as well as a missing or extra member.
  std::vector<std::string> keys;
  for (auto it = backup->begin(); it != backup->end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "crypto_suite", "kdf", "salt", "nonce", "ciphertext"}));
  EXPECT_EQ(text->find(' '), std::string::npos);
  EXPECT_EQ((*backup)["version"], 1);
  EXPECT_EQ((*backup)["crypto_suite"], "VELMORANT-PORTABLE-BACKUP-v1");
  EXPECT_EQ(json::write((*backup)["kdf"]),
            R"({"name":"Argon2id","memory_kib":65536,"iterations":3,"parallelism":1})");
  EXPECT_EQ(codec::base64_decode((*backup)["salt"].get<std::string>())->size(), 16u);
  EXPECT_EQ(codec::base64_decode((*backup)["nonce"].get<std::string>())->size(), 12u);

  auto plain = open_backup(*backup, key, "VELMORANT-PORTABLE-BACKUP-v1");
  ASSERT_TRUE(plain);
  const std::string expected_private =
      R"({"mnemonic":"legal winner thank year wave sausage worth useful legal winner thank yellow",)"
      R"("bip39_passphrase":"","wallet_identity_private_key":")" +
      codec::base64_encode(wallet.private_wallet.identity_key.seed()) + R"(","transaction_private_key":")" +
      codec::base64_encode(wallet.private_wallet.transaction_key.seed()) + R"(","device_private_key":")" +
      codec::base64_encode(wallet.private_wallet.device_key.seed()) + R"("})";
  // The whole plaintext is compared byte for byte, which fixes member order and spacing and rules
  // out additional members.
  EXPECT_EQ(plain->view(), R"({"public":)" + write_json(wallet.public_info) + R"(,"private":)" +
                               expected_private + "}");

  // Any other associated data fails, the vault's own tag and wallet id included.
  auto key_bytes = vault::derive_key(key, *codec::base64_decode((*backup)["salt"].get<std::string>()));
  const Bytes nonce = *codec::base64_decode((*backup)["nonce"].get<std::string>());
  const Bytes sealed = *codec::base64_decode((*backup)["ciphertext"].get<std::string>());
  // The third value is the right suite name with the wallet id appended in the style of vault
  // entries. It must fail too: a backup is bound to its suite alone.
  for (const std::string& aad : {std::string(""), vault::entry_aad(wallet.public_info.wallet_id),
                                std::string("VELMORANT-PORTABLE-BACKUP-v1:") + wallet.public_info.wallet_id})
    EXPECT_FALSE(aead::open(key_bytes->bytes(), nonce, as_bytes(aad), sealed)) << aad;
}

TEST(PortableBackup, LegacyWalletsCarryNoPassphraseAndExportsNeverRepeat) {
  Wallet wallet = make_wallet();
  wallet.private_wallet.legacy_passphrase = true;
  auto first = vault::export_portable_backup(wallet, password());
  auto second = vault::export_portable_backup(wallet, password());
  ASSERT_TRUE(first && second);
  auto a = json::parse(*first);
  auto b = json::parse(*second);
  // The wallet and password are the same both times, so any difference comes from the fresh salt
  // and nonce. A new salt also gives a new key.
  for (const char* member : {"salt", "nonce", "ciphertext"}) EXPECT_NE((*a)[member], (*b)[member]) << member;
  auto plain = open_backup(*a, password(), "VELMORANT-PORTABLE-BACKUP-v1");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->view().find("bip39_passphrase"), std::string_view::npos);
  // The private object opens directly with the mnemonic, so the passphrase is absent altogether
  // and not written as null or empty.
  EXPECT_NE(plain->view().find("\"private\":{\"mnemonic\":"), std::string_view::npos);
}

TEST(PortableBackup, StoreExportTouchesNeitherFileNorKeyring) {
  vault_test::StoreFixture fixture;
  auto text = fixture.store.export_portable_backup(make_wallet(), password());
  ASSERT_TRUE(text);
  // Even the vault's folder must not appear, so the check is on the parent and not just on the
  // file.
  EXPECT_FALSE(std::filesystem::exists(fixture.vault_path.parent_path()));
  EXPECT_EQ(fixture.protection.keychain->calls().total(), 0u);
}

}  // namespace
}  // namespace velmorant
