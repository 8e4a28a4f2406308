/*
 * Pins down the JSON text of the vault file and of the private payload, and the Base64 helper
 * beside them. Expected strings are spelled out in full, so a change in member order, spacing or
 * defaults fails here. Vault files pass through two gates: the reader rejects text of the wrong
 * shape, and a separate acceptance check then rejects well-formed files whose version, suite or
 * key derivation settings differ from the supported ones. Payload tests write secrets out, read
 * them back, and feed the reader hand-made text. The builders near the top supply records that
 * individual tests then alter.
 */
#include "vault/vault_file.hpp"

#include <gtest/gtest.h>

#include "vault/secret_text.hpp"

namespace velmorant {
namespace {

const std::string kKdf = R"({"name":"Argon2id","memory_kib":65536,"iterations":3,"parallelism":1})";
// Deliberately unfinished JSON: it stops after the kdf value with the outer object still open.
// Whatever a test appends must begin with a comma, or be the closing brace alone, and must close
// that object.
const std::string kHead = R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kKdf;

PublicWalletInfo watch_record(std::string id) {
  PublicWalletInfo info;
  info.wallet_id = std::move(id);
  info.wallet_name = "Watch";
  info.bitcoin_test_account = "tb1qexample";
  info.crypto_suite = std::string(kWatchOnlySuite);
  info.backup_verified = true;
  info.wallet_kind = WalletKind::watch_only;
  info.capabilities = WalletCapabilities::none();
  info.watch_only_source = "tb1qexample";
  info.watch_only_format = "address";
  info.watch_only_network = "signet";
  return info;
}

// The public record is rendered by the JSON layer's own writer, so the tests here fix where it
// sits inside an entry and leave its inner format open.
std::string public_json(const PublicWalletInfo& info) { return write_json(info); }

TEST(VaultFile, DefaultFileIsWrittenExactly) {
  auto text = vault::write_vault_file(VaultFile::default_file());
  ASSERT_TRUE(text);
  // The three closing braces end the empty policy map, the security object and the outer object
  // that kHead opened.
  EXPECT_EQ(*text, kHead + R"(,"wallets":[],"security":{"auto_lock_by_wallet":{}}})");
  EXPECT_EQ(vault::default_protection_provider(), "password-only-test-v1");
}

TEST(VaultFile, EntriesAndSettingsRoundTripInOrder) {
  VaultFile file;
  VaultEntry full;
  // The id starting with f is placed before the one starting with 0, so a writer that sorted
  // entries by wallet id would fail the comparison below.
  full.wallet_id = "ffffffffffffffffffffffffffffffff";
  full.public_info = watch_record(full.wallet_id);
  full.public_info.wallet_kind = WalletKind::full;
  full.salt = "c2FsdA==";
  full.nonce = "bm9uY2U=";
  full.ciphertext = "Y2lwaGVy";
  full.os_protected_key = "aGFuZGxl";
  full.protection_provider = "macos-keychain-current-user-v1";
  VaultEntry watch;
  // Only the id and the public record are set. The other members keep their initial values, which
  // the expected text shows as empty strings, a null key handle and the password-only provider.
  watch.wallet_id = "00000000000000000000000000000000";
  watch.public_info = watch_record(watch.wallet_id);
  file.wallets = {full, watch};
  // Wallets keep their given order but policies come out sorted by key. Inserted as b, B, a, they
  // are written as B, a, b, because uppercase letters have lower byte values than lowercase ones.
  file.security.auto_lock_by_wallet["b"] = AutoLockPolicy::OneHour;
  file.security.auto_lock_by_wallet["B"] = AutoLockPolicy::Never;
  file.security.auto_lock_by_wallet["a"] = AutoLockPolicy::ThirtyMinutes;

  auto text = vault::write_vault_file(file);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, kHead + R"(,"wallets":[{"wallet_id":"ffffffffffffffffffffffffffffffff","public":)" +
                       public_json(full.public_info) +
                       R"(,"salt":"c2FsdA==","nonce":"bm9uY2U=","ciphertext":"Y2lwaGVy",)"
                       R"("os_protected_key":"aGFuZGxl","protection_provider":"macos-keychain-current-user-v1"},)"
                       R"({"wallet_id":"00000000000000000000000000000000","public":)" +
                       public_json(watch.public_info) +
                       R"(,"salt":"","nonce":"","ciphertext":"","os_protected_key":null,)"
                       R"("protection_provider":"password-only-test-v1"}],)"
                       R"("security":{"auto_lock_by_wallet":{"B":"never","a":"30m","b":"1h"}}})");
  auto back = vault::read_vault_file(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, file);
}

TEST(VaultFile, MissingOptionalMembersTakeTheirDefaults) {
  // Leaves out ciphertext and protection_provider, and the file around it has no security member.
  // The reader has to fill in all three.
  const std::string entry = R"({"wallet_id":"x","public":)" + public_json(watch_record("x")) +
                            R"(,"salt":"","nonce":"","os_protected_key":null})";
  auto file = vault::read_vault_file(kHead + R"(,"wallets":[)" + entry + "]}");
  ASSERT_TRUE(file) << file.error();
  ASSERT_EQ(file->wallets.size(), 1u);
  EXPECT_EQ(file->wallets[0].ciphertext, "");
  EXPECT_FALSE(file->wallets[0].os_protected_key);
  EXPECT_EQ(file->wallets[0].protection_provider, "password-only-test-v1");
  EXPECT_TRUE(file->security.auto_lock_by_wallet.empty());
  EXPECT_TRUE(vault::check_accepted(*file));

  // The rewrite has every member: security with its empty map, the handle as null.
  auto text = vault::write_vault_file(*file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("os_protected_key":null,"protection_provider":"password-only-test-v1")"),
            std::string::npos);
  EXPECT_TRUE(text->ends_with(R"(,"security":{"auto_lock_by_wallet":{}}})"));

  // A security object that is present but lacks its policy map is read too, not just a file with
  // no security at all.
  auto empty_settings = vault::read_vault_file(kHead + R"(,"wallets":[],"security":{}})");
  ASSERT_TRUE(empty_settings) << empty_settings.error();
}

TEST(VaultFile, UnknownMembersAreSkippedAndDroppedOnRewrite) {
  // Unknown members are planted at every level: the file, the kdf, the entry, the public record
  // and security. The insert at position 1 lands just after the opening brace of the public
  // record. Nested values such as the extra array check that a whole value is skipped, not just
  // one token.
  const std::string entry = R"({"extra":[1,{"a":null}],"wallet_id":"x","public":)" +
                            public_json(watch_record("x")).insert(1, R"("more":true,)") +
                            R"(,"salt":"","nonce":"","ciphertext":"","os_protected_key":null,)"
                            R"("protection_provider":"password-only-test-v1"})";
  const std::string text =
      R"({"top":{"x":1},"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)"
      R"({"name":"Argon2id","memory_kib":65536,"iterations":3,"parallelism":1,"salt_len":16},)"
      R"("wallets":[)" + entry + R"(],"security":{"auto_lock_by_wallet":{},"other":"x"}})";
  auto file = vault::read_vault_file(text);
  ASSERT_TRUE(file) << file.error();
  auto rewritten = vault::write_vault_file(*file);
  ASSERT_TRUE(rewritten);
  // These are plain substring searches, so an added name must not occur inside any legitimate key
  // or value. That is why salt_len can serve here and salt could not.
  for (const char* gone : {"top", "salt_len", "extra", "more", "other"})
    EXPECT_EQ(rewritten->find(gone), std::string::npos) << gone;
}

