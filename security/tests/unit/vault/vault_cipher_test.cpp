/*
 * Checks how a vault entry is sealed and opened, from key derivation to the error each kind of
 * damage gives. Encryption derives a password key, seals the secrets under a separate data key
 * and, when a provider is enabled, leaves the XOR of the two in the keyring; the entry keeps a
 * handle to that item. Decryption goes the other way and needs both the password and the item, or
 * the password alone for entries without a handle. The fixture's in-memory keychain and the
 * scripted provider let the tests fail one step at a time and see which error comes out.
 */
#include "vault/vault_cipher.hpp"

#include <gtest/gtest.h>

#include "common/aead.hpp"
#include "unit/vault/vault_test_support.hpp"
#include "vault/vault_key.hpp"

namespace velmorant {
namespace {

using vault_test::make_wallet;
using vault_test::password;
using Kind = SecurityError::Kind;

// The tool's -m is a power of two: 2^16 is 65536 KiB, the same memory figure that portable backups
// record. With -t 3 and -p 1 the expected value pins every cost parameter, since a change to one
// of them gives other bytes and would lock out existing vaults.
TEST(VaultKey, DerivesArgon2idWithTheVaultParameters) {
  // argon2 CLI: echo -n "correct horse battery" | argon2 0123456789abcdef -id -t 3 -m 16 -p 1 -l 32 -r
  auto key = vault::derive_key(password("correct horse battery"), as_bytes("0123456789abcdef"));
  ASSERT_TRUE(key);
  EXPECT_EQ(codec::hex_encode(key->bytes()),
            "00bac562b407875296682e0b8043688e09be94fcea326e99aa62d0edb44404fc");
}

TEST(VaultKey, LengthRuleCountsScalarValuesAndRunsNoArgon2) {
  // Eleven characters, whatever their bytes, are too short; nothing is derived.
  for (const char* text : {"", "abcdefghijk", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                           "\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91"
                           "\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91"}) {
    // The four texts have 0, 11, 22 and 44 bytes. The last two hold eleven characters of two and
    // four bytes each, so a rule that counted bytes would let them through.
    auto key = vault::derive_key(password(text), as_bytes("0123456789abcdef"));
    ASSERT_FALSE(key) << text;
    EXPECT_EQ(key.error(), SecurityError::weak_password());
  }
  // Twelve two-byte characters, 24 bytes, are just long enough. With the eleven above, this puts
  // the boundary between 11 and 12 characters.
  EXPECT_TRUE(vault::password_long_enough("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"));
  EXPECT_TRUE(vault::password_long_enough("abcdefghijkl"));
  // A salt Argon2 refuses.
  auto bad_salt = vault::derive_key(password("abcdefghijkl"), as_bytes("short"));
  // The password is long enough, so the failure belongs to the salt: five bytes, where Argon2
  // requires at least eight. It is reported as a crypto failure, not as a weak password.
  ASSERT_FALSE(bad_salt);
  EXPECT_EQ(bad_salt.error(), SecurityError::crypto_failed());
}

TEST(VaultKey, MaskAndAssociatedData) {
  Secret a = Secret::copy_of(Bytes(32, 0x0f));
  Secret b = Secret::copy_of(Bytes(32, 0xf1));
  // Byte by byte, 0x0f XOR 0xf1 is 0xfe.
  EXPECT_TRUE(vault::mask_key(a, b).equals(Bytes(32, 0xfe)));
  // XOR undoes itself. Decryption depends on this, since it gets the data key back by masking the
  // stored bytes with the password key once more.
  EXPECT_TRUE(vault::mask_key(vault::mask_key(a, b), b).equals(a));
  const std::string aad = vault::entry_aad("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(aad, "VELMORANT-NATIVE-VAULT-v1:0123456789abcdef0123456789abcdef");
  // 25 characters of suite name, one colon and the 32-character wallet id. The text is
  // authenticated with each entry, so changing it would make existing entries unreadable.
  EXPECT_EQ(aad.size(), 25u + 1 + 32);
}

// Members are built in the order they are declared. The directory has to stay first, because the
// provider's initializer takes its path from it.
struct CipherFixture : ::testing::Test {
  vault_test::ScratchDir dir;
  testing::InMemoryProtection protection = testing::make_in_memory_protection(dir.path() / "velmorant-vault.json");
  Wallet wallet = make_wallet();
};

// Follows one entry through its whole life: what is recorded, what the keyring holds, and that the
// secrets come back as they went in.
TEST_F(CipherFixture, EncryptsUnderAKeyringHeldDataKeyAndDecryptsBack) {
  auto entry = vault::encrypt(wallet, password(), *protection.provider);
  ASSERT_TRUE(entry) << entry.error().message();
  EXPECT_EQ(entry->wallet_id, wallet.public_info.wallet_id);
  EXPECT_EQ(entry->public_info, wallet.public_info);
  EXPECT_EQ(codec::base64_decode(entry->salt)->size(), 16u);
  EXPECT_EQ(codec::base64_decode(entry->nonce)->size(), 12u);
  ASSERT_TRUE(entry->os_protected_key);
  EXPECT_EQ(entry->os_protected_key->size(), 52u);
  // The entry records which provider made the handle, and decryption refuses a handle that names a
  // different one.
  EXPECT_EQ(entry->protection_provider, "macos-keychain-current-user-v1");
  EXPECT_EQ(protection.keychain->item_count(), 1u);

  // The keyring holds the password key XOR the data key, never the data key itself: the
  // ciphertext opens under (password key XOR stored bytes) and the stored bytes alone do not.
  const Bytes stored = protection.keychain->items().front().data;
  auto password_key = vault::derive_key(password(), *codec::base64_decode(entry->salt));
  // Rebuilds the data key by hand from the two halves, so the checks below do not rely on decrypt
  // to prove how the key is split.
  const Secret data_key = vault::mask_key(*password_key, Secret::copy_of(stored));
  const std::string aad = vault::entry_aad(entry->wallet_id);
  const Bytes sealed = *codec::base64_decode(entry->ciphertext);
  const Bytes nonce = *codec::base64_decode(entry->nonce);
  auto plain = aead::open(data_key.bytes(), nonce, as_bytes(aad), sealed);
  ASSERT_TRUE(plain);
  // AES-GCM adds its 16-byte tag to the ciphertext and no other overhead.
  EXPECT_EQ(sealed.size(), plain->size() + 16);
  // Neither half opens the entry alone: first the keyring's bytes without the password, then the
  // password key without the keyring.
  EXPECT_FALSE(aead::open(stored, nonce, as_bytes(aad), sealed));
  EXPECT_FALSE(aead::open(password_key->bytes(), nonce, as_bytes(aad), sealed));

  auto payload = vault::decrypt(*entry, password(), *protection.provider);
  ASSERT_TRUE(payload) << payload.error().message();
  EXPECT_EQ(payload->mnemonic.view(), wallet.private_wallet.mnemonic.view());
  // The passphrase is present and empty. This is not the same as absent, which marks a legacy
  // wallet.
  ASSERT_TRUE(payload->bip39_passphrase);
  EXPECT_EQ(payload->bip39_passphrase->view(), "");
  EXPECT_EQ(payload->wallet_identity_private_key.view(),
            codec::base64_encode(wallet.private_wallet.identity_key.seed()));
  EXPECT_EQ(payload->transaction_private_key.view(),
            codec::base64_encode(wallet.private_wallet.transaction_key.seed()));
  EXPECT_EQ(payload->device_private_key.view(), codec::base64_encode(wallet.private_wallet.device_key.seed()));
}

// Reusing a nonce under one key would break AES-GCM, so even the same wallet and password must
// produce new random values each time.
TEST_F(CipherFixture, TwoEncryptionsShareNothing) {
  auto first = vault::encrypt(wallet, password(), *protection.provider);
  auto second = vault::encrypt(wallet, password(), *protection.provider);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->salt, second->salt);
  EXPECT_NE(first->nonce, second->nonce);
  EXPECT_NE(first->os_protected_key, second->os_protected_key);
  EXPECT_NE(first->ciphertext, second->ciphertext);
  // The second encryption adds its own item and leaves the first in place, so the first entry's
  // handle still has something to point to.
  EXPECT_EQ(protection.keychain->item_count(), 2u);
}

TEST_F(CipherFixture, WrongOrShortPasswordAndEveryTamperingFailAuthentication) {
  auto entry = vault::encrypt(wallet, password(), *protection.provider);
  ASSERT_TRUE(entry);
  // Flips one bit of the decoded bytes and encodes them again. The text remains valid base64 of
  // the same length, so the entry gets past the format checks and fails at authentication.
  const auto flip = [](const std::string& b64, std::size_t index) {
    Bytes bytes = *codec::base64_decode(b64);
    bytes[index] ^= 0x01;
    return codec::base64_encode(bytes);
  };
  const std::size_t sealed_size = codec::base64_decode(entry->ciphertext)->size();
  std::vector<std::pair<std::string, VaultEntry>> cases;
  cases.emplace_back("ciphertext", *entry);
  cases.back().second.ciphertext = flip(entry->ciphertext, 0);
  cases.emplace_back("tag", *entry);
  // The tag stands at the end of the sealed bytes, so the last byte belongs to it and byte 0 above
  // belongs to the ciphertext proper.
  cases.back().second.ciphertext = flip(entry->ciphertext, sealed_size - 1);
  cases.emplace_back("nonce", *entry);
  cases.back().second.nonce = flip(entry->nonce, 0);
  cases.emplace_back("truncated", *entry);
  // The decoded temporary lives until the end of this statement, long enough for the encoder to
  // read the view. A view kept in a variable of its own would dangle.
  cases.back().second.ciphertext =
      codec::base64_encode(ByteView(*codec::base64_decode(entry->ciphertext)).first(sealed_size - 1));
  for (const auto& [name, tampered] : cases) {
    auto opened = vault::decrypt(tampered, password(), *protection.provider);
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error(), SecurityError::vault_authentication_failed()) << name;
  }
  // The second password is below the minimum length. Decryption reports it like any wrong
  // password, while encryption answers the same mistake with the weak-password error.
  for (const char* wrong : {"correct horse battery!", "short"}) {
    auto opened = vault::decrypt(*entry, password(wrong), *protection.provider);
    ASSERT_FALSE(opened) << wrong;
    EXPECT_EQ(opened.error(), SecurityError::vault_authentication_failed()) << wrong;
  }
}

TEST_F(CipherFixture, EntryMovedUnderAnotherWalletId) {
  const std::string other_id = make_wallet().public_info.wallet_id;
  // With a keyring handle: the keyring lookup under the other id fails first.
  auto entry = vault::encrypt(wallet, password(), *protection.provider);
  ASSERT_TRUE(entry);
  VaultEntry moved = *entry;
  // The id is changed in the entry and in its public record alike, so the two still agree and the
  // refusal cannot come from comparing them.
  moved.wallet_id = other_id;
  moved.public_info.wallet_id = other_id;
  auto opened = vault::decrypt(moved, password(), *protection.provider);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), SecurityError::wallet_key_missing());

  // Without a handle (password alone): the associated data no longer matches.
  vault_test::ScriptedProvider disabled;
  // With the provider disabled, encryption makes no keyring item and the entry has no handle; it
  // is sealed so that the password alone opens it.
  disabled.enabled = false;
  // A password-only entry has to name the platform's default provider. With another text it would
  // be refused before the associated data is tried, as the provider rules test shows.
  disabled.identifier = vault::default_protection_provider();
  auto bare = vault::encrypt(wallet, password(), disabled);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->os_protected_key);
  VaultEntry bare_moved = *bare;
  bare_moved.wallet_id = other_id;
  bare_moved.public_info.wallet_id = other_id;
  auto bare_opened = vault::decrypt(bare_moved, password(), *protection.provider);
  ASSERT_FALSE(bare_opened);
  EXPECT_EQ(bare_opened.error(), SecurityError::vault_authentication_failed());
  // The same entry under its own id opens with the password alone, also while the keyring
  // provider is enabled (it accepts password-only entries).
  EXPECT_TRUE(vault::decrypt(*bare, password(), *protection.provider));
}

