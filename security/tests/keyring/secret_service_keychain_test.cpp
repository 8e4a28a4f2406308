#include "secure_storage/secret_service_keychain.hpp"

#include <map>
#include <string>
#include <vector>

#include "common/random.hpp"
#include "keyring/keyring_fixture.hpp"
#include "secure_storage/macos_keychain_provider.hpp"
#include "secure_storage/os_key_protection.hpp"

namespace velmorant {
namespace {

constexpr std::int32_t kLocked = -25308;
constexpr std::int32_t kNotFound = -25300;
constexpr const char* kBus = "org.freedesktop.secrets";

Bytes random_key() { return *os_random::bytes(32); }

// Direct access to the service, for what the tests check or arrange behind the layer.
class ServiceProbe {
 public:
  ServiceProbe() {
    GError* error = nullptr;
    service_ = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                        nullptr, &error);
    if (error) {
      ADD_FAILURE() << "cannot open the Secret Service: " << error->message;
      g_error_free(error);
    }
  }
  ~ServiceProbe() {
    if (service_) g_object_unref(service_);
  }
  ServiceProbe(const ServiceProbe&) = delete;
  ServiceProbe& operator=(const ServiceProbe&) = delete;

  GVariant* call(const std::string& path, const char* interface, const char* method,
                 GVariant* params, const char* reply_type) {
    GError* error = nullptr;
    GVariant* r = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(G_DBUS_PROXY(service_)), kBus, path.c_str(), interface, method,
        params, reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NONE, 15000,
        nullptr, &error);
    if (error) {
      ADD_FAILURE() << interface << "." << method << " on " << path << ": " << error->message;
      g_error_free(error);
    }
    return r;
  }

  std::string alias(const char* name) {
    GVariant* r = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                       g_variant_new("(s)", name), "(o)");
    if (!r) return {};
    const gchar* path = nullptr;
    g_variant_get(r, "(&o)", &path);
    std::string out(path);
    g_variant_unref(r);
    return out;
  }

  std::vector<std::string> search(const std::string& collection, const std::string& service,
                                  const std::string& account) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&b, "{ss}", "service", service.c_str());
    g_variant_builder_add(&b, "{ss}", "account", account.c_str());
    GVariant* r = call(collection, "org.freedesktop.Secret.Collection", "SearchItems",
                       g_variant_new("(a{ss})", &b), "(ao)");
    std::vector<std::string> out;
    if (!r) return out;
    GVariantIter* it = nullptr;
    g_variant_get(r, "(ao)", &it);
    const gchar* p = nullptr;
    while (g_variant_iter_next(it, "&o", &p)) out.emplace_back(p);
    g_variant_iter_free(it);
    g_variant_unref(r);
    return out;
  }

  GVariant* property(const std::string& path, const char* interface, const char* name) {
    GVariant* r = call(path, "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", interface, name), "(v)");
    if (!r) return nullptr;
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    g_variant_unref(r);
    return v;
  }

  std::map<std::string, std::string> attributes(const std::string& item) {
    std::map<std::string, std::string> out;
    GVariant* v = property(item, "org.freedesktop.Secret.Item", "Attributes");
    if (!v) return out;
    GVariantIter it;
    g_variant_iter_init(&it, v);
    const gchar* k = nullptr;
    const gchar* val = nullptr;
    while (g_variant_iter_next(&it, "{&s&s}", &k, &val)) out[k] = val;
    g_variant_unref(v);
    return out;
  }

  std::string label(const std::string& item) {
    GVariant* v = property(item, "org.freedesktop.Secret.Item", "Label");
    if (!v) return {};
    std::string out = g_variant_get_string(v, nullptr);
    g_variant_unref(v);
    return out;
  }

  bool locked(const std::string& collection) {
    GVariant* v = property(collection, "org.freedesktop.Secret.Collection", "Locked");
    if (!v) return true;
    const bool out = g_variant_get_boolean(v);
    g_variant_unref(v);
    return out;
  }

  // Locks a collection (the service never prompts to lock).
  void lock(const std::string& collection) {
    const gchar* paths[] = {collection.c_str()};
    GVariant* r = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                       g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)");
    if (r) g_variant_unref(r);
  }

  // Unlocks a collection with its password through gnome-keyring's own interface, which
  // shows no prompt.
  void unlock_with_password(const std::string& collection, const std::string& password) {
    SecretValue* value = secret_value_new(password.c_str(), static_cast<gssize>(password.size()),
                                          "text/plain");
    GVariant* secret = secret_service_encode_dbus_secret(service_, value);
    secret_value_unref(value);
    GVariant* r = call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                       "UnlockWithMasterPassword",
                       g_variant_new("(o@(oayays))", collection.c_str(), secret), nullptr);
    if (r) g_variant_unref(r);
  }

  // Adds an item with the given attributes to a collection that needs no unlocking.
  void add(const std::string& collection, const std::string& service, const std::string& account,
           const Bytes& data) {
    SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(data.data()),
                                          static_cast<gssize>(data.size()), "application/octet-stream");
    GVariant* secret = secret_service_encode_dbus_secret(service_, value);
    secret_value_unref(value);
    GVariantBuilder attrs;
    g_variant_builder_init(&attrs, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attrs, "{ss}", "service", service.c_str());
    g_variant_builder_add(&attrs, "{ss}", "account", account.c_str());
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Label", g_variant_new_string("probe"));
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                          g_variant_builder_end(&attrs));
    GVariant* r = call(collection, "org.freedesktop.Secret.Collection", "CreateItem",
                       g_variant_new("(a{sv}@(oayays)b)", &props, secret, FALSE), "(oo)");
    if (r) g_variant_unref(r);
  }

 private:
  SecretService* service_ = nullptr;
};

