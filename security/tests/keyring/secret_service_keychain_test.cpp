/*
 * Runs the key provider against a live Secret Service and checks outcomes from two sides: what the
 * provider answers, and what ServiceProbe sees when it asks the service directly. Protecting a key
 * yields a handle; handle and context together give an account name, and service plus account is
 * what finds the item again. Several tests rebuild that account themselves to look up, plant or
 * count items behind the provider. The default collection is state the tests share: they add items
 * to it, and one locks it and has to unlock it before it ends.
 */
#include "secure_storage/secret_service_keychain.hpp"

#include <map>
#include <string>
#include <vector>

#include "common/random.hpp"
#include "keyring/keyring_fixture.hpp"
#include "keyring/service_probe.hpp"
#include "secure_storage/macos_keychain_provider.hpp"
#include "secure_storage/os_key_protection.hpp"

namespace velmorant {
namespace {

using keyring_test::keyring_password;
using keyring_test::ServiceProbe;

// The two statuses the tests expect inside os_protection_unavailable: one for a collection that is
// locked, one for a lookup that matches no item.
constexpr std::int32_t kLocked = -25308;
constexpr std::int32_t kNotFound = -25300;

// New random bytes on each call, so a key read back can equal the stored one only if that very
// item was found.
Bytes random_key() { return *os_random::bytes(32); }

TEST(SecretServiceKeychain, StoresAndFetchesAKey) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  auto provider = secure_storage::make_os_provider("/tmp/velmorant-vault.json");
  const Bytes key = random_key();
  auto handle = provider->protect_key(key, "wallet-0123");
  ASSERT_TRUE(handle.has_value()) << handle.error().message() << " status "
                                  << handle.error().os_status().value_or(0);
  // A 6-byte prefix and 32 more bytes, 6 + 32 = 38: the same layout that
  // ItemsOutsideTheDefaultCollectionAreNotSeen builds by hand.
  ASSERT_EQ(handle->size(), 38u);
  auto back = provider->unprotect_key(*handle, "wallet-0123");
  ASSERT_TRUE(back.has_value()) << back.error().os_status().value_or(0);
  EXPECT_TRUE(back->equals(key));
}

TEST(SecretServiceKeychain, ItemHasOnlyServiceAndAccountInTheDefaultCollection) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  ServiceProbe probe;
  auto provider = secure_storage::make_os_provider("/tmp/v.json");
  auto handle = provider->protect_key(random_key(), "contacts-ctx");
  ASSERT_TRUE(handle.has_value());
  // The account is not stored in the handle as such; it is computed from handle and context, so
  // the test can name the item without help from the provider instance.
  const std::string account = *MacOsKeychainProvider::account(*handle, "contacts-ctx");
  const std::string service(MacOsKeychainProvider::kService);
  // Searching only the collection behind the "default" alias proves where the item went as well as
  // that it exists.
  const auto items = probe.search(probe.alias("default"), service, account);
  ASSERT_EQ(items.size(), 1u);
  const auto attrs = probe.attributes(items[0]);
  EXPECT_EQ(attrs.at("service"), service);
  EXPECT_EQ(attrs.at("account"), account);
  // gnome-keyring records the item type as "xdg:schema" on its own; we send and match only
  // service and account.
  for (const auto& [name, value] : attrs)
    EXPECT_TRUE(name == "service" || name == "account" ||
                (name == "xdg:schema" && value == "org.freedesktop.Secret.Generic"))
        << "unexpected attribute " << name << "=" << value;
  EXPECT_EQ(probe.label(items[0]), keychain::kSecretServiceItemLabel);
}

// The handle does not depend on the key alone: protecting equal bytes under an equal context gives
// two different handles, and each opens its own item. Deleting one can therefore leave the other
// usable, which ForgetKeyDeletesOnlyOurNamedItem relies on.
TEST(SecretServiceKeychain, SameKeyTwiceMakesTwoItems) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  auto provider = secure_storage::make_os_provider("/tmp/v.json");
  const Bytes key = random_key();
  auto a = provider->protect_key(key, "same");
  auto b = provider->protect_key(key, "same");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const Bytes* h : {&*a, &*b}) {
    auto back = provider->unprotect_key(*h, "same");
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->equals(key));
  }
}