TEST_F(CipherFixture, DamagedEncodingsAreUnsupportedBeforeAnyPasswordWork) {
  // Filled in by hand, without encrypting: the lengths are valid, 16 bytes of salt, 12 of nonce
  // and 40 of ciphertext, but the contents are dummies.
  VaultEntry entry;
  entry.wallet_id = wallet.public_info.wallet_id;
  entry.public_info = wallet.public_info;
  entry.salt = codec::base64_encode(Bytes(16, 1));
  entry.nonce = codec::base64_encode(Bytes(12, 2));
  entry.ciphertext = codec::base64_encode(Bytes(40, 3));
  // Each function spoils one field. Twelve bytes encode to 16 characters without padding, so
  // cutting the nonce to 15 leaves an incomplete base64 group, and "AAA" is incomplete in the same
  // way. The other rows are a salt or nonce that is off by one byte, empty, or not base64 at all.
  const std::vector<void (*)(VaultEntry&)> damage = {
      [](VaultEntry& e) { e.salt = "not base64"; },
      [](VaultEntry& e) { e.salt = codec::base64_encode(Bytes(15, 1)); },
      [](VaultEntry& e) { e.salt = ""; },
      [](VaultEntry& e) { e.nonce = codec::base64_encode(Bytes(11, 2)); },
      [](VaultEntry& e) { e.nonce = codec::base64_encode(Bytes(12, 2)).substr(0, 15); },
      [](VaultEntry& e) { e.nonce = codec::base64_encode(Bytes(13, 2)); },
      [](VaultEntry& e) { e.ciphertext = "AAA"; },
  };
  vault_test::ScriptedProvider disabled;
  disabled.enabled = false;
  for (std::size_t i = 0; i < damage.size(); ++i) {
    // Each round damages a new copy; otherwise the earlier damage would hide the later one.
    VaultEntry e = entry;
    damage[i](e);
    auto opened = vault::decrypt(e, password(), disabled);
    ASSERT_FALSE(opened) << i;
    EXPECT_EQ(opened.error(), SecurityError::unsupported_vault_format()) << i;
  }
}

