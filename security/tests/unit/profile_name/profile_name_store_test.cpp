#include "vault/profile_name_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "common/aead.hpp"
#include "vault/store_files.hpp"
#include "unit/profile_name/profile_name_test_support.hpp"

namespace velmorant {
namespace {

using namespace profile_name_test;
using namespace profile_name_store;
using Kind = SecurityError::Kind;
using store_test::read_file;
using store_test::write_file;

template <class T>
Kind kind_of(const Result<T>& r) {
  return r.error().kind();
}

class DisplayNameStore : public store_test::StoreTest {
 protected:
  std::filesystem::path names_dir() const { return dir.path() / "display-names-v1"; }
  std::filesystem::path record_of(const PublicWalletInfo& w) {
    return display_name_path(vault(), context(w).value()).value();
  }
  std::filesystem::path record() { return record_of(wallet.public_info); }

  Result<std::optional<std::string>> read(const PublicWalletInfo& w) {
    return read_display_name(*provider, vault(), w, service.public_key());
  }
  Result<std::optional<std::string>> read() { return read(wallet.public_info); }

  Result<void> write_signed(const PublicWalletInfo& w, std::string_view name, const GrantFields& g,
                            std::string_view salt = kSalt) {
    const auto s = sign_grant(service, g.json());
    return write_display_name(*provider, vault(), w, service.public_key(), name, salt, s.payload, s.signature);
  }
  Result<void> write(std::string_view name) {
    return write_signed(wallet.public_info, name, grant_for(wallet.public_info, name));
  }

