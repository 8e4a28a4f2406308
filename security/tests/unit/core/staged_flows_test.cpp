/*
 * Checks the flows that take two calls: a creation or a restore is staged first and reaches the
 * store only when a second call commits it. A creation is committed by repeating some of its
 * recovery words, a restore by a grant signed over the hash of its request. The two treat failure
 * differently: a wrong word leaves the creation staged for another try, while a faulty grant uses
 * the restore up. Staged work also expires, after 900 seconds for a creation and 300 for a
 * restore. The word check of a wallet already stored and the passphrase size limit are covered
 * here too.
 */
#include <gtest/gtest.h>

#include "common/hash.hpp"
#include "unit/core/core_fixture.hpp"

namespace velmorant::testing {
namespace {

using namespace std::chrono_literals;
using K = SecurityError::Kind;

// Splits each flow into its parts, so that a test can spoil one of them, such as a word, a
// position or a grant field, and leave the rest correct.
class StagedFlowsTest : public CoreFixture {
 protected:
  // The name is padded with spaces on purpose; the creation test expects it back as "Savings".
  ipc::StagedCreateWalletResult prepare() {
    auto staged = core->prepare_wallet_creation(Secret::copy_of(kPassword), "  Savings ");
    EXPECT_TRUE(staged) << (staged ? "" : staged.error().message());
    return std::move(*staged);
  }
  // Answers the asked positions in their order; they count from 1, so position 24 reads
  // recovery_words[23]. The words are cloned so that the staged result can be answered again after
  // a refusal. With upper_first the first answer is put in capitals, to show that case matters.
  std::vector<Secret> words_for(const ipc::StagedCreateWalletResult& staged, bool upper_first = false) {
    std::vector<Secret> out;
    for (auto i : staged.verification_indices) out.push_back(staged.recovery_words[i - 1].clone());
    if (upper_first) {
      std::string w(out[0].view());
      for (auto& c : w) c = static_cast<char>(std::toupper(c));
      out[0] = Secret::copy_of(std::string_view(w));
    }
    return out;
  }
  static std::vector<std::uint64_t> positions(const ipc::StagedCreateWalletResult& staged) {
    return {staged.verification_indices.begin(), staged.verification_indices.end()};
  }