// Each row starts from the same good entry, whose handle comes from the in-memory keychain, and
// meets a scripted provider with another identifier. A row's change can adjust both sides.
TEST_F(CipherFixture, ProviderRulesForHandlesAndPasswordOnlyEntries) {
  auto entry = vault::encrypt(wallet, password(), *protection.provider);
  ASSERT_TRUE(entry);
  struct Case {
    const char* name;
    // In the first row the handle is foreign and the provider disabled, and the answer is that
    // protection is unavailable. The disabled state therefore takes precedence over the provider's
    // name.
    void (*change)(VaultEntry&, vault_test::ScriptedProvider&);
    SecurityError expected;
  };
  const Case cases[] = {
      {"handle while protection is disabled",
       [](VaultEntry&, vault_test::ScriptedProvider& p) { p.enabled = false; },
       SecurityError::os_protection_unavailable()},
      {"handle from another provider",
       [](VaultEntry&, vault_test::ScriptedProvider&) {}, SecurityError::unsupported_vault_format()},
      {"handle not base64",
       [](VaultEntry& e, vault_test::ScriptedProvider& p) {
         // The handle must be unreadable while the provider's name matches. Without the next
         // assignment the row would stop at the foreign provider and never get as far as decoding.
         e.os_protected_key = "!!";
         e.protection_provider = p.identifier;
       },
       SecurityError::vault_authentication_failed()},
      {"no handle, provider refuses password-only entries",
       [](VaultEntry& e, vault_test::ScriptedProvider& p) {
         // Here the entry itself is in order, with no handle and the default provider's name. Only
         // the provider's refusal of password-only entries stands in the way.
         e.os_protected_key.reset();
         e.protection_provider = vault::default_protection_provider();
         p.password_only = false;
       },
       SecurityError::os_protection_unavailable()},
      {"no handle, enabled provider, other provider text",
       [](VaultEntry& e, vault_test::ScriptedProvider&) { e.os_protected_key.reset(); },
       SecurityError::os_protection_unavailable()},
      {"no handle, disabled provider, other provider text",
       [](VaultEntry& e, vault_test::ScriptedProvider& p) {
         // Differs from the row before only in the disabled provider, and that changes the error:
         // unavailable while the provider is enabled, unsupported format once it is not.
         e.os_protected_key.reset();
         p.enabled = false;
       },
       SecurityError::unsupported_vault_format()},
  };
  for (const auto& c : cases) {
    VaultEntry e = *entry;
    // A fresh provider per row, so that switching one off does not carry over to the next.
    vault_test::ScriptedProvider provider;
    c.change(e, provider);
    auto opened = vault::decrypt(e, password(), provider);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error(), c.expected) << c.name;
  }
}