  ed25519::SigningKey service = store_test::key_from(42);
};

TEST_F(DisplayNameStore, NoRecordReadsNoneAndCreatesNothing) {
  const auto r = read();
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_FALSE(std::filesystem::exists(names_dir()));
}

TEST_F(DisplayNameStore, WriteThenReadAndRewrite) {
  ASSERT_TRUE(write("Alice"));
  EXPECT_EQ(read().value(), "Alice");
  EXPECT_EQ(protection.keychain->item_count(), 1u);
  const auto first = read_envelope_json(read_file(record())).value();
  EXPECT_EQ(write_envelope(first), read_file(record())) << "compact, in field order";
  EXPECT_EQ(first.version, 1);
  EXPECT_EQ(first.provider, "macos-keychain-current-user-v1");
  EXPECT_EQ(first.wrapped.size(), 52u);

  // The keychain holds the plain data key (no mask); the label is the plaintext.
  const auto ctx = context(wallet.public_info).value();
  const auto item = protection.keychain->items().at(0);
  const auto plain = aead::open(item.data, codec::base64_decode(first.nonce).value(),
                                as_bytes(ctx + "\nmacos-keychain-current-user-v1"),
                                codec::base64_decode(first.ciphertext).value());
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->view().starts_with(R"({"name":"Alice","salt":")" + std::string(kSalt) + R"(","payload":")"));

  ASSERT_TRUE(write("Alice  Smith"));
  EXPECT_EQ(read().value(), "Alice  Smith");
  const auto second = read_envelope_json(read_file(record())).value();
  EXPECT_EQ(second.wrapped, first.wrapped);
  EXPECT_NE(second.nonce, first.nonce);
  EXPECT_EQ(protection.keychain->item_count(), 1u) << "one item per record, not per write";

  auto lock = record();
  lock.replace_extension(".lock");
  EXPECT_EQ(store_test::file_names(names_dir()),
            (std::set<std::string>{record().filename(), lock.filename()}));
}

TEST_F(DisplayNameStore, ContextAndPath) {
  const auto ctx = context(wallet.public_info).value();
  EXPECT_EQ(ctx, "VELMORANT-LOCAL-PROFILE-NAME-v1\n0123456789abcdef0123456789abcdef\n" +
                     wallet.public_info.device_public_key);
  EXPECT_EQ(record(), names_dir() / (codec::hex_encode(hash::sha256(as_bytes(ctx))) + ".json"));
  EXPECT_EQ(kind_of(display_name_path("velmorant-vault.json", ctx)), Kind::InvalidSigningRequest);

  Wallet upper = store_test::make_wallet("0123456789ABCDEF0123456789ABCDEF");
  ASSERT_TRUE(write_signed(upper.public_info, "Bob", grant_for(upper.public_info, "Bob")));
  EXPECT_EQ(read(upper.public_info).value(), "Bob");
  EXPECT_NE(record_of(upper.public_info), record());
  EXPECT_FALSE(read().value()) << "another context";

  PublicWalletInfo bad = wallet.public_info;
  bad.wallet_id = "0123456789abcdef0123456789abcde";
  EXPECT_EQ(kind_of(read(bad)), Kind::InvalidSigningRequest);
  bad.wallet_id = "0123456789abcdef0123456789abcdeg";
  EXPECT_EQ(kind_of(read(bad)), Kind::InvalidSigningRequest);
  bad = wallet.public_info;
  bad.device_public_key.clear();
  EXPECT_EQ(kind_of(read(bad)), Kind::InvalidSigningRequest);
  EXPECT_EQ(kind_of(read_display_name(*provider, "velmorant-vault.json", wallet.public_info, service.public_key())),
            Kind::InvalidSigningRequest);
}

TEST_F(DisplayNameStore, LabelChecksOnWrite) {
  const auto& info = wallet.public_info;
  // A grant for another wallet's device key.
  Wallet other = store_test::make_wallet("fedcba9876543210fedcba9876543210", 9);
  EXPECT_EQ(kind_of(write_signed(info, "Alice", grant_for(other.public_info, "Alice"))), Kind::InvalidSigningRequest);
  // A commitment made with another salt, or for another name.
  const std::string other_salt(64, 'f');
  EXPECT_EQ(kind_of(write_signed(info, "Alice", grant_for(info, "Alice", other_salt))), Kind::InvalidSigningRequest);
  EXPECT_EQ(kind_of(write_signed(info, "Alice", grant_for(info, "Alicia"))), Kind::InvalidSigningRequest);
  // A name the rule refuses, even with a matching grant.
  EXPECT_EQ(kind_of(write_signed(info, "O'Brien", grant_for(info, "O'Brien"))), Kind::InvalidSigningRequest);
  // Signed by a key other than the trust key.
  const auto g = grant_for(info, "Alice");
  const auto forged = sign_grant(store_test::key_from(43), g.json());
  EXPECT_EQ(kind_of(write_display_name(*provider, vault(), info, service.public_key(), "Alice", kSalt,
                                       forged.payload, forged.signature)),
            Kind::InvalidSigningRequest);
  EXPECT_FALSE(std::filesystem::exists(names_dir())) << "refused before any file";
  EXPECT_EQ(protection.keychain->item_count(), 0u);
}

TEST_F(DisplayNameStore, RecordSizeAndFormat) {
  ASSERT_TRUE(write("Alice"));
  const std::string good = read_file(record());

  write_file(record(), std::string(65537, 'x'));
  const auto too_large = read();
  EXPECT_EQ(kind_of(too_large), Kind::Storage) << "too large: refused before JSON";
  EXPECT_TRUE(too_large.error().message().starts_with("storage error: File too large"))
      << too_large.error().message();
  write_file(record(), std::string(65536, 'x'));
  const auto at_limit = read();
  EXPECT_EQ(kind_of(at_limit), Kind::Serialization) << "at the limit: read as JSON";
  EXPECT_EQ(at_limit.error().message(), "serialization error: the display-name record is damaged (struct Envelope)");
  write_file(record(), good + std::string(65536 - good.size(), ' '));
  EXPECT_EQ(read().value(), "Alice");

  std::string extra = good;
  extra.insert(1, R"("x":1,)");
  write_file(record(), extra);
  const auto r = read();
  ASSERT_EQ(kind_of(r), Kind::Serialization);
  EXPECT_NE(r.error().detail().find("struct Envelope"), std::string::npos) << r.error().detail();
  EXPECT_EQ(r.error().detail().find("\"x\""), std::string::npos) << "quotes nothing of the file";
  EXPECT_EQ(kind_of(write("Bob")), Kind::Serialization) << "a write fails the same way";

  // Array form of the envelope reads.
  const auto e = read_envelope_json(good).value();
  write_file(record(), R"([1,")" + e.provider + R"(",")" + e.wrapped + R"(",")" + e.nonce + R"(",")" +
                           e.ciphertext + R"("])");
  EXPECT_EQ(read().value(), "Alice");
  write_file(record(), good);
}

