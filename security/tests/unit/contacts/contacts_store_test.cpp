/*
 * Drives the local contact book through its read and write calls, with an in-memory keychain
 * behind them, and checks the answers, the files on disk and the keychain items. A write carries
 * the revision the caller last saw, or none when it expects no book, and a successful answer
 * carries the revision the next write must give. The typical case writes a book, disturbs one
 * thing (a file, the lock, the provider or the keychain) and looks for the refusal. Steps within a
 * test share one fixture, so a disturbance is undone before the next step. The last fixture
 * repeats reads and writes in a child process without write permission.
 */
#include "vault/contacts_store.hpp"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/aead.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "unit/contacts/contact_test_data.hpp"
#include "unit/contacts/store_test_support.hpp"

namespace velmorant {
namespace {

using namespace contacts_store;
using store_test::read_file;
using store_test::write_file;

const std::string kServerWallet = "5f0c2a9e-1b3d-4c6f-8a2b-9d0e1f2a3b4c";

// The field order and the lack of spaces matter, because tests compare this text with the store's
// answer character by character. The name goes in unescaped, so it must not hold a quote or a
// backslash.
std::string contact_json(unsigned n, std::string_view name) {
  return R"({"id":")" + contacts_test::uuid(n) + R"(","name":")" + std::string(name) +
         R"(","privateAddress":"","bitcoinAddress":"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4","network":"mainnet"})";
}

// Gives the bare code on failure and drops the cause: a locked keychain is just "unavailable"
// here, while answer_of adds the reason after a colon. Tests that don't care about the cause use
// this one.
std::string code_or_text(const Outcome<Secret>& r) {
  return r ? std::string(r->view()) : std::string(code_text(r.error()));
}

// The book, or the failure as the commands answer it.
std::string answer_of(const Outcome<Secret>& r) { return r ? std::string(r->view()) : answer_text(r.error()); }

// For successful outcomes. A null revision comes back as an empty string, which write would pass
// on as a given revision, not as "no book expected".
std::string revision_of(const Outcome<Secret>& r) {
  auto book = read_book(r.value().view());
  return book.value().revision.value_or("");
}

// Wraps the store's free functions with the fixture's provider, vault path and wallet, so a test
// names just what it varies. The second constructor lets a derived fixture choose where the
// temporary folder is made.
class ContactsStore : public store_test::StoreTest {
 protected:
  ContactsStore() = default;
  explicit ContactsStore(const std::filesystem::path& base) : StoreTest(base) {}

  std::filesystem::path contacts_dir() const { return dir.path() / "contacts-v2"; }

  Outcome<Secret> read(const Wallet& w, std::string_view server = kServerWallet) {
    return read_local_contacts(*provider, vault(), w, server);
  }
  Outcome<Secret> read() { return read(wallet); }
  // A default argument cannot name the fixture's own wallet, a non-static member, so null stands
  // for it. No expected revision means the caller believes that no book exists.
  Outcome<Secret> write(std::string list, std::optional<std::string> expected = std::nullopt,
                        const Wallet* w = nullptr, std::string_view server = kServerWallet) {
    std::optional<std::string_view> rev;
    // The view points into the by-value parameter, which outlives the call below.
    if (expected) rev = *expected;
    return write_local_contacts(*provider, vault(), w ? *w : wallet, server, rev, Secret::take(list));
  }
  // Goes through the store's own context and path functions, so tests look at the names the store
  // really uses. Both steps must succeed, so it suits well-formed wallets and server ids.
  Paths paths_of(const Wallet& w, std::string_view server = kServerWallet) {
    return contact_paths(*provider, vault(), context(w, server).value()).value();
  }
};

TEST_F(ContactsStore, NeverWrittenReadsEmptyAndCreatesDirectoryAndLock) {
  // The read comes before paths_of, so the lock file found below is the work of the read.
  EXPECT_EQ(code_or_text(read()), R"({"contacts":[],"revision":null})");
  const auto paths = paths_of(wallet);
  EXPECT_TRUE(std::filesystem::exists(paths.lock));
  EXPECT_FALSE(std::filesystem::exists(paths.book));
  EXPECT_EQ(store_test::file_names(contacts_dir()).size(), 1u);
  // A key is made by the first write, not by a read.
  EXPECT_EQ(protection.keychain->item_count(), 0u);
}