  // A grant for the staged request, signed by the given key.
  std::pair<std::string, std::string> grant(const ipc::RestorePreparation& prep, const ed25519::SigningKey& key,
                                            std::int64_t issued_offset = 0, std::int64_t lifetime = 60000,
                                            const std::string& extra = "") {
    const std::string hash = codec::hex_encode(hash::sha256(as_bytes(prep.request)));
    // The base is the fixture's wall clock at the start, so a positive offset issues the grant in
    // the future and a negative one in the past.
    const std::int64_t issued = 1700000000000 + issued_offset;
    // The extra text goes in unchanged before the closing brace, so it must start with its own
    // comma, as in ,"extra":1.
    const std::string payload = "{\"purpose\":\"VELMORANT-WALLET-RESTORE-GRANT-v1\",\"requestHash\":\"" + hash +
                                "\",\"issuedAtUnixMs\":" + std::to_string(issued) +
                                ",\"expiresAtUnixMs\":" + std::to_string(issued + lifetime) +
                                ",\"mfaRequired\":true,\"factor\":\"totp\"" + extra + "}";
    // Signs after every variation is in place. A spoiled field is then covered by a valid
    // signature, and the grant is refused for that field alone.
    const auto sig = key.sign(as_bytes(payload));
    return {codec::base64_encode(as_bytes(payload)), codec::base64_encode(sig)};
  }
};

TEST_F(StagedFlowsTest, CreationStagesThreeAscendingPositionsAndCommitsUnlocked) {
  const auto staged = prepare();
  ASSERT_EQ(staged.recovery_words.size(), 24u);
  ASSERT_EQ(staged.verification_indices.size(), 3u);
  EXPECT_LT(staged.verification_indices[0], staged.verification_indices[1]);
  EXPECT_LT(staged.verification_indices[1], staged.verification_indices[2]);
  EXPECT_GE(staged.verification_indices[0], 1u);
  EXPECT_LE(staged.verification_indices[2], 24u);
  EXPECT_EQ(staged.wallet.wallet_name, "Savings");
  EXPECT_FALSE(staged.wallet.backup_verified);
  // The words have been shown but the wallet is not saved yet, so abandoning the flow here leaves
  // nothing in the store.
  EXPECT_TRUE(store().list_public()->empty());
  const std::string id = staged.wallet.wallet_id;

  // A word in capitals does not match. The refusal keeps the staged creation, so the user can
  // correct the answer.
  auto upper = core->verify_recovery_words(id, positions(staged), words_for(staged, true));
  ASSERT_FALSE(upper);
  EXPECT_TRUE(upper.error().is(K::InvalidRecoveryPhrase));
  EXPECT_TRUE(core->has_pending_creation());

  // Only the positions are swapped; the words keep their order, so the first and last no longer
  // belong to the positions given.
  auto reversed = positions(staged);
  std::swap(reversed[0], reversed[2]);
  EXPECT_FALSE(core->verify_recovery_words(id, reversed, words_for(staged)));
  EXPECT_TRUE(core->has_pending_creation());

  auto words = words_for(staged);
  // Blanks around a word are accepted: the second answer becomes a space, the word and a tab, and
  // still matches.
  Secret padded = Secret::copy_of(std::string_view(" "));
  padded.append(words[1].view());
  padded.append(std::string_view("\t"));
  words[1] = std::move(padded);
  auto committed = core->verify_recovery_words(id, positions(staged), std::move(words));
  ASSERT_TRUE(committed) << committed.error().message();
  EXPECT_TRUE(committed->backup_verified);
  EXPECT_FALSE(core->has_pending_creation());
  EXPECT_EQ(core->security_status().state, "UNLOCKED");
  EXPECT_EQ(core->lock_policy().auto_lock, AutoLockPolicy::FifteenMinutes);
  EXPECT_EQ(core->active_wallet_id(), id);
  EXPECT_TRUE(store().list_public()->front().backup_verified);
}

TEST_F(StagedFlowsTest, CreationChecksComeBeforeTheSessionIsTouched) {
  const std::string id = unlocked_wallet();
  // Eleven characters, one short of the minimum of twelve.
  auto weak = core->prepare_wallet_creation(Secret::copy_of(std::string_view("Short-pw-10")), "Name");
  ASSERT_FALSE(weak);
  EXPECT_TRUE(weak.error().is(K::WeakPassword));
  // Nothing is left of this name once its blanks are trimmed, so it counts as missing.
  auto blank = core->prepare_wallet_creation(Secret::copy_of(kPassword), " \t ");
  ASSERT_FALSE(blank);
  EXPECT_TRUE(blank.error().is(K::InvalidSigningRequest));
  // Both refusals came before the session was cleared, so a typing mistake does not close the open
  // wallet.
  EXPECT_TRUE(core->has_current_wallet());
  // Twelve two-byte characters pass the length rule.
  auto ok = core->prepare_wallet_creation(Secret::copy_of(std::string_view("ééééééééééé1")), std::string(65, 'n'));
  ASSERT_FALSE(ok);  // the 65-character name is refused only after the session was cleared
  EXPECT_FALSE(core->has_current_wallet());
  EXPECT_FALSE(core->active_wallet_id().has_value());
  (void)id;
}

TEST_F(StagedFlowsTest, StagedCreationExpiresAtExactlyNineHundredSeconds) {
  const auto staged = prepare();
  advance(899s);
  core->security_status();
  EXPECT_TRUE(core->has_pending_creation());
  // At exactly 900 seconds the staging is over. The words given are right, yet the error kind is
  // the one for a wrong word; only has_pending_creation shows that there is nothing left to retry.
  advance(1s);
  auto late = core->verify_recovery_words(staged.wallet.wallet_id, positions(staged), words_for(staged));
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().is(K::InvalidRecoveryPhrase));
  EXPECT_FALSE(core->has_pending_creation());
}

TEST_F(StagedFlowsTest, ExistingWalletBackupCheckAcceptsAnyOrderOfDistinctPositions) {
  // The last argument stores the wallet with its backup not yet verified, so the flag checked
  // below can only come from the word check.
  const std::string id = store_wallet(kAbandonPhrase, kPassword, false);
  ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));
  auto w = [](std::string_view s) { return Secret::copy_of(s); };
  // The phrase is "abandon" eleven times and then "about", so position 12 is the only one with a
  // different word.
  std::vector<Secret> words;
  words.push_back(w("about"));
  words.push_back(w("abandon"));
  words.push_back(w("abandon"));
  // Each word is matched to the position at the same index, so 12, 1, 5 works although it is not
  // ascending.
  auto ok = core->verify_recovery_words(id, {12, 1, 5}, std::move(words));
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_TRUE(store().list_public()->front().backup_verified);
  std::vector<Secret> repeated;
  for (int i = 0; i < 3; ++i) repeated.push_back(w("abandon"));
  // All three words are right for their positions, which leaves the repeated position 1 as the
  // only reason to refuse.
  auto dup = core->verify_recovery_words(id, {1, 1, 2}, std::move(repeated));
  ASSERT_FALSE(dup);
  EXPECT_TRUE(dup.error().is(K::InvalidRecoveryPhrase));
}

