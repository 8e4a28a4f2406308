// Reading portable backups back: the round trip, and every refusal leaving the vault file as
// it was.
#include "vault/portable_backup_import.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "common/aead.hpp"
#include "unit/vault/vault_test_support.hpp"
#include "vault/portable_backup.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_key.hpp"
#include "wallet/keys.hpp"

namespace velmorant {
namespace {

// Both phrases have to be valid BIP39 phrases, because derived_wallet passes them to the real
// derivation. The second gives another wallet, whose id, keys and account the refusal cases graft
// onto the first one's record.
constexpr std::string_view kPhrase = "legal winner thank year wave sausage worth useful legal winner thank yellow";
constexpr std::string_view kOtherPhrase = "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong";
// The two passwords differ so that a mix-up shows: the backup opens under the first and the stored
// wallet unlocks under the second. Both clear the 12-character minimum, with 24 and 20 characters.
constexpr std::string_view kBackupPassword = "a long backup password 7";
constexpr std::string_view kLocalPassword = "New-Local-Password-1";

// Someone else's account (the first BIP32 test vector's master key).
constexpr std::string_view kStrangerXpub =
    "xpub661MyMwAqRbcFtXgS5sYJABqqG9YLmC4Q1Rdap9gSE8NqtwybGhePY2gZ29ESFjqJoCu1Rupje8YtGqsefD265TMg7usUDFdp6W1EGMcet8";

// Secret::copy_of takes the text as a view, so constants, literals and the recovery key string all
// pass through here.
Secret secret(std::string_view text) { return Secret::copy_of(text); }

// A wallet as the program makes it: keys from the phrase, recovery words confirmed.
Wallet derived_wallet(std::string_view phrase = kPhrase, std::string_view passphrase = "", bool legacy = false) {
  // The keys and the Bitcoin account are derived with the passphrase given here, also for a legacy
  // wallet. That leaves a legacy wallet's public record with an account that its backup, which
  // omits the passphrase, cannot reproduce.
  auto wallet = wallet::from_mnemonic_with_passphrase(phrase, passphrase);
  EXPECT_TRUE(wallet);
  // The exporter refuses a wallet whose recovery words are not confirmed, so without this flag
  // exported() would get an error instead of a text.
  wallet->public_info.backup_verified = true;
  // This differs from the name given on import, so the round trip can tell whether the new name
  // replaced the exported one.
  wallet->public_info.wallet_name = "Savings";
  // Set only after the derivation. The flag makes payload_of leave the passphrase out of the
  // secrets and has no part in which keys the wallet got.
  wallet->private_wallet.legacy_passphrase = legacy;
  return std::move(*wallet);
}

std::string exported(const Wallet& wallet, std::string_view password = kBackupPassword) {
  auto text = vault::export_portable_backup(wallet, secret(password));
  EXPECT_TRUE(text) << text.error().message();
  return *text;
}

// The plaintext a backup of this public record and these secrets carries.
std::string plaintext_of(const PublicWalletInfo& record, const PrivateWallet& secrets) {
  // The two halves are joined as text and not checked against each other, so a record can be
  // paired with secrets that contradict it. The member order, public and then private, is the
  // exporter's own.
  auto payload = vault::write_private_payload(vault::payload_of(secrets));
  return R"({"public":)" + write_json(record) + R"(,"private":)" + std::string(payload->view()) + "}";
}

// A backup text of any plaintext, sealed the way the exporter seals (or with other data).
std::string sealed_backup(std::string_view plaintext, std::string_view aad = vault::kPortableBackupSuite,
                          std::string_view password = kBackupPassword) {
  // The sizes are the ones the importer accepts, 16 bytes of salt and 12 of nonce; a 15-byte salt
  // or a 16-byte nonce is refused as an unsupported format.
  const Bytes salt = *os_random::bytes(16);
  const Bytes nonce = *os_random::bytes(12);
  // The same length rule applies here as in the exporter: a password below 12 characters yields no
  // key, so callers must pass a longer one.
  auto key = vault::derive_key(secret(password), salt);
  // The associated data goes only into the seal. The crypto_suite member below always names the
  // right suite, so a backup sealed with other data passes the format checks and fails at
  // decryption.
  auto sealed = aead::seal(key->bytes(), nonce, as_bytes(aad), as_bytes(plaintext));
  json::Value out = json::Value::object();
  out["version"] = 1;
  out["crypto_suite"] = std::string(vault::kPortableBackupSuite);
  out["kdf"] = vault::to_json(KdfMetadata{});
  out["salt"] = codec::base64_encode(salt);
  out["nonce"] = codec::base64_encode(nonce);
  out["ciphertext"] = codec::base64_encode(*sealed);
  return json::write(out);
}

// Changes the outer JSON without resealing. The ciphertext keeps its original bytes unless the
// edit replaces them, so each case differs from a good backup in just the member it touches.
std::string edited(const std::string& text, const std::function<void(json::Value&)>& edit) {
  json::Value value = *json::parse(text);
  edit(value);
  return json::write(value);
}

// Compares the secrets only; callers check the public record themselves, because a legacy import
// legitimately changes it.
void expect_same_wallet(const Wallet& got, const Wallet& want) {
  EXPECT_EQ(got.private_wallet.mnemonic.view(), want.private_wallet.mnemonic.view());
  EXPECT_EQ(got.private_wallet.legacy_passphrase, want.private_wallet.legacy_passphrase);
  // A legacy backup carries no passphrase, so the imported wallet has none to compare; the flag
  // checked above is what must survive.
  if (!want.private_wallet.legacy_passphrase) {
    EXPECT_EQ(got.private_wallet.bip39_passphrase.view(), want.private_wallet.bip39_passphrase.view());
  }
  EXPECT_TRUE(std::ranges::equal(got.private_wallet.identity_key.seed(), want.private_wallet.identity_key.seed()));
  EXPECT_TRUE(std::ranges::equal(got.private_wallet.transaction_key.seed(),
                                 want.private_wallet.transaction_key.seed()));
  EXPECT_TRUE(std::ranges::equal(got.private_wallet.device_key.seed(), want.private_wallet.device_key.seed()));
}

// StoreFixture supplies the store and file_text() to each test. A successful import also writes
// the wallet to the vault file under the local password, so a test that imports the same wallet
// again has to remove it first.
struct PortableBackupImport : ::testing::Test, vault_test::StoreFixture {
  Result<Wallet> import(const std::string& text, std::string_view backup_password = kBackupPassword,
                        std::string_view local_password = kLocalPassword, std::string_view name = "Imported") {
    return store.import_portable_backup(text, secret(backup_password), secret(local_password), name);
  }
};

// A full wallet with an empty passphrase, one with a passphrase, and a legacy wallet (its
// backup carries no passphrase): each comes back whole, stored, and unlocks with the new
// password; the name is the one given, the device key the exported one.
TEST_F(PortableBackupImport, RoundTrip) {
  // The legacy row derives its keys with a passphrase as well, but that passphrase is not in the
  // backup. Its keys must therefore come back from the exported secrets themselves.
  struct Case {
    const char* label;
    std::string_view passphrase;
    bool legacy;
  } cases[] = {
      {"empty passphrase", "", false},
      {"passphrase", "Tr0ub4dor&3 marker passphrase", false},
      {"legacy", "an unrecorded passphrase", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Wallet original = derived_wallet(kPhrase, c.passphrase, c.legacy);
    const std::string text = exported(original);
    EXPECT_EQ(text.find("bip39_passphrase"), std::string::npos);  // the secrets travel encrypted

    // The blanks around the name are there to be trimmed: the record below is expected to hold
    // "Imported" without them.
    auto imported = import(text, kBackupPassword, kLocalPassword, "  Imported  ");
    ASSERT_TRUE(imported) << imported.error().message();
    // The expected record starts as the exported one, so the comparison also covers the fields
    // that import must carry over untouched.
    PublicWalletInfo expected = original.public_info.clone();
    expected.wallet_name = "Imported";
    if (c.legacy) expected.bitcoin_test_account.clear();  // not derivable without the passphrase
    EXPECT_EQ(imported->public_info, expected);
    expect_same_wallet(*imported, original);

    auto listed = store.list_public();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->back(), expected);
    // Unlocking decrypts what was stored, so this checks the saved copy and not just the wallet
    // object that import returned.
    auto unlocked = store.unlock(expected.wallet_id, secret(kLocalPassword));
    ASSERT_TRUE(unlocked) << unlocked.error().message();
    expect_same_wallet(*unlocked, original);

    // The next case imports the same phrase again, and the store refuses a wallet it already
    // holds.
    ASSERT_TRUE(store.remove_wallet(expected.wallet_id, secret(kLocalPassword)));
  }
}

// A legacy backup (no passphrase member) cannot derive its Bitcoin account: whatever account
// its record names, another wallet's or a stranger's, none is stored. The passphrase
// migration then records the account the secrets derive. The same holds under a recovery key
// as the password (a recovery package is this format).
TEST_F(PortableBackupImport, LegacyBackupStoresNoForeignAccount) {
  // 32 random bytes in base64 make 44 characters, long enough for the password rule that every
  // backup password has to meet.
  const std::string recovery_key = codec::base64_encode(*os_random::bytes(32));
  const Wallet other = derived_wallet(kOtherPhrase);
  for (std::string_view password : {kBackupPassword, std::string_view(recovery_key)}) {
    // Two passwords times two accounts give four rounds, each importing the same phrase and
    // passphrase.
    for (const std::string& account : {other.public_info.bitcoin_test_account, std::string(kStrangerXpub)}) {
      SCOPED_TRACE(account);
      const Wallet legacy = derived_wallet(kPhrase, "an unrecorded passphrase", true);
      PublicWalletInfo record = legacy.public_info.clone();
      // The foreign account is put in before sealing, so the backup authenticates. Only the
      // importer's treatment of the account stands between it and the vault.
      record.bitcoin_test_account = account;
      auto imported = import(sealed_backup(plaintext_of(record, legacy.private_wallet), vault::kPortableBackupSuite,
                                           password),
                             password);
      ASSERT_TRUE(imported) << imported.error().message();
      EXPECT_TRUE(imported->private_wallet.legacy_passphrase);
      // The account is dropped and the import still succeeds. This differs from a wallet that is
      // not legacy, where a wrong account is refused as an invalid signing request.
      EXPECT_EQ(imported->public_info.bitcoin_test_account, "");
      auto listed = store.list_public();
      ASSERT_TRUE(listed);
      EXPECT_EQ(listed->back().bitcoin_test_account, "");

      // The passphrase the wallet was made with is what was missing. With it the account can be
      // derived, and the result must equal the one in the original record, not the account planted
      // above.
      auto migrated = store.migrate_bip39_passphrase(record.wallet_id, secret(kLocalPassword),
                                                     secret("an unrecorded passphrase"));
      ASSERT_TRUE(migrated) << migrated.error().message();
      EXPECT_EQ(migrated->public_info.bitcoin_test_account, legacy.public_info.bitcoin_test_account);
      // A second read through the store shows that the migration was saved and not only returned.
      auto unlocked = store.unlock(record.wallet_id, secret(kLocalPassword));
      ASSERT_TRUE(unlocked);
      EXPECT_EQ(unlocked->public_info.bitcoin_test_account, legacy.public_info.bitcoin_test_account);
      ASSERT_TRUE(store.remove_wallet(record.wallet_id, secret(kLocalPassword)));
    }
  }
}

TEST_F(PortableBackupImport, RecoveryKeyForms) {
  const std::string key = codec::base64_encode(*os_random::bytes(32));
  EXPECT_EQ(vault::recovery_key_from_text(key)->view(), key);
  // The pieces are 11, 11 and 22 characters, 44 together. The spaces and line ends between and
  // around them have to vanish without disturbing the key.
  const std::string spaced = " " + key.substr(0, 11) + " " + key.substr(11, 11) + "\n" + key.substr(22) + "\r\n";
  EXPECT_EQ(vault::recovery_key_from_text(spaced)->view(), key);
  // In order: nothing, 43 characters, 45 characters, 44 characters that stand for only 31 bytes,
  // 33 bytes (also 44 characters, without padding), 44 characters outside the base64 alphabet, and
  // a no-break space inside the key. The right length alone is not enough, and the no-break space
  // is not dropped the way plain blanks are.
  for (const std::string& bad : {std::string(), key.substr(0, 43), key + "A", key.substr(0, 42) + "==",
                                 codec::base64_encode(*os_random::bytes(33)), std::string(44, '-'),
                                 key.substr(0, 20) + "\xC2\xA0" + key.substr(20)})
    EXPECT_FALSE(vault::recovery_key_from_text(bad)) << bad;
}

// Every refusal: the error's text, and the vault file byte for byte as it was.
TEST_F(PortableBackupImport, RefusalsStoreNothing) {
  const Wallet wallet = derived_wallet();
  const Wallet other = derived_wallet(kOtherPhrase);
  const std::string backup = exported(wallet);
  ASSERT_TRUE(store.save_wallet(vault_test::make_wallet(), vault_test::password()));  // a file to compare

  // The edited record is sealed with the right password and associated data, so decryption
  // succeeds. A refusal then has to come from checking the record against the secrets that travel
  // with it.
  const auto with_record = [&](const std::function<void(PublicWalletInfo&)>& edit) {
    PublicWalletInfo record = wallet.public_info.clone();
    edit(record);
    return sealed_backup(plaintext_of(record, wallet.private_wallet));
  };
  // One bit changes in the middle of the ciphertext. The base64 stays valid and the length is the
  // same, so only the AES-GCM tag can notice.
  const std::string flipped = edited(backup, [](json::Value& v) {
    Bytes sealed = *codec::base64_decode(v["ciphertext"].get<std::string>());
    sealed[sealed.size() / 2] ^= 0x01;
    v["ciphertext"] = codec::base64_encode(sealed);
  });
  // One byte above the limit is the smallest ciphertext that must be refused for its size.
  const std::string long_ciphertext = edited(backup, [](json::Value& v) {
    v["ciphertext"] = codec::base64_encode(Bytes(vault::kMaxPortableBackupCiphertext + 1, 0x41));
  });
  // A passphrase-less wallet's secrets, claimed to hold a passphrase.
  Wallet wrong_passphrase = derived_wallet(kOtherPhrase);
  // The wallet's keys were derived with an empty passphrase. The words and this passphrase
  // together lead to other keys than the ones stored beside them.
  wrong_passphrase.private_wallet.bip39_passphrase = secret("not the passphrase");

  Wallet bad_phrase = derived_wallet();
  // Eleven words, the last one dropped. The keys and the record still agree with each other, so
  // the phrase is the only thing at fault.
  bad_phrase.private_wallet.mnemonic = secret("legal winner thank year wave sausage worth useful legal winner thank");

  // The last three fields have defaults, so a row names only what differs from a good import. To
  // reach a later field, a row must spell out the ones before it, as the blank-name row does.
  struct Case {
    const char* label;
    // Most texts are a good backup with one change. The third plaintext member goes in at index 1,
    // just behind the opening brace; the text over the bound is padded with as many spaces as the
    // whole limit, so it exceeds it whatever the backup's own size.
    std::string text;
    // The error tells the stage. Wrong JSON shape is a serialization error, well-formed but
    // unaccepted parameters are an unsupported format, and a failed decryption or contradicting
    // secrets are an authentication failure. A wrong Bitcoin account or a blank name is an invalid
    // signing request.
    std::string expected;  // a text ending in "…" is a prefix
    // A backup password that is too short reports the same authentication failure as a wrong one;
    // the length message is kept for the local password.
    std::string_view backup_password = kBackupPassword;
    std::string_view local_password = kLocalPassword;
    std::string_view name = "Imported";
  } cases[] = {
      {"wrong password", backup, "vault authentication failed", "a long backup password 8"},
      {"short password", backup, "vault authentication failed", "short"},
      {"flipped ciphertext byte", flipped, "vault authentication failed"},
      {"vault's associated data",
       sealed_backup(plaintext_of(wallet.public_info, wallet.private_wallet), vault::entry_aad(wallet.public_info.wallet_id)),
       "vault authentication failed"},
      {"other record's keys",
       with_record([&](PublicWalletInfo& r) { r.wallet_identity_public_key = other.public_info.wallet_identity_public_key; }),
       "vault authentication failed"},
      {"other wallet id", with_record([&](PublicWalletInfo& r) { r.wallet_id = other.public_info.wallet_id; }),
       "vault authentication failed"},
      {"other device key", with_record([&](PublicWalletInfo& r) { r.device_public_key = other.public_info.device_public_key; }),
       "vault authentication failed"},
      {"other bitcoin account",
       with_record([&](PublicWalletInfo& r) { r.bitcoin_test_account = other.public_info.bitcoin_test_account; }),
       "invalid signing request"},
      {"a stranger's mainnet account", with_record([&](PublicWalletInfo& r) { r.bitcoin_test_account = kStrangerXpub; }),
       "invalid signing request"},
      {"no bitcoin account", with_record([&](PublicWalletInfo& r) { r.bitcoin_test_account.clear(); }),
       "invalid signing request"},
      {"watch-only record", with_record([](PublicWalletInfo& r) { r.wallet_kind = WalletKind::watch_only; }),
       "vault authentication failed"},
      {"passphrase that does not give the keys",
       sealed_backup(plaintext_of(wrong_passphrase.public_info, wrong_passphrase.private_wallet)), "vault authentication failed"},
      {"not a recovery phrase", sealed_backup(plaintext_of(bad_phrase.public_info, bad_phrase.private_wallet)),
       "vault authentication failed"},
      {"a third plaintext member",
       sealed_backup(plaintext_of(wallet.public_info, wallet.private_wallet).insert(1, R"("note":{},)")),
       "vault authentication failed"},
      {"seventh member", edited(backup, [](json::Value& v) { v["comment"] = "x"; }), "serialization error: …"},
      {"repeated member", edited(backup, [](json::Value& v) { json::append_member(v, "salt", v["salt"]); }),
       "serialization error: …"},
      {"missing member", edited(backup, [](json::Value& v) { v.erase("nonce"); }), "serialization error: …"},
      {"fifth kdf member", edited(backup, [](json::Value& v) { v["kdf"]["salt_len"] = 16; }), "serialization error: …"},
      {"version as text", edited(backup, [](json::Value& v) { v["version"] = "1"; }), "serialization error: …"},
      {"not JSON", backup.substr(0, backup.size() - 1), "serialization error: …"},
      {"version 2", edited(backup, [](json::Value& v) { v["version"] = 2; }), "vault format is unsupported"},
      {"vault suite", edited(backup, [](json::Value& v) { v["crypto_suite"] = "VELMORANT-NATIVE-VAULT-v1"; }),
       "vault format is unsupported"},
      {"more memory", edited(backup, [](json::Value& v) { v["kdf"]["memory_kib"] = 4194304; }),
       "vault format is unsupported"},
      {"more passes", edited(backup, [](json::Value& v) { v["kdf"]["iterations"] = 4; }), "vault format is unsupported"},
      {"more lanes", edited(backup, [](json::Value& v) { v["kdf"]["parallelism"] = 2; }), "vault format is unsupported"},
      {"other kdf", edited(backup, [](json::Value& v) { v["kdf"]["name"] = "scrypt"; }), "vault format is unsupported"},
      {"15-byte salt",
       edited(backup, [](json::Value& v) { v["salt"] = codec::base64_encode(Bytes(15, 1)); }),
       "vault format is unsupported"},
      {"16-byte nonce",
       edited(backup, [](json::Value& v) { v["nonce"] = codec::base64_encode(Bytes(16, 1)); }),
       "vault format is unsupported"},
      {"ciphertext over the bound", long_ciphertext, "vault format is unsupported"},
      {"text over the bound", backup + std::string(vault::kMaxPortableBackupText, ' '), "vault format is unsupported"},
      {"blank name", backup, "invalid signing request", kBackupPassword, kLocalPassword, " \t "},
      {"short local password", backup, "password must contain at least 12 characters", kBackupPassword, "Short-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Read again for each row, so a row that did change the file is reported under its own label.
    const std::string before = file_text();
    auto result = import(c.text, c.backup_password, c.local_password, c.name);
    ASSERT_FALSE(result);
    const std::string message = result.error().message();
    if (c.expected.ends_with("…")) {
      // The ellipsis takes three bytes in UTF-8. "serialization error: …" is 24 bytes long, so the
      // first 21, up to and including the space, are compared and the parser's own detail is left
      // open.
      EXPECT_TRUE(message.starts_with(c.expected.substr(0, c.expected.size() - 3))) << message;
    } else {
      EXPECT_EQ(message, c.expected);
    }
    EXPECT_EQ(file_text(), before);
  }

  // The crafted backups above are refused for what was changed: unchanged, one is accepted.
  auto control = import(sealed_backup(plaintext_of(wallet.public_info, wallet.private_wallet)));
  // This import stores the wallet, which the duplicate check below depends on.
  ASSERT_TRUE(control) << control.error().message();

  // A wallet already stored: refused after decryption, file unchanged.
  const std::string before = file_text();
  // The wallet is the same but the text is the exporter's own and the local password is new, so
  // neither a different text nor a different password gets around the duplicate check.
  auto again = import(backup, kBackupPassword, "Another-Password-2");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "portable backup already exists locally");
  EXPECT_EQ(file_text(), before);
}

}  // namespace
}  // namespace velmorant