TEST_F(ContactsStore, WriteReadAndRevisions) {
  // Sixty-four hex digits pass the format check, so the answer is about the missing book; one
  // digit fewer is "invalid", as InputRefusals shows.
  EXPECT_EQ(code_or_text(write("[]", std::string(64, 'a'))), "conflict") << "no book yet";

  const auto first = write("[" + contact_json(1, "Ann") + "]");
  ASSERT_TRUE(first) << code_text(first.error());
  const std::string rev1 = revision_of(first);
  EXPECT_TRUE(std::regex_match(rev1, std::regex("[0-9a-f]{64}")));
  // The answer to a write is the whole book in the form a read gives, so a caller needs no second
  // call to learn the new revision.
  EXPECT_EQ(first->view(), R"({"contacts":[)" + contact_json(1, "Ann") + R"(],"revision":")" + rev1 + R"("})");
  EXPECT_EQ(code_or_text(read()), std::string(first->view()));

  EXPECT_EQ(code_or_text(write("[]")), "conflict") << "a book exists";
  std::string upper = rev1;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A revision made of decimal digits alone has no upper-case form; it would match, and the write
  // would succeed. Otherwise the upper-case text passes as hexadecimal but fails the comparison,
  // hence "conflict" and not "invalid".
  if (upper != rev1) {
    EXPECT_EQ(code_or_text(write("[]", upper)), "conflict") << "case matters";
  }

  const auto second = write("[" + contact_json(1, "Ann") + "," + contact_json(2, "Bob") + "]", rev1);
  ASSERT_TRUE(second) << code_text(second.error());
  const std::string rev2 = revision_of(second);
  EXPECT_NE(rev1, rev2);
  EXPECT_EQ(code_or_text(write("[" + contact_json(3, "Cy") + "]", rev1)), "conflict") << "stale revision";
  // The refused write of "Cy" must leave the second book in place.
  EXPECT_EQ(code_or_text(read()), std::string(second->view()));

  // An emptied book is still a book: its file stays, and the answer has a revision, unlike the
  // null of a book never written.
  const auto emptied = write("[]", rev2);
  ASSERT_TRUE(emptied);
  EXPECT_EQ(read_book(emptied->view())->contacts.size(), 0u);

  // Compares the exact set of names, so a temporary file left behind by one of the three
  // successful writes would show up here.
  EXPECT_EQ(store_test::file_names(contacts_dir()),
            (std::set<std::string>{paths_of(wallet).book.filename(), paths_of(wallet).lock.filename()}));
}

TEST_F(ContactsStore, InputRefusals) {
  // One case for each rule: a revision of the wrong length, one that is not hexadecimal, a list
  // that is not an array, a name with a leading space, and an id used twice.
  EXPECT_EQ(code_or_text(write("[]", std::string(63, 'a'))), "invalid");
  EXPECT_EQ(code_or_text(write("[]", std::string(64, 'g'))), "invalid");
  EXPECT_EQ(code_or_text(write("{}")), "invalid");
  EXPECT_EQ(code_or_text(write("[" + contact_json(1, " Ann") + "]")), "invalid");
  EXPECT_EQ(code_or_text(write("[" + contact_json(1, "Ann") + "," + contact_json(1, "Bob") + "]")), "invalid");
  std::string extra = contact_json(1, "Ann");
  // Position 1 is just after the opening brace, so the object stays valid JSON and the unknown key
  // is what gets it refused.
  extra.insert(1, R"("x":1,)");
  EXPECT_EQ(code_or_text(write("[" + extra + "]")), "invalid");
  EXPECT_FALSE(std::filesystem::exists(contacts_dir())) << "refused input touches nothing";

  // The size limit counts the whole text, white space included.
  std::string at_limit = "[]" + std::string(kMaxListText - 2, ' ');
  // Two brackets and kMaxListText - 2 spaces make exactly kMaxListText characters, which is still
  // accepted. This write also creates the book that the next one replaces.
  EXPECT_TRUE(write(at_limit));
  std::string over = "[]" + std::string(kMaxListText - 1, ' ');
  // One character over the limit. The current revision is given so that the length is the sole
  // ground for refusal.
  EXPECT_EQ(code_or_text(write(over, revision_of(read()))), "invalid");
}