TEST(VaultFile, LaterPolicyOfARepeatedWalletIdWins) {
  // Wallet ids are map keys, so a repeat overwrites: w goes from 1h to never, and with v the map
  // ends up with two entries. Repeating a fixed member such as version or wallets is an error
  // instead, as the malformed cases show.
  auto file = vault::read_vault_file(
      kHead + R"(,"wallets":[],"security":{"auto_lock_by_wallet":{"w":"1h","v":"30m","w":"never"}}})");
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->security.auto_lock_by_wallet.at("w"), AutoLockPolicy::Never);
  EXPECT_EQ(file->security.auto_lock_by_wallet.size(), 2u);
}

TEST(VaultFile, MalformedFilesAreReaderErrors) {
  // The smallest entry the reader takes. Cases below cut off its last character, the closing
  // brace, to append one more member, so the appended member is what makes them fail. The final
  // check of this test confirms that the entry itself is accepted.
  const std::string entry_ok = R"({"wallet_id":"x","public":)" + public_json(watch_record("x")) +
                               R"(,"salt":"","nonce":""})";
  // Numbers are refused by form and range here, not by meaning: version 256 does not fit in eight
  // bits and 4294967296 is one more than 32 bits can hold, while 1.0 and "1" are not integers in
  // JSON. An unsupported but representable version, such as 2, is left to the acceptance check.
  // Policy names must match exactly, so "15M" and " 1h" fail.
  const std::string bad[] = {
      "",
      "[]",
      kHead + R"(,"wallets":[]} x)",
      kHead + R"(,"wallets":[])",
      R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","wallets":[]})",  // no kdf
      R"({"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kKdf + R"(,"wallets":[]})",
      kHead + "}",                                                              // no wallets
      kHead + R"(,"wallets":{}})",
      kHead + R"(,"wallets":[],"wallets":[]})",                                  // repeated
      R"({"version":1,"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kKdf +
          R"(,"wallets":[]})",
      R"({"version":256,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kKdf + R"(,"wallets":[]})",
      R"({"version":-1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kKdf + R"(,"wallets":[]})",
      R"({"version":1.0,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kKdf + R"(,"wallets":[]})",
      R"({"version":"1","crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":)" + kKdf + R"(,"wallets":[]})",
      R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":{"name":"Argon2id","memory_kib":4294967296,"iterations":3,"parallelism":1},"wallets":[]})",
      R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":{"name":"Argon2id","memory_kib":65536,"iterations":-3,"parallelism":1},"wallets":[]})",
      R"({"version":1,"crypto_suite":"VELMORANT-NATIVE-VAULT-v1","kdf":{"name":"Argon2id","memory_kib":65536,"iterations":3},"wallets":[]})",
      kHead + R"(,"wallets":[],"security":null})",
      kHead + R"(,"wallets":[],"security":{"auto_lock_by_wallet":[]}})",
      kHead + R"(,"wallets":[],"security":{"auto_lock_by_wallet":{"w":"15M"}}})",
      kHead + R"(,"wallets":[],"security":{"auto_lock_by_wallet":{"w":" 1h"}}})",
      kHead + R"(,"wallets":[],"security":{"auto_lock_by_wallet":{"w":"never","w":"nope"}}})",
      kHead + R"(,"wallets":[],"security":{"auto_lock_by_wallet":{"w":900}}})",
      kHead + R"(,"wallets":[{"wallet_id":"x","salt":"","nonce":""}]})",                      // no public
      kHead + R"(,"wallets":[{"wallet_id":"x","public":{},"salt":"","nonce":""}]})",          // bad public
      kHead + R"(,"wallets":[)" + entry_ok + "," +
          entry_ok.substr(0, entry_ok.size() - 1) + R"(,"salt":""}]})",                       // repeated salt
      kHead + R"(,"wallets":[)" + entry_ok.substr(0, entry_ok.size() - 1) + R"(,"ciphertext":null}]})",
      kHead + R"(,"wallets":[)" + entry_ok.substr(0, entry_ok.size() - 1) + R"(,"os_protected_key":1}]})",
      kHead + R"(,"wallets":[)" + entry_ok.substr(0, entry_ok.size() - 1) + R"(,"protection_provider":null}]})",
      kHead + R"(,"wallets":[)" + entry_ok + ",7]}",
  };
  for (const auto& text : bad) {
    auto file = vault::read_vault_file(text);
    EXPECT_FALSE(file) << text;
    if (!file) {
      EXPECT_FALSE(file.error().empty());
    }
  }
  // Two entries with one id are accepted by the reader.
  auto twice = vault::read_vault_file(kHead + R"(,"wallets":[)" + entry_ok + "," + entry_ok + "]}");
  ASSERT_TRUE(twice) << twice.error();
  EXPECT_EQ(twice->wallets.size(), 2u);
}