TEST_F(CipherFixture, KeyringFailuresThroughTheInMemoryBackend) {
  // Adding the item fails: the provider's failure comes back and nothing else is made.
  auto faults = protection.keychain->faults();
  // The status must reach the caller unchanged in os_status(), so that the reason the system gave
  // is not lost.
  faults.add_status = -61;
  protection.keychain->set_faults(faults);
  auto refused = vault::encrypt(wallet, password(), *protection.provider);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is(Kind::OsProtectionUnavailable));
  EXPECT_EQ(refused.error().os_status(), -61);
  // Clears the fault; the encryption that follows needs a working keyring.
  protection.keychain->set_faults({});

  auto entry = vault::encrypt(wallet, password(), *protection.provider);
  ASSERT_TRUE(entry);

  // A locked keyring: refused with its status, unchanged.
  protection.keychain->set_locked(true);
  auto locked = vault::decrypt(*entry, password(), *protection.provider);
  ASSERT_FALSE(locked);
  EXPECT_TRUE(locked.error().is(Kind::OsProtectionUnavailable));
  EXPECT_EQ(locked.error().os_status(), keychain::status::interaction_not_allowed);
  protection.keychain->set_locked(false);

  // The item behind the handle holds other 32 bytes: the decryption fails.
  auto items = protection.keychain->items();
  // One item only: the refused encryption above left nothing behind, so front() is the item that
  // belongs to this entry.
  ASSERT_EQ(items.size(), 1u);
  auto fresh = testing::make_in_memory_protection(dir.path() / "velmorant-vault.json");
  auto other = items.front();
  other.data = Bytes(32, 0x55);
  // The copied item keeps its identity and changes only its data, so the lookup by handle
  // succeeds. The wrong bytes then give a wrong data key, which the AES-GCM tag rejects.
  fresh.keychain->put_item(other);
  auto wrong_item = vault::decrypt(*entry, password(), *fresh.provider);
  ASSERT_FALSE(wrong_item);
  EXPECT_EQ(wrong_item.error(), SecurityError::vault_authentication_failed());

  // An item whose data is not 32 bytes: the provider's refusal passes through.
  auto odd = testing::make_in_memory_protection(dir.path() / "velmorant-vault.json");
  // One byte short of a key. This is caught by the provider before any decryption, hence a
  // different error from the case above.
  other.data = Bytes(31, 0x55);
  odd.keychain->put_item(other);
  auto short_item = vault::decrypt(*entry, password(), *odd.provider);
  ASSERT_FALSE(short_item);
  EXPECT_TRUE(short_item.error().is(Kind::OsProtectionUnavailable));

  // The item is gone from a keyring that works: the wallet's key is missing, which only its
  // recovery words mend. A keyring that cannot be reached is still unavailable.
  auto empty = testing::make_in_memory_protection(dir.path() / "velmorant-vault.json");
  // Nothing was ever put into this keyring, so it answers normally but has no item for the handle.
  auto missing = vault::decrypt(*entry, password(), *empty.provider);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), SecurityError::wallet_key_missing());
  EXPECT_EQ(missing.error().message(),
            "this wallet's key is missing from the operating-system keyring; restore the wallet from its recovery words");
  auto no_service = testing::make_in_memory_protection(dir.path() / "velmorant-vault.json");
  auto down = no_service.keychain->faults();
  // The fault makes the keyring itself unreachable. That must not be reported as a missing key,
  // since the key may still be there once the keyring is back.
  down.copy_default_status = keychain::status::not_available;
  no_service.keychain->set_faults(down);
  auto unreachable = vault::decrypt(*entry, password(), *no_service.provider);
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().is(Kind::OsProtectionUnavailable));
}