// The words of a stored wallet are guessed like its password: whichever word is wrong, the
// answer counts toward the unlock lockout, and during the lockout even the right words are
// refused with the hold. A malformed question (a repeated position) guesses nothing and counts
// nothing.
TEST_F(StagedFlowsTest, ExistingWalletWordCheckCountsWrongAnswersAndHonoursTheLockout) {
  const std::vector<std::uint64_t> asked = {12, 1, 5};
  const std::vector<std::string_view> right = {"about", "abandon", "abandon"};
  // Builds new Secrets for every call, because verify_recovery_words takes them over and the same
  // answers are needed more than once.
  auto answer = [](std::vector<std::string_view> words) {
    std::vector<Secret> out;
    for (std::string_view w : words) out.push_back(Secret::copy_of(w));
    return out;
  };
  // Puts the wrong word in each place in turn, so that a check that counted only a wrong first or
  // last answer would fail.
  for (std::size_t wrong_at = 0; wrong_at < 3; ++wrong_at) {
    SCOPED_TRACE(wrong_at);
    // Starts each round with a new core and store, since the round before ended with one failure
    // counted and the same phrase stored.
    TearDown();
    SetUp();
    const std::string id = store_wallet(kAbandonPhrase, kPassword, false);
    ASSERT_TRUE(core->unlock_wallet(id, Secret::copy_of(kPassword)));

    auto dup = core->verify_recovery_words(id, {1, 1, 2}, answer({"abandon", "abandon", "abandon"}));
    ASSERT_TRUE(dup.error().is(K::InvalidRecoveryPhrase));
    EXPECT_EQ(core->lock_policy().failed_unlocks, 0);

    std::vector<std::string_view> guess = right;
    // A valid BIP39 word that is not in this phrase, so it is a real guess and not a malformed
    // answer.
    guess[wrong_at] = "zoo";
    auto wrong = core->verify_recovery_words(id, asked, answer(guess));
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().is(K::InvalidRecoveryPhrase));
    EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
    EXPECT_TRUE(core->has_current_wallet());  // still unlocked

    // The first failure holds for one second, so 999 ms is still inside it. The right words are
    // refused, the count stays at one and the backup stays unverified.
    advance(999ms);
    auto held = core->verify_recovery_words(id, asked, answer(right));
    ASSERT_FALSE(held);
    EXPECT_TRUE(held.error().is(K::SecurityHold));
    EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
    EXPECT_FALSE(store().list_public()->front().backup_verified);

    // Completes the second, and the same words now pass.
    advance(1ms);
    auto ok = core->verify_recovery_words(id, asked, answer(right));
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_TRUE(store().list_public()->front().backup_verified);
    // A passed word check is not an unlock: the count stands until the password is given.
    EXPECT_EQ(core->lock_policy().failed_unlocks, 1);
  }
}

// The words of a wallet just created were shown to the page a moment ago: a wrong one there
// is a slip, not a guess, and counts nothing.
TEST_F(StagedFlowsTest, StagedCreationWordSlipsCountNothing) {
  const auto staged = prepare();
  auto words = words_for(staged);
  // Not a BIP39 word at all; even so the staged creation treats it as a slip.
  words[2] = Secret::copy_of(std::string_view("notaword"));
  auto slip = core->verify_recovery_words(staged.wallet.wallet_id, positions(staged), std::move(words));
  ASSERT_FALSE(slip);
  EXPECT_TRUE(slip.error().is(K::InvalidRecoveryPhrase));
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  EXPECT_FALSE(core->lock_policy().lockout_active(clock.monotonic));
  // The clock has not moved since the slip, so this passes only if no lockout was started and the
  // creation is still staged.
  EXPECT_TRUE(core->verify_recovery_words(staged.wallet.wallet_id, positions(staged), words_for(staged)));
}