TEST_F(DisplayNameStore, RecordsThatDoNotOpen) {
  ASSERT_TRUE(write("Alice"));
  const std::string good = read_file(record());
  const auto envelope = read_envelope_json(good).value();
  const auto with = [&](auto change) {
    Envelope e = envelope;
    change(e);
    write_file(record(), write_envelope(e).value());
    auto r = read();
    auto w = write("Bob");
    const bool same = read_file(record()) == write_envelope(e).value();
    write_file(record(), good);
    EXPECT_TRUE(same) << "a failed write leaves the record untouched";
    EXPECT_FALSE(w);
    // A record that does not open fails reads and writes alike.
    if (r || w || w.error().kind() != r.error().kind()) return Kind::WalletLocked;
    return r.error().kind();
  };
  // Damaged records are damaged data, not a refused request; another provider's record is
  // refused as before.
  EXPECT_EQ(with([](Envelope& e) { e.version = 2; }), Kind::Serialization);
  EXPECT_EQ(with([](Envelope& e) { e.provider = "password-only-test-v1"; }), Kind::InvalidSigningRequest);
  EXPECT_EQ(with([](Envelope& e) { e.wrapped = ""; }), Kind::Serialization);
  EXPECT_EQ(with([](Envelope& e) { e.nonce = codec::base64_encode(Bytes(13, 0)); }), Kind::Serialization);
  EXPECT_EQ(with([](Envelope& e) { e.ciphertext = codec::base64_encode(Bytes(8193, 0)); }), Kind::Serialization);
  EXPECT_EQ(with([](Envelope& e) {
              auto ct = codec::base64_decode(e.ciphertext).value();
              ct.back() ^= 1;
              e.ciphertext = codec::base64_encode(ct);
            }),
            Kind::Serialization);
  // (A handle that names an item no keyring holds: see the keyring tests below.)
  ASSERT_EQ(read().value(), "Alice");

  // Another provider identifier: reads and writes refused.
  provider->identifier_override = "other-provider-v1";
  EXPECT_EQ(kind_of(read()), Kind::InvalidSigningRequest);
  EXPECT_EQ(kind_of(write("Bob")), Kind::InvalidSigningRequest);
  provider->identifier_override.clear();

  // A changed trust key: the stored grant no longer verifies.
  const auto other_key = store_test::key_from(44);
  EXPECT_EQ(kind_of(read_display_name(*provider, vault(), wallet.public_info, other_key.public_key())),
            Kind::InvalidSigningRequest);
  EXPECT_EQ(read_file(record()), good);
}

// A damaged record answers the one damaged-data error, whatever the damage, and its message
// quotes nothing of the file (the reader's own message would show up to ~600 characters).
TEST_F(DisplayNameStore, ADamagedRecordQuotesNothingOfTheFile) {
  ASSERT_TRUE(write("Alice"));
  const std::string good = read_file(record());
  const std::string marker(600, 'Q');
  const std::string damages[] = {
      R"({"version":1,"provider":")" + marker,               // cut off
      good.substr(0, good.size() / 2) + marker,             // overwritten half way
      R"({"version":1,")" + marker + R"(":1})",              // an unknown key
      "[" + marker + "]",                                    // not a record
  };
  for (const auto& text : damages) {
    write_file(record(), text);
    const auto r = read();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "serialization error: the display-name record is damaged (struct Envelope)");
    const auto w = write("Bob");
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().message(), r.error().message());
    EXPECT_EQ(read_file(record()), text) << "left as it is";
  }
  // A record that reads but does not decrypt.
  auto e = read_envelope_json(good).value();
  e.nonce = codec::base64_encode(Bytes(12, 1));
  write_file(record(), write_envelope(e).value());
  EXPECT_EQ(read().error().message(), "serialization error: the display-name record is damaged");
}