TEST_F(ContactsStore, ContextRules) {
  // The first hyphen is moved to the end, so the text keeps its 36 characters and its four
  // hyphens; a check of length or of hyphen count alone would let it through.
  EXPECT_EQ(code_or_text(read(wallet, "5f0c2a9e1b3d-4c6f-8a2b-9d0e1f2a3b4c-")), "unavailable");
  EXPECT_EQ(code_or_text(read(wallet, "")), "unavailable");
  EXPECT_EQ(code_or_text(write("[]", std::nullopt, &wallet, "nope")), "unavailable");
  // Thirty-two characters, of which the last, g, is not a hex digit.
  Wallet bad_id = store_test::make_wallet("0123456789abcdef0123456789abcdeg");
  EXPECT_EQ(code_or_text(read(bad_id)), "unavailable");

  // A book under the normal context has to exist first; otherwise the empty answers below would
  // prove nothing about separation.
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  // Another letter case of the wallet id or the server wallet id is another book.
  Wallet upper_id = store_test::make_wallet("0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(code_or_text(read(upper_id)), std::string(kEmptyBookJson));
  EXPECT_EQ(code_or_text(read(wallet, "5F0C2A9E-1B3D-4C6F-8A2B-9D0E1F2A3B4C")), std::string(kEmptyBookJson));
  // A new device key (a restored wallet) is another book too.
  Wallet restored = store_test::make_wallet("0123456789abcdef0123456789abcdef", 9);
  EXPECT_EQ(code_or_text(read(restored)), std::string(kEmptyBookJson));

  const auto ctx = context(wallet, kServerWallet).value();
  // The context is four lines without a final newline: a label, the wallet id, the device public
  // key in hex and the server wallet id. Its SHA-256 names the files, so a change to this text
  // would leave existing books under names no longer looked up.
  EXPECT_EQ(ctx, "VELMORANT-LOCAL-CONTACTS-v2\n0123456789abcdef0123456789abcdef\n" +
                     codec::hex_encode(wallet.private_wallet.device_key.public_key()) + "\n" + kServerWallet);
  EXPECT_EQ(paths_of(wallet).book.filename(), codec::hex_encode(hash::sha256(as_bytes(ctx))) + ".json");
  EXPECT_EQ(paths_of(wallet).lock.filename(), codec::hex_encode(hash::sha256(as_bytes(ctx))) + ".lock");
}

TEST_F(ContactsStore, EnvelopeFormatAndKeyMask) {
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const auto paths = paths_of(wallet);
  const std::string first_text = read_file(paths.book);
  const auto first = read_envelope_json(first_text).value();
  // Parsing the file and writing it again must give the same bytes, which pins the field order and
  // the lack of spaces.
  EXPECT_EQ(write_envelope(first), first_text) << "compact, in field order";
  EXPECT_EQ(first.version, 2);
  EXPECT_EQ(first.provider, "macos-keychain-current-user-v1");
  EXPECT_EQ(first.wrapped.size(), 52u);
  ASSERT_EQ(protection.keychain->item_count(), 1u);

  // The keychain holds the data key under the mask; unmasked it opens the file.
  const auto item = protection.keychain->items().at(0);
  // Works on a copy, because mask changes the buffer in place and the keychain item must stay as
  // stored.
  Secret key = Secret::copy_of(item.data);
  const auto ctx = context(wallet, kServerWallet).value();
  ASSERT_TRUE(mask(wallet, ctx, key.bytes()));
  // Repeats by hand what a read does: the nonce and ciphertext come from the envelope, and the
  // context, revision and provider are authenticated with them. If one of these differs from what
  // was sealed, the open fails.
  const auto plain = aead::open(key.bytes(), codec::base64_decode(first.nonce).value(),
                                as_bytes(aad(ctx, first.revision, first.provider)),
                                codec::base64_decode(first.ciphertext).value());
  ASSERT_TRUE(plain);
  // The revision is inside the sealed text as well as in the clear envelope.
  EXPECT_EQ(plain->view(), R"({"contacts":[)" + contact_json(1, "Ann") + R"(],"revision":")" + first.revision + R"("})");
  EXPECT_EQ(aad("c1\nc2", "r", "p"), "c1\nc2\nr\np");

  // Masking twice gives the buffer back; only 32-byte buffers are masked.
  std::array<std::uint8_t, 32> buf{};
  ASSERT_TRUE(mask(wallet, ctx, buf));
  // A mask that did nothing would also survive the round trip; this check rules that out.
  EXPECT_NE(buf, (std::array<std::uint8_t, 32>{}));
  ASSERT_TRUE(mask(wallet, ctx, buf));
  EXPECT_EQ(buf, (std::array<std::uint8_t, 32>{}));
  std::array<std::uint8_t, 31> short_buf{};
  EXPECT_EQ(mask(wallet, ctx, short_buf).error(), Code::unavailable);

  // A later write keeps the key and its handle, with a new nonce and ciphertext.
  ASSERT_TRUE(write("[]", first.revision));
  const auto second = read_envelope_json(read_file(paths.book)).value();
  // The same handle and a single keychain item show that the data key is reused. The nonce must
  // then change with each write, since an AEAD loses its protection when a key and nonce pair
  // repeats.
  EXPECT_EQ(second.wrapped, first.wrapped);
  EXPECT_NE(second.nonce, first.nonce);
  EXPECT_NE(second.ciphertext, first.ciphertext);
  EXPECT_NE(second.revision, first.revision);
  EXPECT_EQ(protection.keychain->item_count(), 1u);
}

TEST_F(ContactsStore, DamagedOrForeignFilesAreUnavailable) {
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const auto paths = paths_of(wallet);
  const std::string good = read_file(paths.book);
  const auto envelope = read_envelope_json(good).value();

  // Each call changes a fresh copy of the good envelope, reads it, and puts the good file back
  // before returning, so the cases don't build on each other.
  const auto with = [&](auto change) {
    Envelope e = envelope;
    change(e);
    write_file(paths.book, write_envelope(e).value());
    const std::string answer = code_or_text(read());
    write_file(paths.book, good);
    return answer;
  };
  // Swaps the first digit for another hex digit, so the revision stays well formed and merely no
  // longer matches what was sealed.
  EXPECT_EQ(with([](Envelope& e) { e.revision[0] = e.revision[0] == 'a' ? 'b' : 'a'; }), "unavailable");
  EXPECT_EQ(with([](Envelope& e) { e.version = 1; }), "unavailable");
  EXPECT_EQ(with([](Envelope& e) { e.provider = "password-only-test-v1"; }), "unavailable");
  EXPECT_EQ(with([](Envelope& e) { e.nonce = codec::base64_encode(Bytes(11, 0)); }), "unavailable");
  EXPECT_EQ(with([](Envelope& e) { e.wrapped = ""; }), "unavailable");
  // Thirty-eight bytes encode to 52 characters with padding, the same text length as a real
  // handle, so the length of the text cannot give this one away.
  EXPECT_EQ(with([](Envelope& e) { e.wrapped = codec::base64_encode(Bytes(38, 1)); }), "unavailable");
  EXPECT_EQ(with([](Envelope& e) {
              auto ct = codec::base64_decode(e.ciphertext).value();
              // Flipping one bit keeps the length and the encoding valid, which leaves the
              // authentication check to catch it.
              ct[0] ^= 1;
              e.ciphertext = codec::base64_encode(ct);
            }),
            "unavailable");
  EXPECT_EQ(with([](Envelope& e) { e.ciphertext.pop_back(); }), "unavailable");
  EXPECT_EQ(code_or_text(read()), code_or_text(read())) << "the good file is back";
  ASSERT_TRUE(read());

  // Not an envelope at all, an extra key, or too large.
  write_file(paths.book, "{}");
  EXPECT_EQ(code_or_text(read()), "unavailable");
  std::string extra = good;
  extra.insert(1, R"("x":1,)");
  write_file(paths.book, extra);
  EXPECT_EQ(code_or_text(read()), "unavailable");
  // The revision is the right one, yet the write is refused: a book that cannot be read is not
  // replaced just because the caller knows its revision.
  EXPECT_EQ(code_or_text(write("[]", envelope.revision)), "unavailable");
  // Pads the file to kMaxFile + 1 bytes, one too many; the next case pads it to exactly kMaxFile.
  write_file(paths.book, good + std::string(kMaxFile + 1 - good.size(), ' '));
  EXPECT_EQ(code_or_text(read()), "unavailable");
  write_file(paths.book, good + std::string(kMaxFile - good.size(), ' '));
  EXPECT_TRUE(read()) << "trailing white space within the limit";
  write_file(paths.book, good);

  // Copied to another context's name, the book does not open there.
  Wallet other = store_test::make_wallet("fedcba9876543210fedcba9876543210");
  const auto other_paths = paths_of(other);
  write_file(other_paths.book, good);
  // The file itself is intact, but it was sealed for the first wallet's context, which is part of
  // the authenticated data.
  EXPECT_EQ(code_or_text(read(other)), "unavailable");
  EXPECT_EQ(code_or_text(write("[]", envelope.revision, &other)), "unavailable");
  ASSERT_TRUE(read());
}

TEST_F(ContactsStore, ProviderAndKeychainFailures) {
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const std::string rev = revision_of(read());

  // The envelope records the provider it was written with, so the same provider under another
  // identifier must refuse it.
  provider->identifier_override = "other-provider-v1";
  EXPECT_EQ(code_or_text(read()), "unavailable");
  provider->identifier_override.clear();

  provider->enabled = false;
  EXPECT_EQ(code_or_text(read()), "unavailable");
  EXPECT_EQ(code_or_text(write("[]", rev)), "unavailable");
  provider->enabled = true;

  protection.keychain->set_locked(true);
  EXPECT_EQ(code_or_text(read()), "unavailable");
  EXPECT_EQ(code_or_text(write("[]", rev)), "unavailable");
  protection.keychain->set_locked(false);

  // A first write whose keychain item cannot be added stores nothing.
  Wallet other = store_test::make_wallet("fedcba9876543210fedcba9876543210");
  auto faults = protection.keychain->faults();
  // The failing add needs a wallet without a book: the fixture's wallet already has a key, and
  // later writes reuse it instead of adding an item.
  faults.add_status = -25291;
  protection.keychain->set_faults(faults);
  EXPECT_EQ(code_or_text(write("[]", std::nullopt, &other)), "unavailable");
  EXPECT_FALSE(std::filesystem::exists(paths_of(other).book));
  protection.keychain->set_faults({});
  // The failed attempt must leave nothing that makes this one look like a second write.
  EXPECT_TRUE(write("[]", std::nullopt, &other));
}

TEST_F(ContactsStore, AnotherProcessHoldingTheLockMeansConflict) {
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const std::string before = read_file(paths_of(wallet).book);
  const std::string rev = revision_of(read());
  {
    // The block ends the holder's life, and with it the lock, before the calls after it expect
    // success.
    store_test::LockHolder holder(paths_of(wallet).lock);
    ASSERT_TRUE(holder.locked());
    // Reads take part in the locking too, so they answer "conflict" instead of reading beside
    // another process.
    EXPECT_EQ(code_or_text(read()), "conflict");
    EXPECT_EQ(code_or_text(write("[]", rev)), "conflict");
    EXPECT_EQ(read_file(paths_of(wallet).book), before);
  }
  EXPECT_TRUE(read());
  EXPECT_TRUE(write("[]", rev));
}

TEST_F(ContactsStore, ASuccessfulWriteRemovesWhatInterruptedWritesLeft) {
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const auto paths = paths_of(wallet);
  const std::string stem = paths.book.stem().string();
  // The leftover has the form <book stem>.<32 hex digits>.tmp. The other two each miss it in one
  // place: an extra x after the stem, and "notes" where the digits belong. A cleanup that matched
  // by prefix or by extension alone would delete them.
  const auto leftover = contacts_dir() / (stem + "." + std::string(32, 'a') + ".tmp");
  const auto other_book = contacts_dir() / (stem + "x." + std::string(32, 'b') + ".tmp");
  const auto not_ours = contacts_dir() / (stem + ".notes.tmp");
  for (const auto& p : {leftover, other_book, not_ours}) write_file(p, "partial");

  // Only a write under the lock clears them; a refused one leaves the files alone.
  EXPECT_EQ(code_or_text(write("[]")), "conflict");
  EXPECT_TRUE(std::filesystem::exists(leftover));
  // The revision has to be current, since a refused write does no cleanup.
  ASSERT_TRUE(write("[]", revision_of(read())));
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(other_book)) << "another book's temporary file";
  EXPECT_TRUE(std::filesystem::exists(not_ours));
}

