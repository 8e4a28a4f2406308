/*
 * Sends synchronous D-Bus calls to the secrets service over the connection of a libsecret proxy
 * and turns the replies into plain C++ values. Requests after the constructor go through call(),
 * which records a test failure and returns null on error; the wrappers then return an empty text
 * or container, or the value that reads as "not done". Property reads take one more step through
 * property(), which unwraps the variant. Methods that send a secret first encode it with the
 * session opened in the constructor. Replies are owned by whoever receives them and are released
 * after their contents are copied.
 */
#pragma once
// Direct access to a real Secret Service (gnome-keyring) for the keyring tests: what they check
// or arrange behind the keychain layer, such as a second keyring, the default alias, locking.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"

namespace velmorant::keyring_test {

// The destination of each D-Bus call made below; the object paths are passed separately.
inline constexpr const char* kBus = "org.freedesktop.secrets";

// The password the keyring step unlocks the daemon's login keyring with.
inline std::string keyring_password() {
  // Only an unset variable falls back to "test"; one that is set but empty gives an empty
  // password.
  const char* v = std::getenv("VELMORANT_KEYRING_PASSWORD");
  return v ? v : "test";
}

// Direct access to the service, for what the tests check or arrange behind the layer.
class ServiceProbe {
 public:
  ServiceProbe() {
    GError* error = nullptr;
    // The session is requested here because secret_service_encode_dbus_secret needs one already
    // established when a method later encodes a password or key.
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
  // The probe owns one reference to the service; a copy would release that same reference a second
  // time.
  ServiceProbe(const ServiceProbe&) = delete;
  ServiceProbe& operator=(const ServiceProbe&) = delete;

  // Returns a reply that the caller must unref, or null after recording the failure, so wrappers
  // test for null without reporting again. Freshly built params are floating and the call takes
  // them over, so callers do not release them. A null reply_type accepts a reply of any shape. The
  // wait ends after 15000 ms, so a stuck service fails the test instead of hanging it.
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

  // The path comes back as the service gives it, so an alias that points nowhere is "/", not an
  // empty text. Empty means that the call failed; callers that care test for both.
  std::string alias(const char* name) {
    GVariant* r = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                       g_variant_new("(s)", name), "(o)");
    if (!r) return {};
    const gchar* path = nullptr;
    // With "&" the pointer borrows from the reply, so the text is copied into a string before the
    // reply is released.
    g_variant_get(r, "(&o)", &path);
    std::string out(path);
    g_variant_unref(r);
    return out;
  }

  // Looks in one collection only and matches on service and account; an item may carry further
  // attributes and still match. An empty result also follows a failed call, but then the test has
  // already been marked as failed.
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
    // Unpacking an array this way allocates an iterator, which has to be freed apart from the
    // reply.
    g_variant_get(r, "(ao)", &it);
    const gchar* p = nullptr;
    while (g_variant_iter_next(it, "&o", &p)) out.emplace_back(p);
    g_variant_iter_free(it);
    g_variant_unref(r);
    return out;
  }