// The record and its lock file are never reached through a link, nor used when another account
// owns them: a storage error, and the file the link points at is untouched.
TEST_F(DisplayNameStore, PlantedLinksAndForeignFilesAreRefused) {
  ASSERT_TRUE(write("Alice"));
  const std::string good = read_file(record());
  auto lock = record();
  lock.replace_extension(".lock");
  const auto elsewhere = dir.path() / "elsewhere.json";
  write_file(elsewhere, good);

  std::filesystem::remove(record());
  std::filesystem::create_symlink(elsewhere, record());
  EXPECT_EQ(kind_of(read()), Kind::Storage);
  EXPECT_EQ(kind_of(write("Bob")), Kind::Storage);
  EXPECT_EQ(read_file(elsewhere), good);
  EXPECT_TRUE(std::filesystem::is_symlink(record())) << "touching nothing";
  std::filesystem::remove(record());
  write_file(record(), good);

  std::filesystem::remove(lock);
  std::filesystem::create_symlink(elsewhere, lock);
  EXPECT_EQ(kind_of(write("Bob")), Kind::Storage);
  EXPECT_EQ(read_file(elsewhere), good);
  std::filesystem::remove(lock);

  if (::geteuid() == 0) {  // only root can give a file away
    ASSERT_EQ(::chown(record().c_str(), 65534, 65534), 0);
    EXPECT_EQ(kind_of(read()), Kind::Storage);
    EXPECT_EQ(kind_of(write("Bob")), Kind::Storage);
    EXPECT_EQ(read_file(record()), good);
    ASSERT_EQ(::chown(record().c_str(), 0, 0), 0);
  }
  ASSERT_TRUE(write("Bob"));
  EXPECT_EQ(read().value(), "Bob");
}

TEST_F(DisplayNameStore, LabelWithExtraKeyIsASerializationFailure) {
  ASSERT_TRUE(write("Alice"));
  auto e = read_envelope_json(read_file(record())).value();
  const auto ctx = context(wallet.public_info).value();
  const auto key = protection.provider->unprotect_key(codec::base64_decode(e.wrapped).value(), ctx).value();
  const auto g = grant_for(wallet.public_info, "Alice");
  const auto s = sign_grant(service, g.json());
  const std::string label = R"({"name":"Alice","salt":")" + std::string(kSalt) + R"(","payload":")" + s.payload +
                            R"(","signature":")" + s.signature + R"(","extra":""})";
  const Bytes nonce(12, 3);
  e.nonce = codec::base64_encode(nonce);
  e.ciphertext = codec::base64_encode(
      aead::seal(key.bytes(), nonce, as_bytes(aad(ctx, e.provider)), as_bytes(label)).value());
  write_file(record(), write_envelope(e).value());
  const auto r = read();
  ASSERT_EQ(kind_of(r), Kind::Serialization);
  EXPECT_NE(r.error().detail().find("struct Label"), std::string::npos) << r.error().detail();
}

TEST_F(DisplayNameStore, ProviderStates) {
  provider->enabled = false;
  EXPECT_EQ(kind_of(write("Alice")), Kind::InvalidSigningRequest);
  EXPECT_FALSE(std::filesystem::exists(names_dir())) << "refused before anything else";
  provider->enabled = true;

  // The keychain refuses the first item: its error passes through and no record appears.
  protection.keychain->set_locked(true);
  const auto w = write("Alice");
  ASSERT_EQ(kind_of(w), Kind::OsProtectionUnavailable);
  EXPECT_EQ(w.error().os_status(), -25308);
  EXPECT_FALSE(std::filesystem::exists(record()));
  protection.keychain->set_locked(false);
  ASSERT_TRUE(write("Alice"));

  provider->enabled = false;
  EXPECT_EQ(kind_of(read()), Kind::InvalidSigningRequest);
}