TEST_F(ContactsStore, LockFileThatCannotBeOpenedIsUnavailable) {
  // create_directory makes just the last folder of a path, so the contacts folder must be there
  // already; paths_of is the one store call that has run by then.
  const auto paths = paths_of(wallet);
  std::filesystem::create_directory(paths.lock);  // a directory cannot be opened for writing
  EXPECT_EQ(code_or_text(read()), "unavailable");
  EXPECT_EQ(code_or_text(write("[]")), "unavailable");
}

// "unavailable" says why: the file, the keyring or the disk, in words that name no file.
// "invalid" and "conflict" stay the bare codes callers match on.
TEST_F(ContactsStore, FailuresKeepTheirCause) {
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const auto paths = paths_of(wallet);
  const std::string good = read_file(paths.book);
  const std::string rev = revision_of(read());
  // Built once, by calling the lambda on the spot, so the table below can hold it as plain text.
  const auto tampered = [&] {
    Envelope e = read_envelope_json(good).value();
    auto ct = codec::base64_decode(e.ciphertext).value();
    ct[0] ^= 1;
    e.ciphertext = codec::base64_encode(ct);
    return write_envelope(e).value();
  }();
  // One failure: arrange causes it, act runs the store call, and text is the full answer expected.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<Outcome<Secret>()> act;
    std::string text;
  };
  const auto reading = [&] { return read(); };
  // A snapshot of the keychain, from which the loop restores the items after cases that erase or
  // move them.
  const auto items = protection.keychain->items();
  const auto all = [](const testing::InMemoryKeychain::Item&) { return true; };
  const Case cases[] = {
      {"not an envelope", [&] { write_file(paths.book, "{}"); }, reading,
       "unavailable: the contact book file is damaged"},
      {"a changed ciphertext", [&] { write_file(paths.book, tampered); }, reading,
       "unavailable: the contact book file is damaged or belongs to another wallet"},
      {"over the size limit", [&] { write_file(paths.book, good + std::string(kMaxFile, ' ')); }, reading,
       "unavailable: the contact book file is too large"},
      {"another provider", [&] { provider->identifier_override = "other-provider-v1"; }, reading,
       "unavailable: the contact book was stored under another key protection"},
      {"a locked keyring", [&] { protection.keychain->set_locked(true); }, reading,
       "unavailable: local operating-system protection is unavailable"},
      {"a locked keyring, writing", [&] { protection.keychain->set_locked(true); }, [&] { return write("[]", rev); },
       "unavailable: local operating-system protection is unavailable"},
      {"a key no keyring holds", [&] { protection.keychain->erase_items_if(all); }, reading,
       "unavailable: the contact book's key is missing from the operating-system keyring"},
      {"a key no keyring holds, writing over the revision", [&] { protection.keychain->erase_items_if(all); },
       [&] { return write("[]", rev); }, "unavailable: the contact book's key is missing from the operating-system keyring"},
      {"a key in another keyring",
       [&] {
         protection.keychain->add_collection("work");
         // Moving the item keeps the key in existence, so the answer must differ from that for a
         // missing key: the user can still bring it back.
         protection.keychain->move_items_if(all, "work");
       },
       reading, "unavailable: the contact book's key is in a keyring other than the default one"},
      {"a key only in a locked keyring",
       [&] {
         protection.keychain->add_collection("work");
         protection.keychain->move_items_if(all, "work");
         // A locked keyring gives a third text, different from the one for an unlocked keyring
         // that is not the default.
         protection.keychain->set_collection_locked("work", true);
       },
       reading, "unavailable: local operating-system protection is unavailable: the key is in a locked keyring other than the default one"},
      {"a directory at the lock file's name",
       [&] {
         std::filesystem::remove(paths.lock);
         // The lock file is removed first because a directory cannot be made over an existing
         // file.
         std::filesystem::create_directory(paths.lock);
       },
       reading, "unavailable: storage error: Is a directory (os error 21)"},
      {"a directory at the book's name, writing",
       [&] {
         std::filesystem::remove(paths.book);
         std::filesystem::create_directory(paths.book);
       },
       [&] { return write("[]"); }, "unavailable: storage error: Is a directory (os error 21)"},
      {"a wrong revision", [] {}, [&] { return write("[]", std::string(64, 'a')); }, "conflict"},
      {"a list that is not one", [] {}, [&] { return write("{}", rev); }, "invalid"},
  };
  // The cases run in turn on one fixture, so the second half of the body undoes whatever any
  // arrange step may have done, without asking which case ran.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const auto answer = c.act();
    ASSERT_FALSE(answer);
    const std::string text = answer_text(answer.error());
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.find(dir.path().string()), std::string::npos) << "no path in the text";
    // Put everything back.
    provider->identifier_override.clear();
    protection.keychain->set_locked(false);
    // Cases that never made "work" need it too, so that the unlocking on the next line has a
    // keyring to act on.
    protection.keychain->add_collection("work");
    protection.keychain->set_collection_locked("work", false);
    // Erasing comes before putting back; otherwise an item that a case moved to "work" would
    // remain beside its restored copy.
    protection.keychain->erase_items_if(all);
    for (const auto& item : items) protection.keychain->put_item(item);
    // Directories must go before the book is written again, as a file cannot be opened for writing
    // under the name of a directory.
    for (const auto& p : {paths.lock, paths.book})
      if (std::filesystem::is_directory(p)) std::filesystem::remove(p);
    write_file(paths.book, good);
    // Proves that the restoration worked, so that the next case fails for its own reason.
    ASSERT_TRUE(read());
  }
}