  // Properties.Get wraps its answer in a variant; this returns the inner value, which the caller
  // must unref, or null on failure.
  GVariant* property(const std::string& path, const char* interface, const char* name) {
    GVariant* r = call(path, "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", interface, name), "(v)");
    if (!r) return nullptr;
    GVariant* v = nullptr;
    // Takes a reference of its own to the inner value, so releasing the outer reply on the next
    // line leaves it valid.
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
    // Both pointers borrow from the variant, and assigning them into the map copies the text, so
    // the map outlives the release below.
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
    // A failed read counts as locked, so a check that the collection is open again cannot pass on
    // a missing answer.
    if (!v) return true;
    const bool out = g_variant_get_boolean(v);
    g_variant_unref(v);
    return out;
  }

  // Locks a collection (the service never prompts to lock).
  void lock(const std::string& collection) {
    const gchar* paths[] = {collection.c_str()};
    // The reply lists what was locked and a prompt path, and neither is looked at; a test that
    // depends on the lock confirms it with locked().
    GVariant* r = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                       g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)");
    if (r) g_variant_unref(r);
  }

  // Unlocks a collection with its password through gnome-keyring's own interface, which
  // shows no prompt.
  void unlock_with_password(const std::string& collection, const std::string& password) {
    // The secret value copies the password, and once it is encoded for the session the value
    // itself is no longer needed, hence the early unref.
    SecretValue* value = secret_value_new(password.c_str(), static_cast<gssize>(password.size()),
                                          "text/plain");
    GVariant* secret = secret_service_encode_dbus_secret(service_, value);
    secret_value_unref(value);
    // The "@" in the parameter format inserts the already encoded secret as it is, where a plain
    // format would expect its four parts one by one.
    GVariant* r = call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                       "UnlockWithMasterPassword",
                       g_variant_new("(o@(oayays))", collection.c_str(), secret), nullptr);
    if (r) g_variant_unref(r);
  }

  // Adds an item with the given attributes to a collection that needs no unlocking.
  void add(const std::string& collection, const std::string& service, const std::string& account,
           const Bytes& data) {
    // The length is passed explicitly because key bytes may include zeros, which would otherwise
    // end the data early.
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
    // The fixed label marks the item as the probe's own, which lets a test tell it from a provider
    // item with equal attributes.
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Label", g_variant_new_string("probe"));
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                          g_variant_builder_end(&attrs));
    // The FALSE is the replace flag: an item with the same attributes is kept and a second one is
    // made beside it. With TRUE the planted twin would overwrite the item under test.
    GVariant* r = call(collection, "org.freedesktop.Secret.Collection", "CreateItem",
                       g_variant_new("(a{sv}@(oayays)b)", &props, secret, FALSE), "(oo)");
    if (r) g_variant_unref(r);
  }

  // Makes a new keyring (collection) with its own password through gnome-keyring's own
  // interface, which shows no prompt; its path, or an empty text.
  std::string create_collection(const std::string& label, const std::string& password) {
    SecretValue* value = secret_value_new(password.c_str(), static_cast<gssize>(password.size()), "text/plain");
    GVariant* secret = secret_service_encode_dbus_secret(service_, value);
    secret_value_unref(value);
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Collection.Label", g_variant_new_string(label.c_str()));
    // The new collection is only created here; no alias points at it until set_alias() is called
    // with the returned path.
    GVariant* r = call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                       "CreateWithMasterPassword", g_variant_new("(a{sv}@(oayays))", &props, secret), "(o)");
    if (!r) return {};
    const gchar* path = nullptr;
    g_variant_get(r, "(&o)", &path);
    std::string out(path);
    g_variant_unref(r);
    return out;
  }

  // Points an alias ("default") at a collection, as a user does who makes it the default.
  void set_alias(const char* name, const std::string& collection) {
    GVariant* r = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SetAlias",
                       g_variant_new("(so)", name, collection.c_str()), "()");
    if (r) g_variant_unref(r);
  }

  // Deletes a collection and its items; false when the service wants a prompt (dismissed).
  bool delete_collection(const std::string& collection) {
    // The service answers with a prompt path, where "/" means that the deletion is already done.
    // Any other path means that it waits for the user, so the prompt is dismissed and the result
    // is false.
    GVariant* r = call(collection, "org.freedesktop.Secret.Collection", "Delete", nullptr, "(o)");
    if (!r) return false;
    const gchar* prompt = nullptr;
    g_variant_get(r, "(&o)", &prompt);
    const bool done = prompt == nullptr || std::string_view(prompt) == "/";
    if (!done) {
      // The prompt path still borrows from the first reply, which is why that reply is released
      // only after this call.
      GVariant* d = call(prompt, "org.freedesktop.Secret.Prompt", "Dismiss", nullptr, nullptr);
      if (d) g_variant_unref(d);
    }
    g_variant_unref(r);
    return done;
  }

 private:
  SecretService* service_ = nullptr;
};

}  // namespace velmorant::keyring_test