// Keeps reading and acceptance apart: every altered file below must still be written and read
// without error, and only check_accepted turns it down. The comparisons are exact, so different
// case or a trailing space in the suite name is refused, and so are settings on either side of the
// expected ones, such as 65535 KiB or 4 iterations.
TEST(VaultFile, AcceptanceChecksVersionSuiteAndKdf) {
  EXPECT_TRUE(vault::check_accepted(VaultFile::default_file()));
  const std::vector<void (*)(VaultFile&)> changes = {
      [](VaultFile& f) { f.version = 2; },
      [](VaultFile& f) { f.version = 0; },
      [](VaultFile& f) { f.crypto_suite = "velmorant-native-vault-v1"; },
      [](VaultFile& f) { f.crypto_suite = "VELMORANT-NATIVE-VAULT-v1 "; },
      [](VaultFile& f) { f.crypto_suite = "VELMORANT-NATIVE-VAULT-v2"; },
      [](VaultFile& f) { f.kdf.name = "argon2id"; },
      [](VaultFile& f) { f.kdf.memory_kib = 65535; },
      [](VaultFile& f) { f.kdf.iterations = 4; },
      [](VaultFile& f) { f.kdf.parallelism = 2; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // A fresh file already holds the accepted values, so the single change applied to it is the
    // only possible cause of the refusal. The index printed on failure tells which change it was.
    VaultFile file;
    changes[i](file);
    auto text = vault::write_vault_file(file);
    ASSERT_TRUE(text);
    auto back = vault::read_vault_file(*text);
    ASSERT_TRUE(back) << back.error();  // a well-formed file...
    auto accepted = vault::check_accepted(*back);  // ...that is not ours
    ASSERT_FALSE(accepted) << i;
    EXPECT_EQ(accepted.error(), SecurityError::unsupported_vault_format());
  }
}

// An absent passphrase and an empty one are different inputs and stay different in the result.
PrivatePayload payload(std::optional<std::string> passphrase) {
  // The values are matched to members by position. The last three share a type, so swapping them
  // would still compile; only the expected texts below would reveal it.
  return PrivatePayload{Secret::copy_of(std::string_view("abandon ability able")),
                        passphrase ? std::optional<Secret>(Secret::copy_of(*passphrase)) : std::nullopt,
                        Secret::copy_of(std::string_view("aWQ=")), Secret::copy_of(std::string_view("dHg=")),
                        Secret::copy_of(std::string_view("ZGV2"))};
}

TEST(PrivatePayload, WritesPassphraseOnlyWhenPresent) {
  auto legacy = vault::write_private_payload(payload(std::nullopt));
  ASSERT_TRUE(legacy);
  EXPECT_EQ(legacy->view(),
            R"({"mnemonic":"abandon ability able","wallet_identity_private_key":"aWQ=",)"
            R"("transaction_private_key":"dHg=","device_private_key":"ZGV2"})");
  auto empty = vault::write_private_payload(payload(""));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->view(),
            R"({"mnemonic":"abandon ability able","bip39_passphrase":"","wallet_identity_private_key":"aWQ=",)"
            R"("transaction_private_key":"dHg=","device_private_key":"ZGV2"})");

  auto legacy_back = vault::read_private_payload(legacy->view());
  ASSERT_TRUE(legacy_back) << legacy_back.error();
  EXPECT_FALSE(legacy_back->bip39_passphrase);
  auto empty_back = vault::read_private_payload(empty->view());
  ASSERT_TRUE(empty_back) << empty_back.error();
  // Both checks are needed: the first shows that the member came back at all, the next that it is
  // empty. Reading an empty passphrase as a missing one would lose the distinction the writer
  // made.
  ASSERT_TRUE(empty_back->bip39_passphrase);
  EXPECT_TRUE(empty_back->bip39_passphrase->empty());
  EXPECT_EQ(empty_back->mnemonic.view(), "abandon ability able");
  EXPECT_EQ(empty_back->device_private_key.view(), "ZGV2");
}