// A book whose key is gone from every keyring can never be opened again: a write that expects no
// book (what the page sends once told so) keeps the old file beside it, under a name of its own,
// and starts a new book under a new key. While the key is in another keyring, or a locked one,
// or the write names the old revision, the book stays as it is.
TEST_F(ContactsStore, ABookWhoseKeyIsGoneIsKeptAsideAndANewOneBegins) {
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const auto paths = paths_of(wallet);
  const std::string old_file = read_file(paths.book);
  const std::string old_rev = revision_of(read());
  const std::string old_wrapped = read_envelope_json(old_file).value().wrapped;
  const std::string bob = "[" + contact_json(2, "Bob") + "]";
  const auto all = [](const testing::InMemoryKeychain::Item&) { return true; };
  // Two files means that nothing was set aside and no temporary file stayed behind.
  const auto unchanged = [&] {
    EXPECT_EQ(read_file(paths.book), old_file);
    EXPECT_EQ(store_test::file_names(contacts_dir()).size(), 2u) << "the book and its lock file only";
  };

  protection.keychain->add_collection("work");
  protection.keychain->move_items_if(all, "work");
  EXPECT_EQ(answer_of(write(bob)), "unavailable: the contact book's key is in a keyring other than the default one");
  unchanged();
  protection.keychain->set_collection_locked("work", true);
  EXPECT_EQ(answer_of(write(bob)), "unavailable: local operating-system protection is unavailable: the key is in a locked keyring other than the default one");
  unchanged();
  auto faults = protection.keychain->faults();
  faults.search_status = keychain::status::not_available;
  protection.keychain->set_faults(faults);
  // The fault is set before the key is erased, so the key really is gone while the search fails.
  // The write must still refuse, because it cannot know that.
  protection.keychain->erase_items_if(all);
  EXPECT_EQ(answer_of(write(bob)), "unavailable: local operating-system protection is unavailable")
      << "a keyring that cannot be searched is no proof the key is gone";
  unchanged();
  protection.keychain->set_faults({});

  const std::string missing = "unavailable: the contact book's key is missing from the operating-system keyring";
  EXPECT_EQ(answer_of(read()), missing);
  // Naming the old revision says that the caller still counts on the old book, so it is not
  // replaced; the same list without a revision succeeds below.
  EXPECT_EQ(answer_of(write(bob, old_rev)), missing);
  unchanged();

  const auto fresh = write(bob);
  ASSERT_TRUE(fresh) << answer_text(fresh.error());
  const auto book = read_book(fresh->view()).value();
  ASSERT_EQ(book.contacts.size(), 1u);
  EXPECT_EQ(book.contacts[0].name, "Bob");
  // Revision, handle and content must all be new, so nothing of the old book carries over.
  EXPECT_NE(book.revision.value(), old_rev);
  EXPECT_NE(read_envelope_json(read_file(paths.book)).value().wrapped, old_wrapped) << "a new key";
  EXPECT_EQ(protection.keychain->item_count(), 1u);
  EXPECT_EQ(code_or_text(read()), std::string(fresh->view()));

  // The old file is kept, whole, beside the new book, and no later write removes it.
  const std::regex aside_name(paths.book.filename().string() + R"(\.unreadable-[0-9a-f]{16})");
  // Collects the names again at each call, so the count after the later write reflects the folder
  // as it is then.
  const auto kept_aside = [&] {
    std::vector<std::string> out;
    for (const auto& name : store_test::file_names(contacts_dir()))
      if (std::regex_match(name, aside_name)) out.push_back(name);
    return out;
  };
  ASSERT_EQ(kept_aside().size(), 1u);
  EXPECT_EQ(read_file(contacts_dir() / kept_aside()[0]), old_file);
  // An ordinary later write clears interrupted temporary files, and this checks that the file set
  // aside is not taken for one.
  ASSERT_TRUE(write("[]", book.revision.value()));
  EXPECT_EQ(kept_aside().size(), 1u);
  // The new book, its lock file and the old book set aside.
  EXPECT_EQ(store_test::file_names(contacts_dir()).size(), 3u);
}