TEST(SecretServiceKeychain, WrongContextIsAMissingItem) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  auto provider = secure_storage::make_os_provider("/tmp/v.json");
  const Bytes key = random_key();
  auto handle = provider->protect_key(key, "context-a");
  ASSERT_TRUE(handle.has_value());
  // Another context leads to another account name, so the lookup misses. The error is the plain
  // "not found" one, with no separate answer for a wrong context.
  auto wrong = provider->unprotect_key(*handle, "context-b");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), SecurityError::os_protection_unavailable(kNotFound));
  // The item is still readable under its own context, so the failed lookup changed nothing.
  auto right = provider->unprotect_key(*handle, "context-a");
  ASSERT_TRUE(right.has_value());
  EXPECT_TRUE(right->equals(key));
}

TEST(SecretServiceKeychain, ItemsOutsideTheDefaultCollectionAreNotSeen) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  ServiceProbe probe;
  const std::string session = probe.alias("session");
  // ReadAlias answers "/" for an alias that points nowhere, and the probe gives an empty text when
  // the call fails; either way there is no second collection to test with.
  if (session.empty() || session == "/") GTEST_SKIP() << "the service has no session collection";
  // If both aliases named one collection, the planted item would lie where the provider looks and
  // the test would prove nothing.
  ASSERT_NE(session, probe.alias("default"));
  // Builds a well-formed handle that the provider never issued: the prefix at the front, then
  // random bytes from offset 6 to the end, 38 - 6 = 32 of them. A new one each run avoids meeting
  // an item left by an earlier run.
  Bytes handle(38);
  std::string_view prefix = MacOsKeychainProvider::kHandlePrefix;
  std::copy(prefix.begin(), prefix.end(), handle.begin());
  ASSERT_TRUE(os_random::fill(std::span(handle).subspan(6)).has_value());
  const std::string account = *MacOsKeychainProvider::account(handle, "elsewhere");
  probe.add(session, std::string(MacOsKeychainProvider::kService), account, random_key());
  // Confirms that the planted item exists under exactly this service and account; without this,
  // the "not found" below could just mean that planting it had failed.
  ASSERT_EQ(probe.search(session, std::string(MacOsKeychainProvider::kService), account).size(), 1u);

  auto provider = secure_storage::make_os_provider("/tmp/v.json");
  auto r = provider->unprotect_key(handle, "elsewhere");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), SecurityError::os_protection_unavailable(kNotFound));
}