// A BIP39 passphrase longer than 1024 bytes of UTF-8 is refused before any key work, on
// both paths that take one; 1024 bytes still pass. U+FDFA (three bytes) is the character that
// grows most under normalisation.
TEST_F(StagedFlowsTest, OversizedPassphrasesAreRefusedBeforeKeyWork) {
  const std::string ligature = "\xEF\xB7\xBA";
  std::string at_limit;
  // 341 characters of three bytes make 1023, and the single letter brings the total to exactly
  // 1024.
  for (int i = 0; i < 341; ++i) at_limit += ligature;
  at_limit += "a";
  ASSERT_EQ(at_limit.size(), 1024u);
  struct Case {
    std::string name;
    std::string passphrase;
    bool accepted;
  };
  const Case cases[] = {
      {"1024 bytes", at_limit, true},
      {"1025 bytes", at_limit + "b", false},
      {"a megabyte", std::string(1 << 20, 'x'), false},
      {"a megabyte of U+FDFA", [&] {
         // 349525 characters of three bytes make 1048575 bytes, just under a megabyte.
         std::string big;
         for (int i = 0; i < (1 << 20) / 3; ++i) big += ligature;
         return big;
       }(), false},
  };
  // Gives migrate_bip39_passphrase a wallet to work on, so both ways of passing in a passphrase
  // meet the same cases.
  const std::string legacy = store_legacy_wallet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto restore = core->prepare_wallet_restore(Secret::copy_of(kZooPhrase), Secret::copy_of(c.passphrase),
                                                Secret::copy_of(kPassword), "Restored");
    if (c.accepted) {
      EXPECT_TRUE(restore) << restore.error().message();
    } else {
      ASSERT_FALSE(restore);
      EXPECT_EQ(restore.error().message(), "invalid signing request");
      // The 1024-byte case before this one did stage a restore, so the check also shows that
      // nothing of it is still pending.
      EXPECT_FALSE(core->has_pending_restore());
    }

    // The migration works on the open wallet, so the legacy one is unlocked again in each round.
    ASSERT_TRUE(core->unlock_wallet(legacy, Secret::copy_of(kPassword)));
    auto migrate = core->migrate_bip39_passphrase(Secret::copy_of(c.passphrase), Secret::copy_of(kPassword));
    ASSERT_FALSE(migrate);  // not the wallet's passphrase in any case
    // The error tells how far the call got: a passphrase within the limit is tried against the
    // wallet and fails there, while a longer one is turned away as an invalid request.
    if (c.accepted)
      EXPECT_TRUE(migrate.error().is(K::VaultAuthenticationFailed)) << migrate.error().message();
    else
      EXPECT_EQ(migrate.error().message(), "invalid signing request");
    // Neither outcome adds to the unlock counter, not even the passphrase that was tried and found
    // wrong.
    EXPECT_EQ(core->lock_policy().failed_unlocks, 0);
  }
}