TEST_F(CipherFixture, ScriptedUnwrapFailuresOtherThanProtectionBecomeAuthenticationFailures) {
  vault_test::ScriptedProvider provider;
  // Only unwrapping is scripted to fail, so the encryption below still succeeds and gives an entry
  // with a handle.
  provider.unprotect_failure = SecurityError::crypto_failed();
  auto entry = vault::encrypt(wallet, password(), provider);
  ASSERT_TRUE(entry);
  auto opened = vault::decrypt(*entry, password(), provider);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), SecurityError::vault_authentication_failed());
  // The same entry with a different failure: this one says that the system's protection failed, so
  // it is passed on as it is instead of being turned into an authentication failure.
  provider.unprotect_failure = SecurityError::dpapi_decrypt_failed();
  opened = vault::decrypt(*entry, password(), provider);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), SecurityError::dpapi_decrypt_failed());
}

TEST_F(CipherFixture, EncryptRefusesAShortPasswordBeforeTheKeyring) {
  auto entry = vault::encrypt(wallet, password("abcdefghijk"), *protection.provider);
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error(), SecurityError::weak_password());
  // No keyring call at all, so a refused password cannot leave an item that no entry refers to.
  EXPECT_EQ(protection.keychain->calls().total(), 0u);
}

TEST_F(CipherFixture, LegacyWalletStoresNoPassphrase) {
  wallet.private_wallet.legacy_passphrase = true;
  // A passphrase is set on purpose although the wallet is legacy: the flag decides, not whether a
  // passphrase happens to be held.
  wallet.private_wallet.bip39_passphrase = Secret::copy_of(std::string_view("old"));
  const PrivatePayload payload = vault::payload_of(wallet.private_wallet);
  EXPECT_FALSE(payload.bip39_passphrase);
  // With the flag off, the same wallet writes out its passphrase, so the flag alone made the
  // difference.
  wallet.private_wallet.legacy_passphrase = false;
  EXPECT_EQ(vault::payload_of(wallet.private_wallet).bip39_passphrase->view(), "old");
}

}  // namespace
}  // namespace velmorant
