// A key the default keyring does not hold is looked for in every keyring of the user before it
// is called missing: in another keyring, in a locked one, or nowhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "secure_storage/in_memory_keychain.hpp"
#include "secure_storage/keychain.hpp"
#include "secure_storage/macos_keychain_provider.hpp"
#include "secure_storage/missing_key.hpp"

namespace velmorant {
namespace {

using testing::InMemoryKeychain;
using Kind = SecurityError::Kind;

constexpr std::string_view kContext = "wallet-context";
constexpr std::string_view kOther = "work";

Bytes test_key() { return Bytes(32, 0x5a); }

struct KeyLocationTest : ::testing::Test {
  testing::InMemoryProtection p = testing::make_in_memory_protection("/v");
  Bytes handle;

  void SetUp() override {
    p.keychain->add_collection(kOther);
    auto made = p.provider->protect_key(test_key(), kContext);
    ASSERT_TRUE(made) << made.error().message();
    handle = *made;
  }
  static bool any(const InMemoryKeychain::Item&) { return true; }
};

// Where the item is, and what the provider's search answers for it. The search goes over every
// keychain, locked ones included, without naming one and without asking for the data.
TEST_F(KeyLocationTest, TheSearchCoversEveryKeychainLockedOrNot) {
  struct Case {
    const char* where;
    std::function<void(InMemoryKeychain&)> arrange;
    KeyLocation expected;
  };
  const Case cases[] = {
      {"in the default keychain", [](InMemoryKeychain&) {}, KeyLocation::default_keyring},
      {"in a locked default keychain", [](InMemoryKeychain& k) { k.set_locked(true); }, KeyLocation::default_keyring},
      {"in another keychain", [](InMemoryKeychain& k) { k.move_items_if(any, kOther); }, KeyLocation::other_keyring},
      {"in another, locked keychain",
       [](InMemoryKeychain& k) {
         k.move_items_if(any, kOther);
         k.set_collection_locked(kOther, true);
       },
       KeyLocation::locked_keyring},
      {"in the keychain made the default since",
       [](InMemoryKeychain& k) {
         k.move_items_if(any, kOther);
         k.set_default_collection(kOther);
       },
       KeyLocation::default_keyring},
      {"in the former default, once another is the default",
       [](InMemoryKeychain& k) { k.set_default_collection(kOther); }, KeyLocation::other_keyring},
      {"with no default keychain at all",
       [](InMemoryKeychain& k) {
         auto faults = k.faults();
         faults.no_default_keychain = true;
         k.set_faults(faults);
       },
       KeyLocation::other_keyring},
      {"nowhere", [](InMemoryKeychain& k) { k.erase_items_if(any); }, KeyLocation::nowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    testing::InMemoryProtection fresh = testing::make_in_memory_protection("/v");
    fresh.keychain->add_collection(kOther);
    auto made = fresh.provider->protect_key(test_key(), kContext);
    ASSERT_TRUE(made);
    c.arrange(*fresh.keychain);
    fresh.keychain->reset_calls();
    auto found = fresh.provider->locate_key(*made, kContext);
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_EQ(*found, c.expected);
    const auto calls = fresh.keychain->calls();
    EXPECT_EQ(calls.search_all_keychains, 1u);
    EXPECT_EQ(calls.total(), 1u) << "nothing is read, added or deleted";
  }
}

TEST_F(KeyLocationTest, ASearchThatFailsOrAMalformedHandleIsUnavailable) {
  auto faults = p.keychain->faults();
  faults.search_status = keychain::status::not_available;
  p.keychain->set_faults(faults);
  auto down = p.provider->locate_key(handle, kContext);
  ASSERT_FALSE(down);
  EXPECT_EQ(down.error(), SecurityError::os_protection_unavailable(keychain::status::not_available));
  p.keychain->set_faults({});

  p.keychain->reset_calls();
  auto malformed = p.provider->locate_key(Bytes(38, 'x'), kContext);
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error(), SecurityError::os_protection_unavailable());
  EXPECT_EQ(p.keychain->calls().total(), 0u);
}

// A provider that cannot search never has a key taken for missing on its word.
TEST_F(KeyLocationTest, AProviderThatCannotSearchIsUnavailable) {
  struct Plain final : SecureStorageProvider {
    std::string protection_status() const override { return "PLAIN"; }
    std::filesystem::path vault_path() const override { return {}; }
    bool is_enabled() const override { return true; }
    Result<Bytes> protect_key(ByteView, std::string_view) const override { return Bytes{}; }
    Result<Secret> unprotect_key(ByteView, std::string_view) const override {
      return fail(SecurityError::os_protection_unavailable(keychain::status::item_not_found));
    }
    std::string protection_identifier() const override { return "plain"; }
    bool accepts_password_only() const override { return false; }
  } plain;
  const SecurityError why = secure_storage::explain_unprotect_failure(
      plain, handle, kContext, SecurityError::os_protection_unavailable(keychain::status::item_not_found));
  EXPECT_EQ(why, SecurityError::os_protection_unavailable());
}

// What a failed unprotect_key is reported as, once every keychain is searched. Only a report of
// a missing item leads to the search; every other failure is passed on without one.
TEST_F(KeyLocationTest, AFailedUnwrapIsExplainedByWhereTheItemIs) {
  struct Case {
    const char* where;
    std::function<void(InMemoryKeychain&)> arrange;
    SecurityError expected;
    bool searched;
  };
  const SecurityError not_found = SecurityError::os_protection_unavailable(keychain::status::item_not_found);
  const SecurityError locked = SecurityError::os_protection_unavailable(keychain::status::interaction_not_allowed);
  const SecurityError locked_other = SecurityError::os_protection_unavailable(
      keychain::status::interaction_not_allowed, std::string(keyring_reason::in_locked_other_keyring));
  const Case cases[] = {
      {"nowhere", [](InMemoryKeychain& k) { k.erase_items_if(any); }, SecurityError::wallet_key_missing(), true},
      {"in another keychain", [](InMemoryKeychain& k) { k.move_items_if(any, kOther); },
       SecurityError::wallet_key_in_other_keyring(), true},
      {"only in a locked keychain",
       [](InMemoryKeychain& k) {
         k.move_items_if(any, kOther);
         k.set_collection_locked(kOther, true);
       },
       locked_other, true},
      {"the default keychain locked", [](InMemoryKeychain& k) { k.set_locked(true); }, locked, false},
      {"no default keychain at all",
       [](InMemoryKeychain& k) {
         auto faults = k.faults();
         faults.no_default_keychain = true;
         k.set_faults(faults);
       },
       SecurityError::os_protection_unavailable(std::nullopt, std::string(keyring_reason::no_default_keyring)), false},
      {"the search fails",
       [](InMemoryKeychain& k) {
         k.erase_items_if(any);
         auto faults = k.faults();
         faults.search_status = keychain::status::not_available;
         k.set_faults(faults);
       },
       SecurityError::os_protection_unavailable(keychain::status::not_available), true},
      {"the keychain unreachable",
       [](InMemoryKeychain& k) {
         auto faults = k.faults();
         faults.copy_default_status = keychain::status::not_available;
         k.set_faults(faults);
       },
       SecurityError::os_protection_unavailable(keychain::status::not_available), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    testing::InMemoryProtection fresh = testing::make_in_memory_protection("/v");
    fresh.keychain->add_collection(kOther);
    auto made = fresh.provider->protect_key(test_key(), kContext);
    ASSERT_TRUE(made);
    c.arrange(*fresh.keychain);
    fresh.keychain->reset_calls();
    auto unwrapped = fresh.provider->unprotect_key(*made, kContext);
    ASSERT_FALSE(unwrapped);
    const SecurityError why =
        secure_storage::explain_unprotect_failure(*fresh.provider, *made, kContext, unwrapped.error());
    EXPECT_EQ(why, c.expected) << why.message();
    EXPECT_EQ(fresh.keychain->calls().search_all_keychains, c.searched ? 1u : 0u);
  }

  // Put back in the default keychain while the search ran: the failure stands as it was.
  const SecurityError why = secure_storage::explain_unprotect_failure(*p.provider, handle, kContext, not_found);
  EXPECT_EQ(why, not_found);
}

// What the user is told names the keyring that stands in the way: the default one locked, no
// default one at all, or only a locked keyring that is not the default holding the key. The page
// tells these apart by these texts; every one keeps the constant text in front.
TEST_F(KeyLocationTest, TheTextNamesTheKeyringThatStandsInTheWay) {
  struct Case {
    const char* where;
    std::function<void(InMemoryKeychain&)> arrange;
    const char* text;
  };
  const auto no_default = [](InMemoryKeychain& k) {
    auto faults = k.faults();
    faults.no_default_keychain = true;
    k.set_faults(faults);
  };
  const Case cases[] = {
      {"the default keychain locked", [](InMemoryKeychain& k) { k.set_locked(true); },
       "local operating-system protection is unavailable"},
      {"no default keychain", no_default, "local operating-system protection is unavailable: there is no default keyring"},
      {"the key only in another, locked keychain",
       [](InMemoryKeychain& k) {
         k.move_items_if(any, kOther);
         k.set_collection_locked(kOther, true);
       },
       "local operating-system protection is unavailable: the key is in a locked keyring other than the default one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    testing::InMemoryProtection fresh = testing::make_in_memory_protection("/v");
    fresh.keychain->add_collection(kOther);
    auto made = fresh.provider->protect_key(test_key(), kContext);
    ASSERT_TRUE(made);
    c.arrange(*fresh.keychain);
    auto unwrapped = fresh.provider->unprotect_key(*made, kContext);
    ASSERT_FALSE(unwrapped);
    const SecurityError why =
        secure_storage::explain_unprotect_failure(*fresh.provider, *made, kContext, unwrapped.error());
    EXPECT_TRUE(why.is(Kind::OsProtectionUnavailable)) << "every decision on the kind stays";
    EXPECT_EQ(why.message(), c.text);
  }

  // A new key cannot be stored without a default keychain either, and says so.
  testing::InMemoryProtection fresh = testing::make_in_memory_protection("/v");
  no_default(*fresh.keychain);
  auto added = fresh.provider->protect_key(test_key(), kContext);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().message(), "local operating-system protection is unavailable: there is no default keyring");
  EXPECT_EQ(fresh.keychain->item_count(), 0u);
}

}  // namespace
}  // namespace velmorant