TEST(PrivatePayload, EscapesLikeTheJsonWriterAndReadsBack) {
  // Covers a quote, a backslash, a slash, the control characters with short escapes, two without,
  // DEL, and characters of two and four UTF-8 bytes. The ordinary text at the end shows that
  // copying carries on after the multi-byte ones.
  const std::string tricky = std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f") + "\xC3\xA9\xF0\x9F\x94\x91 end";
  auto text = vault::write_private_payload(payload(tricky));
  ASSERT_TRUE(text);
  // Same escaping as the JSON layer's writer.
  json::Value reference = tricky;
  // Searching for the JSON layer's output requires the two writers to agree without listing the
  // escapes they choose.
  EXPECT_NE(text->view().find(json::write(reference)), std::string_view::npos);
  auto back = vault::read_private_payload(text->view());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->bip39_passphrase->view(), tricky);
  // Invalid UTF-8 is not written.
  EXPECT_FALSE(vault::write_private_payload(payload(std::string("\xC3"))));
  // ED A0 80 has the shape of a three-byte character but stands for U+D800, half of a surrogate
  // pair, which UTF-8 does not allow. The C3 above is a lead byte with nothing after it.
  EXPECT_FALSE(vault::write_private_payload(payload(std::string("\xED\xA0\x80"))));  // surrogate
}