// Why a record's key cannot be had, told apart: every keyring is searched before the key is
// called missing. While the key is in another keyring or a locked one, or the keyring cannot be
// searched, reads and writes fail alike and the record stays as it is.
TEST_F(DisplayNameStore, KeyringFailuresSayWhichOne) {
  ASSERT_TRUE(write("Alice"));
  const std::string good = read_file(record());
  const auto items = protection.keychain->items();
  const auto all = [](const testing::InMemoryKeychain::Item&) { return true; };
  const std::string no_protection = "local operating-system protection is unavailable";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Kind kind;
    std::string message;  // the start of the message
  };
  const Case cases[] = {
      {"the default keyring locked", [&] { protection.keychain->set_locked(true); }, Kind::OsProtectionUnavailable,
       no_protection},
      {"the key only in another keyring",
       [&] {
         protection.keychain->add_collection("work");
         protection.keychain->move_items_if(all, "work");
       },
       Kind::ProfileNameKeyInOtherKeyring, "the display name's key is in a keyring other than the default one"},
      {"the key only in a locked keyring",
       [&] {
         protection.keychain->add_collection("work");
         protection.keychain->move_items_if(all, "work");
         protection.keychain->set_collection_locked("work", true);
       },
       Kind::OsProtectionUnavailable, no_protection},
      {"the key gone, and the keyrings cannot be searched",
       [&] {
         auto faults = protection.keychain->faults();
         faults.search_status = keychain::status::not_available;
         protection.keychain->set_faults(faults);
         protection.keychain->erase_items_if(all);
       },
       Kind::OsProtectionUnavailable, no_protection},
      {"the key in no keyring", [&] { protection.keychain->erase_items_if(all); }, Kind::ProfileNameKeyMissing,
       "the display name's key is missing from the operating-system keyring"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const auto r = read();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), c.kind);
    EXPECT_TRUE(r.error().message().starts_with(c.message)) << r.error().message();
    if (c.kind != Kind::ProfileNameKeyMissing) {
      const auto w = write("Bob");
      ASSERT_FALSE(w);
      EXPECT_EQ(w.error().kind(), c.kind);
      EXPECT_EQ(read_file(record()), good) << "the record stays as it is";
      EXPECT_EQ(store_test::file_names(names_dir()).size(), 2u) << "the record and its lock file only";
    }
    // Put everything back.
    protection.keychain->set_faults({});
    protection.keychain->set_locked(false);
    protection.keychain->add_collection("work");
    protection.keychain->set_collection_locked("work", false);
    protection.keychain->erase_items_if(all);
    for (const auto& item : items) protection.keychain->put_item(item);
    ASSERT_EQ(read().value(), "Alice");
  }
}

