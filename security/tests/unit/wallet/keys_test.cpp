/*
 * Checks how a wallet is built from a recovery phrase and how its keys are then used. Phrase and
 * passphrase give a BIP39 seed, labelled HMACs of that seed give the identity and transaction
 * keys, and the device key is made separately for each build. The public record is filled from
 * those keys, with the id and address taken from the identity key. Later tests rebuild the private
 * part from raw seeds, match each signing function to its key, and try the limits for enrollment
 * requests and wallet names.
 */
#include "wallet/keys.hpp"

#include <gtest/gtest.h>

#include "bitcoin/account.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "identity/identity.hpp"
#include "recovery/mnemonic.hpp"

namespace velmorant::wallet {
namespace {

// A published BIP39 test phrase of twelve words, which lets results be compared with known
// vectors.
constexpr const char* kAbandon =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

// Dereferences the result at once, so it is meant for text already known to be valid base64.
Bytes b64(const std::string& text) { return *codec::base64_decode(text); }

// Checks the defaults of a new record and then ties each public field to the private key it is
// made from.
TEST(WalletKeys, FromPhraseBuildsTheFullRecord) {
  auto w = from_mnemonic_with_passphrase(kAbandon, "");
  ASSERT_TRUE(w);
  const PublicWalletInfo& info = w->public_info;
  EXPECT_EQ(info.wallet_name, "Velmorant Wallet");
  EXPECT_EQ(info.protocol_version, 1);
  EXPECT_EQ(info.crypto_suite, "VELMORANT-CLASSICAL-v1");
  EXPECT_FALSE(info.backup_verified);
  EXPECT_EQ(info.wallet_kind, WalletKind::full);
  EXPECT_EQ(info.capabilities, WalletCapabilities::all());
  EXPECT_FALSE(info.watch_only_source);
  EXPECT_FALSE(info.watch_only_format);
  EXPECT_FALSE(info.watch_only_network);
  // Base64 turns each group of up to 3 bytes into 4 characters, so a 32-byte key takes 11 groups,
  // or 44 characters with one "=" of padding.
  EXPECT_EQ(info.wallet_identity_public_key.size(), 44u);
  EXPECT_EQ(info.transaction_public_key.size(), 44u);
  EXPECT_EQ(info.device_public_key.size(), 44u);
  const auto& priv = w->private_wallet;
  EXPECT_EQ(b64(info.wallet_identity_public_key), Bytes(priv.identity_key.public_key().begin(), priv.identity_key.public_key().end()));
  EXPECT_EQ(b64(info.transaction_public_key), Bytes(priv.transaction_key.public_key().begin(), priv.transaction_key.public_key().end()));
  EXPECT_EQ(b64(info.device_public_key), Bytes(priv.device_key.public_key().begin(), priv.device_key.public_key().end()));
  EXPECT_EQ(info.wallet_id, velmorant_identity::wallet_id(priv.identity_key.public_key()));
  EXPECT_EQ(info.velmorant_address, *velmorant_identity::address_from_public_key(priv.identity_key.public_key()));
  // The test-network account key equals the signet account of the same phrase.
  EXPECT_EQ(info.bitcoin_test_account, bitcoin::derive_public_account(kAbandon, "", "signet")->account_xpub);
  EXPECT_EQ(priv.mnemonic.view(), kAbandon);
  EXPECT_EQ(priv.bip39_passphrase.view(), "");
  EXPECT_FALSE(priv.legacy_passphrase);
}

TEST(WalletKeys, KeysComeFromTheBip39SeedWithTheOwnLabels) {
  // The BIP39 seed of "abandon ... about" with "TREZOR" is published; the identity key is
  // the first half of HMAC-SHA512(seed, "Velmorant/native/v1/wallet-identity").
  const Bytes seed = *codec::hex_decode(
      "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf141630c7a3c4ab7c81b2f001698e7463b04");
  const Secret identity = derive(seed, "wallet-identity");
  // A fixed value guards the label and the derivation: a change in either would give other keys
  // for the same phrase, and restored wallets would no longer match.
  EXPECT_EQ(codec::hex_encode(identity.bytes()), "1429cfcc2eaaffcb43b66cfb97aae2bd49b4f3af4dfedb522a9e7bb2dca2bde3");
  const Secret transaction = derive(seed, "transaction-signing");
  std::string message = "Velmorant/native/v1/transaction-signing";
  // Rebuilds the derivation by hand with the whole label as the message. The HMAC is 64 bytes long
  // and the first 32 must equal what derive returned.
  Secret full = hash::hmac_sha512(seed, as_bytes(message));
  EXPECT_TRUE(transaction.equals(ByteView(full.data(), 32)));

  auto w = from_mnemonic_with_passphrase(kAbandon, "TREZOR");
  ASSERT_TRUE(w);
  // Links derive to the wallet builder: the 32 derived bytes serve directly as the Ed25519 seed.
  EXPECT_EQ(w->private_wallet.identity_key.public_key(), ed25519::SigningKey::from_seed(identity.bytes()).public_key());
  EXPECT_EQ(w->private_wallet.transaction_key.public_key(),
            ed25519::SigningKey::from_seed(transaction.bytes()).public_key());
  EXPECT_EQ(w->private_wallet.bip39_passphrase.view(), "TREZOR");
}

// The first two wallets have identical inputs, and the third adds one blank to the passphrase.
TEST(WalletKeys, SamePhraseGivesSameKeysExceptTheDeviceKey) {
  auto a = from_mnemonic_with_passphrase(kAbandon, "pass");
  auto b = from_mnemonic_with_passphrase(kAbandon, "pass");
  auto c = from_mnemonic_with_passphrase(kAbandon, "pass ");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->public_info.wallet_id, b->public_info.wallet_id);
  EXPECT_EQ(a->public_info.wallet_identity_public_key, b->public_info.wallet_identity_public_key);
  EXPECT_EQ(a->public_info.transaction_public_key, b->public_info.transaction_public_key);
  EXPECT_EQ(a->public_info.velmorant_address, b->public_info.velmorant_address);
  EXPECT_EQ(a->public_info.bitcoin_test_account, b->public_info.bitcoin_test_account);
  // Two builds from one phrase get different device keys, so this key can come back only from its
  // stored seed, never from the phrase.
  EXPECT_NE(a->public_info.device_public_key, b->public_info.device_public_key);
  // The passphrase is not trimmed: a trailing blank is another wallet.
  EXPECT_NE(a->public_info.wallet_id, c->public_info.wallet_id);
  EXPECT_NE(a->public_info.wallet_identity_public_key, c->public_info.wallet_identity_public_key);
  EXPECT_NE(a->public_info.transaction_public_key, c->public_info.transaction_public_key);
  EXPECT_NE(a->public_info.velmorant_address, c->public_info.velmorant_address);
  EXPECT_NE(a->public_info.bitcoin_test_account, c->public_info.bitcoin_test_account);
}

TEST(WalletKeys, PhraseRules) {
  auto messy = from_mnemonic_with_passphrase(
      "   abandon\tabandon abandon\nabandon abandon abandon abandon abandon abandon abandon abandon about", "");
  ASSERT_TRUE(messy);
  // Tabs, line breaks and repeated blanks are reduced to single spaces before the phrase is
  // stored, so the layout of the typed text does not change the wallet.
  EXPECT_EQ(messy->private_wallet.mnemonic.view(), kAbandon);
  EXPECT_EQ(messy->public_info.wallet_id, from_mnemonic_with_passphrase(kAbandon, "")->public_info.wallet_id);

  const std::string fifteen =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "abandon abandon address";
  // Proves that the fifteen words are a valid phrase, so the refusal below is due to the word
  // count and not to a bad checksum.
  ASSERT_TRUE(recovery::parse_phrase(fifteen));
  // "About" fails because words are not lower-cased, and twelve times "abandon" fails because the
  // last word carries the checksum. All of these, the empty text included, give one and the same
  // error.
  for (const std::string& bad : {
           std::string("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon About"),
           fifteen,
           std::string("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon"),
           std::string(""),
       }) {
    SCOPED_TRACE(bad);
    auto r = from_mnemonic_with_passphrase(bad, "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SecurityError::invalid_recovery_phrase());
  }
  // Each 32 bits of entropy add one checksum bit and a word holds 11 bits, so 16 bytes give 132
  // bits or 12 words, 24 bytes give 18 words and 32 bytes give 24 words.
  for (std::size_t bytes : {16u, 24u, 32u}) {
    auto m = recovery::phrase_from_entropy(Bytes(bytes, 0x42));
    EXPECT_TRUE(from_mnemonic_with_passphrase(m->text(), ""));
  }
}

TEST(WalletKeys, CreateMakesA24WordWallet) {
  auto w = create();
  ASSERT_TRUE(w);
  auto m = recovery::validate_phrase(w->private_wallet.mnemonic.view());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->word_count(), 24u);
  EXPECT_TRUE(w->private_wallet.bip39_passphrase.empty());
  // A new wallet starts unverified, and the store refuses to remove it in that state.
  EXPECT_FALSE(w->public_info.backup_verified);
  EXPECT_EQ(w->public_info.wallet_name, "Velmorant Wallet");
  // A second call must give another phrase, which shows that the first was not a fixed one.
  auto other = create();
  ASSERT_TRUE(other);
  EXPECT_NE(other->private_wallet.mnemonic.view(), w->private_wallet.mnemonic.view());
}

TEST(WalletKeys, PrivateFromBytesRebuildsTheSameKeys) {
  auto w = from_mnemonic_with_passphrase(kAbandon, "x");
  ASSERT_TRUE(w);
  const auto& p = w->private_wallet;
  // The builder takes spans whose length of 32 is part of the type, while seed() is passed here as
  // a plain view. The lambda makes the conversion and relies on the view holding at least 32
  // bytes.
  auto span32 = [](ByteView b) { return std::span<const std::uint8_t, 32>(b.data(), 32); };
  // The secrets are cloned because the rebuilt wallet needs its own, while the original is still
  // used for the comparisons.
  PrivateWallet rebuilt = private_from_bytes_with_passphrase(
      p.mnemonic.clone(), p.bip39_passphrase.clone(), span32(p.identity_key.seed()),
      span32(p.transaction_key.seed()), span32(p.device_key.seed()));
  EXPECT_EQ(rebuilt.mnemonic.view(), kAbandon);
  EXPECT_EQ(rebuilt.bip39_passphrase.view(), "x");
  EXPECT_EQ(rebuilt.identity_key.public_key(), p.identity_key.public_key());
  EXPECT_EQ(rebuilt.transaction_key.public_key(), p.transaction_key.public_key());
  EXPECT_EQ(rebuilt.device_key.public_key(), p.device_key.public_key());
  EXPECT_FALSE(rebuilt.legacy_passphrase);
}

// Each signature is checked against all three public keys, so a signer that took the wrong key
// would fail twice: once on its own key and once on the other.
TEST(WalletKeys, EachSignerUsesItsOwnKey) {
  auto w = from_mnemonic_with_passphrase(kAbandon, "");
  ASSERT_TRUE(w);
  const auto& p = w->private_wallet;
  const auto& info = w->public_info;
  const Bytes id = b64(info.wallet_identity_public_key), tx = b64(info.transaction_public_key),
              dev = b64(info.device_public_key);
  const Bytes msg = {1, 2, 3};
  const Bytes s_tx = b64(sign(p, msg));
  const Bytes s_dev = b64(sign_challenge(p, msg));
  EXPECT_TRUE(ed25519::verify_strict(tx, msg, s_tx));
  EXPECT_FALSE(ed25519::verify_strict(id, msg, s_tx));
  EXPECT_FALSE(ed25519::verify_strict(dev, msg, s_tx));
  EXPECT_TRUE(ed25519::verify_strict(dev, msg, s_dev));
  EXPECT_FALSE(ed25519::verify_strict(id, msg, s_dev));
  EXPECT_FALSE(ed25519::verify_strict(tx, msg, s_dev));

  // The upper-case "A" is deliberate input: the id must go into the signed text exactly as given,
  // without being lower-cased.
  const std::string wid = "123e4567-e89b-12d3-A456-426614174000";
  auto s_enroll = sign_recovery_device_enrollment(p, wid, info.device_public_key, "nonce-1", "2026-01-01T00:00:00Z");
  ASSERT_TRUE(s_enroll);
  // The signed message is five lines joined by line feeds, with none at the end. A verifier must
  // build the same bytes, so order and separators are fixed.
  const std::string text = "VELMORANT-RECOVERY-DEVICE-ENROLL-v1\n" + wid + "\n" + info.device_public_key +
                           "\nnonce-1\n2026-01-01T00:00:00Z";
  EXPECT_TRUE(ed25519::verify_strict(id, as_bytes(text), b64(*s_enroll)));
  EXPECT_FALSE(ed25519::verify_strict(tx, as_bytes(text), b64(*s_enroll)));
  EXPECT_FALSE(ed25519::verify_strict(dev, as_bytes(text), b64(*s_enroll)));
  // An Ed25519 signature has 64 bytes, which base64 writes as 22 groups of 4, or 88 characters.
  EXPECT_EQ(s_enroll->size(), 88u);
}

TEST(WalletKeys, EnrollmentRequestChecks) {
  auto w = from_mnemonic_with_passphrase(kAbandon, "");
  ASSERT_TRUE(w);
  const auto& p = w->private_wallet;
  struct Case {
    std::string id;
    std::string key;
    std::string nonce;
    std::string expiry;
    bool ok;
  };
  // The id must have 36 characters, each a hex digit or a hyphen. Positions are not checked, which
  // is why 36 hyphens pass. The other three fields need only be non-empty, so "k", "n" and "e" are
  // accepted.
  const Case cases[] = {
      {"123e4567-e89b-12d3-a456-426614174000", "k", "n", "e", true},
      {std::string(36, '-'), "k", "n", "e", true},
      {"123e4567-e89b-12d3-a456-42661417400", "k", "n", "e", false},
      {"123e4567-e89b-12d3-a456-4266141740000", "k", "n", "e", false},
      {"123e4567-e89b-12d3-a456-42661417400g", "k", "n", "e", false},
      {"123e4567 e89b-12d3-a456-426614174000", "k", "n", "e", false},
      {"123e4567-e89b-12d3-a456-426614174000", "", "n", "e", false},
      {"123e4567-e89b-12d3-a456-426614174000", "k", "", "e", false},
      {"123e4567-e89b-12d3-a456-426614174000", "k", "n", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto r = sign_recovery_device_enrollment(p, c.id, c.key, c.nonce, c.expiry);
    EXPECT_EQ(r.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
    }
  }
}

TEST(WalletKeys, WalletNameRules) {
  PublicWalletInfo info;
  info.wallet_name = "Old";
  // Blanks at both ends are trimmed, including the wide space U+3000, but the two blanks inside
  // the name stay.
  ASSERT_TRUE(set_public_wallet_name(info, " \t Savings  jar\u3000"));
  EXPECT_EQ(info.wallet_name, "Savings  jar");
  std::string sixty_four;
  for (int i = 0; i < 64; ++i) sixty_four += "\u00e9";  // two bytes each
  // 64 characters of two bytes make 128 bytes and are accepted, so the limit counts characters and
  // not bytes.
  ASSERT_TRUE(set_public_wallet_name(info, sixty_four));
  EXPECT_EQ(info.wallet_name, sixty_four);
  info.wallet_name = "Old";
  // In turn: 65 characters, an empty name, a name that is empty once trimmed (U+00A0 counts as a
  // blank), and bytes that are not valid UTF-8.
  for (const std::string& bad : {sixty_four + "\u00e9", std::string(""), std::string(" \t\u00a0 "),
                                 std::string("bad\xff")}) {
    SCOPED_TRACE(bad);
    auto r = set_public_wallet_name(info, bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SecurityError::invalid_signing_request());
    // The name is replaced only on success, so a refused one leaves the old value in place.
    EXPECT_EQ(info.wallet_name, "Old");
  }
}

}  // namespace
}  // namespace velmorant::wallet