TEST(PrivatePayload, ReaderRules) {
  // The three required keys, kept valid and shared, so that a failing case that includes them
  // fails for its own reason.
  const std::string keys = R"("wallet_identity_private_key":"aQ==","transaction_private_key":"dA==","device_private_key":"ZA==")";
  struct Case {
    std::string text;
    bool ok;
  };
  // A null passphrase counts as absent, but a null mnemonic is an error. Unknown members are
  // skipped yet still checked: a repeated x, the number 01 or a trailing comma in an array fails
  // the whole read. C0 AF is an overlong encoding of a slash and so is invalid UTF-8.
  const Case cases[] = {
      {R"({"mnemonic":"m",)" + keys + "}", true},
      {" \n{\"mnemonic\":\"m\"," + keys + "}\t\r\n ", true},
      {R"({"mnemonic":"m","bip39_passphrase":null,)" + keys + "}", true},
      {R"({"unknown":{"a":[1,-2.5e+3,true,false,null,"x",{}],"b":[]},"mnemonic":"m",)" + keys + R"(,"z":0})", true},
      {R"({"mnemonic":"\u00e9\ud83d\udd11\/",)" + keys + "}", true},
      {R"({"mnemonic":"m"})", false},
      {R"({"mnemonic":"m","mnemonic":"m",)" + keys + "}", false},
      {R"({"mnemonic":"m","x":1,"x":2,)" + keys + "}", false},
      {R"({"mnemonic":null,)" + keys + "}", false},
      {R"({"mnemonic":1,)" + keys + "}", false},
      {R"({"mnemonic":"m","bip39_passphrase":false,)" + keys + "}", false},
      {R"({"mnemonic":"m",)" + keys + "} x", false},
      {R"({"mnemonic":"m",)" + keys + "}{}", false},
      {R"({"mnemonic":"m",)" + keys + ",}", false},
      {R"({"mnemonic":"m",)" + keys, false},
      {R"(["mnemonic"])", false},
      {R"({"mnemonic":"\ud83d",)" + keys + "}", false},
      {R"({"mnemonic":"\udd11",)" + keys + "}", false},
      {R"({"mnemonic":"\x",)" + keys + "}", false},
      {"{\"mnemonic\":\"a\x01\"," + keys + "}", false},
      {"{\"mnemonic\":\"\xC0\xAF\"," + keys + "}", false},
      {R"({"mnemonic":"m","n":01,)" + keys + "}", false},
      {R"({"mnemonic":"m","n":1.,)" + keys + "}", false},
      {R"({"mnemonic":"m","n":[1,],)" + keys + "}", false},
      {R"({"mnemonic":"m","n":tru,)" + keys + "}", false},
      {R"({"mnemonic":"m","n":{"a"},)" + keys + "}", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto read = vault::read_private_payload(c.text);
    EXPECT_EQ(read.has_value(), c.ok) << c.text;
    // A failure never repeats the plaintext.
    if (!read) {
      // The search includes the quotes because a bare m could turn up in the ordinary words of an
      // error message.
      EXPECT_EQ(read.error().find("\"m\""), std::string::npos);
    }
  }
  auto unicode = vault::read_private_payload(R"({"mnemonic":"\u00e9\ud83d\udd11\/",)" + keys + "}");
  ASSERT_TRUE(unicode);
  EXPECT_EQ(unicode->mnemonic.view(), "\xC3\xA9\xF0\x9F\x94\x91/");
}

TEST(SecretText, Base64IsCanonicalAndStandard) {
  // FB FF is sixteen one-or-zero bits, split as 111110, 111111 and 1111 padded with 00. That gives
  // 62, 63 and 60, written as +, / and 8, with one = to fill the group.
  EXPECT_EQ(vault::secret_text::base64_encode(as_bytes("\xfb\xff")).view(), "+/8=");
  EXPECT_EQ(vault::secret_text::base64_encode({}).view(), "");
  auto decoded = vault::secret_text::base64_decode("+/8=");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->view(), "\xfb\xff");
  // In "+/9=" the 9 is 61, or 111101, so its two unused low bits are not zero; taking it would
  // give the same bytes a second spelling. The rest have missing or extra padding, the URL
  // alphabet, or whitespace at the start, end or middle.
  for (const char* bad : {"+/8", "+/9=", "-_8=", "+/8==", " +/8=", "+/8=\n", "+/\n8="})
    EXPECT_FALSE(vault::secret_text::base64_decode(bad)) << bad;
  // Empty text is a successful decode, not a failure, which matters because entries may carry
  // empty salt, nonce and ciphertext.
  EXPECT_TRUE(vault::secret_text::base64_decode(""));
}

}  // namespace
}  // namespace velmorant