std::string keyring_password() {
  const char* v = std::getenv("VELMORANT_KEYRING_PASSWORD");
  return v ? v : "test";  // what the CI step unlocks the daemon with
}

TEST(SecretServiceKeychain, StoresAndFetchesAKey) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  auto provider = secure_storage::make_os_provider("/tmp/velmorant-vault.json");
  const Bytes key = random_key();
  auto handle = provider->protect_key(key, "wallet-0123");
  ASSERT_TRUE(handle.has_value()) << handle.error().message() << " status "
                                  << handle.error().os_status().value_or(0);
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
  const std::string account = *MacOsKeychainProvider::account(*handle, "contacts-ctx");
  const std::string service(MacOsKeychainProvider::kService);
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
  auto wrong = provider->unprotect_key(*handle, "context-b");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), SecurityError::os_protection_unavailable(kNotFound));
  auto right = provider->unprotect_key(*handle, "context-a");
  ASSERT_TRUE(right.has_value());
  EXPECT_TRUE(right->equals(key));
}

TEST(SecretServiceKeychain, ItemsOutsideTheDefaultCollectionAreNotSeen) {
  VELMORANT_REQUIRE_SECRET_SERVICE();
  ServiceProbe probe;
  const std::string session = probe.alias("session");
  if (session.empty() || session == "/") GTEST_SKIP() << "the service has no session collection";
  ASSERT_NE(session, probe.alias("default"));
  Bytes handle(38);
  std::string_view prefix = MacOsKeychainProvider::kHandlePrefix;
  std::copy(prefix.begin(), prefix.end(), handle.begin());
  ASSERT_TRUE(os_random::fill(std::span(handle).subspan(6)).has_value());
  const std::string account = *MacOsKeychainProvider::account(handle, "elsewhere");
  probe.add(session, std::string(MacOsKeychainProvider::kService), account, random_key());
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
  auto backend = keychain::make_secret_service_backend();
  MacOsKeychainProvider provider("/tmp/v.json", backend);
  const Bytes key = random_key();
  auto handle = provider.protect_key(key, "locked-ctx");
  ASSERT_TRUE(handle.has_value());
  const std::string service(MacOsKeychainProvider::kService);
  const std::string account = *MacOsKeychainProvider::account(*handle, "locked-ctx");

  probe.lock(collection);
  ASSERT_TRUE(probe.locked(collection));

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
    EXPECT_EQ(backend->get_status(found.keychain).state & keychain::state_unlocked, 0u);

    keychain::ItemQuery add_query;
    add_query.service = service;
    add_query.account = account + "-direct";
    add_query.use_keychain = found.keychain;
    add_query.value_data = Secret::copy_of(ByteView(key));
    EXPECT_EQ(backend->add_item(add_query), kLocked);

    keychain::ItemQuery read_query;
    read_query.service = service;
    read_query.account = account;
    read_query.match_search_list.push_back(found.keychain);
    read_query.return_data = true;
    read_query.match_limit = keychain::MatchLimit::one;
    const auto copied = backend->copy_matching(read_query);
    EXPECT_EQ(copied.status, kLocked);
    EXPECT_FALSE(copied.result.has_value());
  }
  EXPECT_TRUE(probe.locked(collection));
  // Deleting on the locked collection is refused the same way, and deletes nothing.
  auto forgotten = provider.forget_key(*handle, "locked-ctx");
  ASSERT_FALSE(forgotten.has_value());
  EXPECT_EQ(forgotten.error(), SecurityError::os_protection_unavailable(kLocked));

  probe.unlock_with_password(collection, keyring_password());
  ASSERT_FALSE(probe.locked(collection)) << "could not unlock the default collection again";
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
  probe.add(collection, service, account, random_key());
  ASSERT_EQ(probe.search(collection, service, account).size(), 2u);

  ASSERT_TRUE(provider->forget_key(*first, "forget-ctx").has_value());
  const auto left = probe.search(collection, service, account);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(probe.label(left[0]), "probe");
  auto kept = provider->unprotect_key(*second, "forget-ctx");
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->equals(key));

  // Deleting again, or under another context, finds nothing of ours: no failure, nothing gone.
  EXPECT_TRUE(provider->forget_key(*first, "forget-ctx").has_value());
  EXPECT_TRUE(provider->forget_key(*second, "another-ctx").has_value());
  EXPECT_EQ(probe.search(collection, service, account).size(), 1u);
  ASSERT_TRUE(provider->unprotect_key(*second, "forget-ctx").has_value());

  ASSERT_TRUE(provider->forget_key(*second, "forget-ctx").has_value());
  auto gone = provider->unprotect_key(*second, "forget-ctx");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), SecurityError::os_protection_unavailable(kNotFound));
}

}  // namespace
}  // namespace velmorant