// A full disk and a read-only folder are told apart by the system's own words.
TEST(ContactsStoreFailure, StorageFailuresSayWhichOne) {
  // Takes an errno value through the system category, so the message and the number in the answer
  // come from the platform.
  const auto text = [](int error) { return answer_text(storage_failure(std::error_code(error, std::system_category()))); };
  EXPECT_EQ(text(ENOSPC), "unavailable: storage error: No space left on device (os error 28)");
  EXPECT_EQ(text(EROFS), "unavailable: storage error: Read-only file system (os error 30)");
  EXPECT_EQ(text(EACCES), "unavailable: storage error: Permission denied (os error 13)");
  // A file-size error from the system gets the same text as the store's own size limit.
  EXPECT_EQ(text(EFBIG), "unavailable: the contact book file is too large");
  // A detail is shown for "unavailable" alone; callers compare "conflict" as a whole word, so
  // nothing may follow it.
  EXPECT_EQ(answer_text(Failure(Code::conflict, "ignored")), "conflict");
  EXPECT_EQ(answer_text(Code::unavailable), "unavailable");
  EXPECT_EQ(code_text(storage_failure(std::error_code(ENOSPC, std::system_category()))), "unavailable");
}

// Whether every folder from the root down to this one may be passed through by any account.
bool traversable_by_all(const std::filesystem::path& folder) {
  // For /var/tmp this checks /var/tmp, /var and /, and stops where a path is its own parent. One
  // folder without the execute bit for others, such as mode 0700, makes the answer false. An empty
  // path or one that doesn't exist fails in stat, so it is false too.
  for (std::filesystem::path p = folder;; p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH) == 0) return false;
    if (p == p.parent_path()) return true;
  }
}

