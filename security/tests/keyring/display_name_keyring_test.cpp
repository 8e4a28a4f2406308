// A wallet's display-name record against a real gnome-keyring: with its key in a keyring that is
// no longer the default, or in a locked one, reads and writes say so and the record stays; with
// its key gone from every keyring, a new name is written into a new record beside the old file.
// The second keyring is made without a prompt; the default alias is moved back and the keyring
// deleted after the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/codec.hpp"
#include "keyring/keyring_fixture.hpp"
#include "keyring/service_probe.hpp"
#include "secure_storage/os_key_protection.hpp"
#include "unit/profile_name/profile_name_test_support.hpp"
#include "vault/profile_name_store.hpp"

namespace velmorant {
namespace {

using keyring_test::keyring_password;
using keyring_test::ServiceProbe;
using Kind = SecurityError::Kind;

// Runs one wallet's display-name record through a save, two refusals and a replacement, using the
// real keyring service and a temporary directory. SetUp notes which keyring is the default, makes
// a second one and builds the provider; the test then moves the default alias and the lock through
// the probe, while reads and writes go through the profile name store. The key item lands in the
// keyring that is the default at the first write, so that write has to come before the alias
// moves. TearDown puts the shared keyring state back even when an assertion ends the test early.
class DisplayNameKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or failure here returns from SetUp with probe_ still empty, which is how TearDown
    // knows there is nothing to undo.
    VELMORANT_REQUIRE_SECRET_SERVICE();
    probe_.emplace();
    login_ = probe_->alias("default");
    ASSERT_FALSE(login_.empty() || login_ == "/") << "no default keyring";
    work_ = probe_->create_collection("Velmorant test names", "work keyring password");
    ASSERT_FALSE(work_.empty()) << "gnome-keyring made no second keyring";
    dir_ = std::filesystem::temp_directory_path() / ("velmorant-name-keyring-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so the first write starts
    // without a record.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    provider_ = secure_storage::make_os_provider(vault());
  }

  void TearDown() override {
    if (!probe_) return;
    if (!login_.empty()) {
      probe_->set_alias("default", login_);
      if (probe_->locked(login_)) probe_->unlock_with_password(login_, keyring_password());
      EXPECT_FALSE(probe_->locked(login_)) << "the login keyring could not be unlocked again";
    }
    if (!work_.empty()) {
      EXPECT_TRUE(probe_->delete_collection(work_));
    }
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path vault() const { return dir_ / "velmorant-vault.json"; }
  std::filesystem::path record() const {
    return profile_name_store::display_name_path(vault(), profile_name_store::context(wallet_.public_info).value())
        .value();
  }
  Result<std::optional<std::string>> read() {
    return profile_name_store::read_display_name(*provider_, vault(), wallet_.public_info, service_.public_key());
  }
  // Signs a fresh grant for each name with the same service key that read() passes, so both sides
  // agree on the signer.
  Result<void> write(std::string_view name) {
    const auto grant = profile_name_test::grant_for(wallet_.public_info, name);
    const auto s = profile_name_test::sign_grant(service_, grant.json());
    return profile_name_store::write_display_name(*provider_, vault(), wallet_.public_info, service_.public_key(),
                                                  name, profile_name_test::kSalt, s.payload, s.signature);
  }
  // The record's key item: its handle and context.
  void forget_record_key() {
    // The envelope's wrapped field, base64-decoded, is the handle of the key item. Only the key
    // goes; the record file stays, now unreadable.
    const auto envelope = profile_name_store::read(record()).value().value();
    const auto handle = codec::base64_decode(envelope.wrapped).value();
    EXPECT_TRUE(provider_->forget_key(handle, profile_name_store::context(wallet_.public_info).value()));
  }

  std::optional<ServiceProbe> probe_;
  std::string login_;
  std::string work_;
  std::filesystem::path dir_;
  std::shared_ptr<SecureStorageProvider> provider_;
  Wallet wallet_ = store_test::make_wallet();
  ed25519::SigningKey service_ = store_test::key_from(42);
};

TEST_F(DisplayNameKeyring, EachCauseIsToldAndAGoneKeyLetsANewNameBeWritten) {
  ASSERT_TRUE(write("Alice"));
  const std::string stored = store_test::read_file(record());

  // A failed ASSERT leaves only this lambda, so the later steps still run. Comparing the file with
  // the saved text shows that the refused write of "Bob" changed nothing.
  const auto refused = [&](const char* why, Kind kind) {
    SCOPED_TRACE(why);
    const auto r = read();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), kind) << r.error().message();
    const auto w = write("Bob");
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().kind(), kind) << w.error().message();
    EXPECT_EQ(store_test::read_file(record()), stored) << "the record stays as it is";
  };
  probe_->set_alias("default", work_);
  refused("another keyring is the default", Kind::ProfileNameKeyInOtherKeyring);
  // The alias still points at the second keyring, so this case is a key both locked and outside
  // the default, and the expected kind changes.
  probe_->lock(login_);
  ASSERT_TRUE(probe_->locked(login_));
  refused("the record's keyring is locked", Kind::OsProtectionUnavailable);
  probe_->unlock_with_password(login_, keyring_password());
  probe_->set_alias("default", login_);
  ASSERT_EQ(read().value(), "Alice");

  forget_record_key();
  const auto gone = read();
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind(), Kind::ProfileNameKeyMissing) << gone.error().message();
  ASSERT_TRUE(write("Bob"));
  EXPECT_EQ(read().value(), "Bob");
  // Exactly one set-aside file must exist, named after the record plus ".unreadable-" and a
  // suffix, and it must hold Alice's record byte for byte.
  std::size_t kept = 0;
  for (const auto& name : store_test::file_names(record().parent_path())) {
    if (!name.starts_with(record().filename().string() + ".unreadable-")) continue;
    ++kept;
    EXPECT_EQ(store_test::read_file(record().parent_path() / name), stored) << "the old record, whole";
  }
  EXPECT_EQ(kept, 1u);
  // Removes the key made for "Bob", which sits in the login keyring that TearDown keeps.
  forget_record_key();
}

}  // namespace
}  // namespace velmorant