TEST_F(StagedFlowsTest, RestoreRequestIsSignedAndAGrantCommitsIt) {
  // Another wallet is open and selected, so the commit has to move the selection to the restored
  // one.
  const std::string other = unlocked_wallet(kZooPhrase);
  auto prep = core->prepare_wallet_restore(Secret::copy_of(kAbandonPhrase), Secret(), Secret::copy_of(kPassword),
                                           "Restored");
  ASSERT_TRUE(prep) << prep.error().message();
  // Five minutes after the fixture's starting time, in milliseconds.
  EXPECT_EQ(prep->expires_at_unix_ms, 1700000000000 + 300000);
  // The request is a header line followed by a JSON array that begins with the attempt id and ends
  // with the expiry time, 1700000000000 + 300000.
  ASSERT_TRUE(prep->request.starts_with("VELMORANT-WALLET-RESTORE-REQUEST-v1\n[\"" + prep->attempt_id + "\","));
  ASSERT_TRUE(prep->request.ends_with(",1700000300000]"));
  auto value = json::parse(prep->request.substr(prep->request.find('\n') + 1));
  ASSERT_TRUE(value);
  // The second array element is the public key that the proof must verify against. The signature
  // covers the whole request, header line included, so no part of it can change without breaking
  // the proof.
  const auto identity = codec::base64_decode((*value)[1].get<std::string>());
  EXPECT_TRUE(ed25519::verify_strict(*identity, as_bytes(prep->request), *codec::base64_decode(prep->proof)));

  // An id that matches no attempt leaves the staged restore alone, unlike a faulty grant for the
  // right attempt.
  auto wrong_attempt = core->commit_wallet_restore(std::string(64, '0'), "", "");
  ASSERT_FALSE(wrong_attempt);
  EXPECT_TRUE(core->has_pending_restore());

  // Both values sit at the edge of what is accepted: issued 2000 ms ahead of the clock and valid
  // for 60000 ms. The next test shows 2001 and 60001 refused.
  const auto [payload, signature] = grant(*prep, restore_key, 2000, 60000);
  auto committed = core->commit_wallet_restore(prep->attempt_id, payload, signature);
  ASSERT_TRUE(committed) << committed.error().message();
  EXPECT_TRUE(committed->backup_verified);
  EXPECT_EQ(core->active_wallet_id(), committed->wallet_id);
  EXPECT_NE(committed->wallet_id, other);
  EXPECT_EQ(core->security_status().state, "UNLOCKED");
  // The restored wallet starts without a server binding.
  EXPECT_FALSE(core->server_wallet_id().has_value());
}

TEST_F(StagedFlowsTest, EveryGrantFaultUsesTheAttemptUp) {
  struct Case {
    const char* what;
    std::int64_t issued_offset;
    std::int64_t lifetime;
    std::string extra;
    bool wrong_key;
  };
  // Each row departs from a good grant in one respect. The last was issued 70 seconds ago with a
  // lifetime of 60, so it ended 10 seconds before the present.
  const Case cases[] = {
      {"issued 2001 ms ahead", 2001, 60000, "", false},
      {"lifetime 60001", 0, 60001, "", false},
      {"lifetime 0", 0, 0, "", false},
      {"seventh member", 0, 60000, ",\"extra\":1", false},
      {"another key", 0, 60000, "", true},
      {"already expired", -70000, 60000, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Staged again for every row, because the row before used its attempt up.
    auto prep = core->prepare_wallet_restore(Secret::copy_of(kAbandonPhrase), Secret(),
                                             Secret::copy_of(kPassword), "Restored");
    ASSERT_TRUE(prep);
    const auto [payload, signature] =
        grant(*prep, c.wrong_key ? send_key : restore_key, c.issued_offset, c.lifetime, c.extra);
    auto r = core->commit_wallet_restore(prep->attempt_id, payload, signature);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is(K::InvalidSigningRequest));
    EXPECT_FALSE(core->has_pending_restore());
    // A correct grant for the same attempt comes too late. One faulty commit ends the attempt, so
    // grants cannot be tried one after another against it.
    const auto [good_payload, good_signature] = grant(*prep, restore_key);
    EXPECT_FALSE(core->commit_wallet_restore(prep->attempt_id, good_payload, good_signature));
  }
}

TEST_F(StagedFlowsTest, RestoreOfAStoredWalletIsRefusedAndStagedRestoreExpiresAtThreeHundredSeconds) {
  store_wallet(kAbandonPhrase);
  // Refused while staging, before any grant is involved, because a wallet with this phrase is
  // already stored and its key is still there.
  auto exists = core->prepare_wallet_restore(Secret::copy_of(kAbandonPhrase), Secret(), Secret::copy_of(kPassword),
                                             "Again");
  ASSERT_FALSE(exists);
  EXPECT_TRUE(exists.error().is(K::PortableBackupExists));
  auto prep = core->prepare_wallet_restore(Secret::copy_of(kZooPhrase), Secret(), Secret::copy_of(kPassword), "Z");
  ASSERT_TRUE(prep);
  advance(299s);
  // The monitor's pass also clears staged restores that have expired. At 299 seconds it leaves
  // this one, and at exactly 300 it drops it.
  core->enforce_idle_lock();
  EXPECT_TRUE(core->has_pending_restore());
  advance(1s);
  core->enforce_idle_lock();
  EXPECT_FALSE(core->has_pending_restore());
}

}  // namespace
}  // namespace velmorant::testing