// A folder to make the test's own folder in that every account can reach, whatever TMPDIR names
// (a private folder, as `mktemp -d` makes, shuts another account out of everything below it):
// /var/tmp where the way there is open, else a folder of the test's own at the root, removed
// afterwards.
class ReachableBase {
 public:
  // The fallback creates a folder directly under the root, which normally takes root rights;
  // without them the constructor throws.
  ReachableBase() {
    if (traversable_by_all("/var/tmp")) {
      path_ = "/var/tmp";
      return;
    }
    std::string tmpl = "/velmorant-store-base-XXXXXX";
    // mkdtemp replaces the six X characters in place and makes the folder with mode 0700, so the
    // chmod is needed to let other accounts through.
    if (::mkdtemp(tmpl.data()) == nullptr || ::chmod(tmpl.c_str(), 0755) != 0)
      throw std::runtime_error("no folder every account can reach");
    path_ = tmpl;
    owned_ = true;
  }
  ~ReachableBase() {
    std::error_code ec;
    // The owned_ flag keeps this from deleting /var/tmp itself. The error code form is used so
    // that a failed removal does not throw from a destructor.
    if (owned_) std::filesystem::remove_all(path_, ec);
  }
  // A copy would share the path and remove the same folder a second time.
  ReachableBase(const ReachableBase&) = delete;
  ReachableBase& operator=(const ReachableBase&) = delete;
  const std::filesystem::path& reachable_base() const { return path_; }

 private:
  std::filesystem::path path_;
  bool owned_ = false;
};

// (ReachableBase comes first: its folder is made before the test's own and removed after it.)
class ContactsStoreReadOnly : private ReachableBase, public ContactsStore {
 protected:
  static constexpr uid_t kNobody = 65534;