// A record whose key is gone from every keyring can never be opened again; the wallet's name is
// not lost with it: a write keeps the old file beside it, under a name of its own, and writes the
// new name into a new record under a new key. A damaged record whose key is there still blocks.
TEST_F(DisplayNameStore, ARecordWhoseKeyIsGoneIsKeptAsideAndANewOneWritten) {
  ASSERT_TRUE(write("Alice"));
  const std::string old_file = read_file(record());
  const std::string old_wrapped = read_envelope_json(old_file).value().wrapped;
  const auto all = [](const testing::InMemoryKeychain::Item&) { return true; };
  protection.keychain->erase_items_if(all);
  ASSERT_EQ(kind_of(read()), Kind::ProfileNameKeyMissing);

  ASSERT_TRUE(write("Bob"));
  EXPECT_EQ(read().value(), "Bob");
  EXPECT_NE(read_envelope_json(read_file(record())).value().wrapped, old_wrapped) << "a new key";
  EXPECT_EQ(protection.keychain->item_count(), 1u);

  // The old file is kept, whole, beside the new record, and no later write removes it.
  const std::regex aside_name(record().filename().string() + R"(\.unreadable-[0-9a-f]{16})");
  const auto kept_aside = [&] {
    std::vector<std::string> out;
    for (const auto& name : store_test::file_names(names_dir()))
      if (std::regex_match(name, aside_name)) out.push_back(name);
    return out;
  };
  ASSERT_EQ(kept_aside().size(), 1u);
  EXPECT_EQ(read_file(names_dir() / kept_aside()[0]), old_file);
  ASSERT_TRUE(write("Carol"));
  EXPECT_EQ(read().value(), "Carol");
  EXPECT_EQ(kept_aside().size(), 1u);
  EXPECT_EQ(store_test::file_names(names_dir()).size(), 3u) << "the record, its lock file and the kept one";

  // A record that is damaged while its key is there is not set aside.
  auto damaged = read_envelope_json(read_file(record())).value();
  damaged.nonce = codec::base64_encode(Bytes(12, 1));
  write_file(record(), write_envelope(damaged).value());
  EXPECT_EQ(kind_of(write("Dave")), Kind::Serialization);
  EXPECT_EQ(read_file(record()), write_envelope(damaged).value());
  EXPECT_EQ(kept_aside().size(), 1u);
}

// The name a record is set aside under is never an existing file's: a taken name is passed over.
TEST(StoreFiles, ASetAsideFileNeverReplacesAnother) {
  store_test::TempDir dir;
  const auto file = dir.path() / "record.json";
  write_file(file, "unreadable");
  const Bytes suffix{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  const auto aside = store_files::aside_path(file, suffix);
  EXPECT_EQ(aside.filename(), "record.json.unreadable-0123456789abcdef");
  write_file(aside, "kept before");
  const auto moved = store_files::move_aside(file, aside);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), std::errc::file_exists);
  EXPECT_EQ(read_file(aside), "kept before");
  EXPECT_EQ(read_file(file), "unreadable");
  std::filesystem::remove(aside);
  ASSERT_TRUE(store_files::move_aside(file, aside));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(read_file(aside), "unreadable");
}

TEST_F(DisplayNameStore, AnotherProcessWritingMeansFailure) {
  ASSERT_TRUE(write("Alice"));
  const std::string before = read_file(record());
  auto lock = record();
  lock.replace_extension(".lock");
  {
    store_test::LockHolder holder(lock);
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(kind_of(write("Bob")), Kind::InvalidSigningRequest);
    EXPECT_EQ(read_file(record()), before);
    EXPECT_EQ(read().value(), "Alice") << "reads take no lock";
  }
  ASSERT_TRUE(write("Bob"));
  EXPECT_EQ(read().value(), "Bob");
}

TEST_F(DisplayNameStore, ASuccessfulWriteRemovesWhatInterruptedWritesLeft) {
  ASSERT_TRUE(write("Alice"));
  const std::string stem = record().stem().string();
  const auto leftover = names_dir() / (stem + "." + std::string(32, 'c') + ".tmp");
  const auto not_ours = names_dir() / (stem + "x." + std::string(32, 'c') + ".tmp");
  for (const auto& p : {leftover, not_ours}) write_file(p, "partial");
  auto lock = record();
  lock.replace_extension(".lock");
  {
    // While another process holds the lock, its temporary file is left alone.
    store_test::LockHolder holder(lock);
    ASSERT_TRUE(holder.locked());
    EXPECT_FALSE(write("Bob"));
    EXPECT_TRUE(std::filesystem::exists(leftover));
  }
  ASSERT_TRUE(write("Bob"));
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(not_ours));
}

TEST_F(DisplayNameStore, UnwritableDirectoryIsAStorageFailure) {
  write_file(names_dir(), "not a directory");
  EXPECT_EQ(kind_of(write("Alice")), Kind::Storage);
}

}  // namespace
}  // namespace velmorant