TEST(SecretServiceKeychain, LockedCollectionIsRefusedWithoutPrompt) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  ServiceProbe probe;
  const std::string collection = probe.alias("default");
  ASSERT_FALSE(collection.empty());
  // The test keeps its own hold on the backend so that it can later call the same layer directly,
  // without the provider in between.
  auto backend = keychain::make_secret_service_backend();
  MacOsKeychainProvider provider("/tmp/v.json", backend);
  const Bytes key = random_key();
  // This item has to be stored before the lock: it is the one that the refused read and the
  // refused delete aim at, and the one read back at the end.
  auto handle = provider.protect_key(key, "locked-ctx");
  ASSERT_TRUE(handle.has_value());
  const std::string service(MacOsKeychainProvider::kService);
  const std::string account = *MacOsKeychainProvider::account(*handle, "locked-ctx");

  probe.lock(collection);
  ASSERT_TRUE(probe.locked(collection));

  // Both directions report the locked status. For the read this matters most: the item does exist,
  // so "not found" would wrongly tell a caller that the key is lost.
  auto add = provider.protect_key(random_key(), "locked-ctx");
  ASSERT_FALSE(add.has_value());
  EXPECT_EQ(add.error(), SecurityError::os_protection_unavailable(kLocked));
  auto read = provider.unprotect_key(*handle, "locked-ctx");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), SecurityError::os_protection_unavailable(kLocked));

  // Behind the provider's own state check: the layer's add and fetch on the locked
  // collection answer the same status, store nothing and leave the collection locked.
  {
    auto found = backend->copy_default();
    ASSERT_EQ(found.status, 0);
    ASSERT_TRUE(found.keychain);
    // Masks out the one bit under test; other state bits may be set without failing the check.
    EXPECT_EQ(backend->get_status(found.keychain).state & keychain::state_unlocked, 0u);

    keychain::ItemQuery add_query;
    add_query.service = service;
    // The suffix gives this attempt an account of its own, so the search after unlocking can tell
    // whether it left an item, apart from the one stored earlier.
    add_query.account = account + "-direct";
    add_query.use_keychain = found.keychain;
    add_query.value_data = Secret::copy_of(ByteView(key));
    EXPECT_EQ(backend->add_item(add_query), kLocked);

    keychain::ItemQuery read_query;
    read_query.service = service;
    read_query.account = account;
    // Restricts the search to the locked collection and names an item that is really in it, so the
    // status comes from the lock and not from a miss.
    read_query.match_search_list.push_back(found.keychain);
    read_query.return_data = true;
    read_query.match_limit = keychain::MatchLimit::one;
    const auto copied = backend->copy_matching(read_query);
    EXPECT_EQ(copied.status, kLocked);
    EXPECT_FALSE(copied.result.has_value());
  }
  // None of the refused calls may have unlocked the collection as a side effect.
  EXPECT_TRUE(probe.locked(collection));
  // Deleting on the locked collection is refused the same way, and deletes nothing.
  auto forgotten = provider.forget_key(*handle, "locked-ctx");
  ASSERT_FALSE(forgotten.has_value());
  EXPECT_EQ(forgotten.error(), SecurityError::os_protection_unavailable(kLocked));

  // The remaining checks need an open collection, and so do other tests that use the default one.
  probe.unlock_with_password(collection, keyring_password());
  ASSERT_FALSE(probe.locked(collection)) << "could not unlock the default collection again";
  // An empty result shows that the refused direct add stored nothing; the read after it shows that
  // the refused delete removed nothing.
  EXPECT_TRUE(probe.search(collection, service, account + "-direct").empty());
  auto again = provider.unprotect_key(*handle, "locked-ctx");
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->equals(key));
}

// Deleting a key: the item of that handle and context goes; another item of the same key, and
// an item with the same attributes that some other program made (another label), stay.
TEST(SecretServiceKeychain, ForgetKeyDeletesOnlyOurNamedItem) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  ServiceProbe probe;
  const std::string collection = probe.alias("default");
  ASSERT_FALSE(collection.empty());
  auto provider = secure_storage::make_os_provider("/tmp/v.json");
  const Bytes key = random_key();
  auto first = provider->protect_key(key, "forget-ctx");
  auto second = provider->protect_key(key, "forget-ctx");
  ASSERT_TRUE(first.has_value() && second.has_value());
  const std::string service(MacOsKeychainProvider::kService);
  const std::string account = *MacOsKeychainProvider::account(*first, "forget-ctx");
  // Plants a twin with the same service and account but the probe's label. Attributes alone now
  // match two items, so only the label can tell them apart.
  probe.add(collection, service, account, random_key());
  ASSERT_EQ(probe.search(collection, service, account).size(), 2u);

  ASSERT_TRUE(provider->forget_key(*first, "forget-ctx").has_value());
  const auto left = probe.search(collection, service, account);
  // One of the two matches is gone, and the label shows that the survivor is the planted twin, not
  // the provider's item.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(probe.label(left[0]), "probe");
  auto kept = provider->unprotect_key(*second, "forget-ctx");
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->equals(key));

  // Deleting again, or under another context, finds nothing of ours: no failure, nothing gone.
  EXPECT_TRUE(provider->forget_key(*first, "forget-ctx").has_value());
  // The second handle under another context computes an account that no item has, so its real item
  // must survive; the read two lines below checks that.
  EXPECT_TRUE(provider->forget_key(*second, "another-ctx").has_value());
  EXPECT_EQ(probe.search(collection, service, account).size(), 1u);
  ASSERT_TRUE(provider->unprotect_key(*second, "forget-ctx").has_value());

  // Deletes the second item under its right context, which also shows that the earlier harmless
  // calls did not stop a real deletion.
  ASSERT_TRUE(provider->forget_key(*second, "forget-ctx").has_value());
  auto gone = provider->unprotect_key(*second, "forget-ctx");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), SecurityError::os_protection_unavailable(kNotFound));
}

}  // namespace
}  // namespace velmorant