  ContactsStoreReadOnly() : ContactsStore(reachable_base()) {}

  // Runs the operation in a child process that cannot write in the contacts folder: the folder
  // and the lock file are made read-only and, when the tests run as root (who may write
  // anywhere), the child runs as "nobody", to whom the test's files are given. Answers the book
  // or the failure text; everything is given back afterwards.
  std::string in_read_only_folder(const std::function<Outcome<Secret>()>& operation) {
    const bool root = ::geteuid() == 0;
    // The list is taken before any rights change and used again to give them back, so both passes
    // cover the same entries. The contacts folder must already exist, which means a write has to
    // come first.
    std::vector<std::filesystem::path> entries{dir.path()};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) entries.push_back(entry.path());
    if (root) {
      for (const auto& p : entries) EXPECT_EQ(::lchown(p.c_str(), kNobody, kNobody), 0) << p;
    }
    for (const auto& p : entries) {
      if (p.extension() == ".lock") ::chmod(p.c_str(), 0400);
    }
    ::chmod(contacts_dir().c_str(), 0500);

    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    // The child works on a copy of the fixture in memory, so changes it makes to the keychain or
    // provider are lost; the answer text comes back through the pipe.
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(out[0]);
      std::string answer;
      // The order matters: once setuid has given up root, the process may no longer change its
      // groups.
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        answer = "could not become nobody";
      } else if (root && ::prctl(PR_SET_DUMPABLE, 1) != 0) {  // keeps /proc/self readable (sanitizers)
        answer = "could not stay dumpable";
      } else if (::geteuid() == 0) {
        // Root is not held back by permission bits, so running the operation as root would test
        // nothing.
        answer = "still root";
      } else {
        // The child leaves through _exit right after answering, so the fixture's destructor does
        // not run there and delete the folder the parent is still using.
        const auto result = operation();
        answer = result ? std::string(result->view()) : answer_text(result.error());
      }
      (void)!::write(out[1], answer.data(), answer.size());
      ::_exit(0);
    }
    ::close(out[1]);
    std::string answer;
    char buffer[4096];
    // Reading ends when no write end is open, which is why the parent closed its own first. It
    // also comes before waitpid, so a child blocked on a full pipe can finish.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    ::chmod(contacts_dir().c_str(), 0700);
    // The modes go back before the ownership does, and root can do both.
    for (const auto& p : entries) {
      if (p.extension() == ".lock") ::chmod(p.c_str(), 0600);
    }
    if (root) {
      for (const auto& p : entries) (void)::lchown(p.c_str(), 0, 0);
    }
    return answer;
  }
};

// An intact book reads in a folder the account cannot write in (a read-only mount, a folder
// made read-only), with its lock file or without one; a book never written reads empty there.
// Writing there fails, and says why.
TEST_F(ContactsStoreReadOnly, ABookReadsInAFolderItCannotWriteIn) {
  // The child that runs as another account must reach the fixture.
  ASSERT_TRUE(traversable_by_all(dir.path().parent_path())) << dir.path();
  ASSERT_TRUE(write("[" + contact_json(1, "Ann") + "]"));
  const std::string stored = code_or_text(read());
  const auto paths = paths_of(wallet);
  const std::string rev = revision_of(read());
  const std::string denied = "unavailable: storage error: Permission denied (os error 13)";

  // The lock file exists but is readable only, so a read must manage without opening it for
  // writing.
  EXPECT_EQ(in_read_only_folder([&] { return read(); }), stored);
  EXPECT_EQ(in_read_only_folder([&] { return write("[]", rev); }), denied);

  // Without a lock file the child cannot create one either, and the read must still succeed.
  std::filesystem::remove(paths.lock);
  EXPECT_EQ(in_read_only_folder([&] { return read(); }), stored);
  EXPECT_EQ(in_read_only_folder([&] { return write("[]", rev); }), denied);
  EXPECT_FALSE(std::filesystem::exists(paths.lock));

  Wallet other = store_test::make_wallet("fedcba9876543210fedcba9876543210");
  // This wallet has neither a book nor a lock file, and "never written" must not turn into a
  // permission error.
  EXPECT_EQ(in_read_only_folder([&] { return read(other); }), R"({"contacts":[],"revision":null})");

  // Writable again: nothing was changed, and writing works.
  EXPECT_EQ(code_or_text(read()), stored);
  // The revision from the start still matches, so none of the refused writes moved the book on.
  EXPECT_TRUE(write("[]", rev));
}

TEST_F(ContactsStore, VaultPathWithoutParentIsUnavailable) {
  // A bare file name has an empty parent path, so there is no folder to put the contacts folder
  // in.
  EXPECT_EQ(code_or_text(read_local_contacts(*provider, "velmorant-vault.json", wallet, kServerWallet)),
            "unavailable");
}

}  // namespace
}  // namespace velmorant
