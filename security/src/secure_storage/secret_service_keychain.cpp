/*
 * Carries out keychain operations as blocking D-Bus calls to the Secret Service, using libsecret
 * to open the connection, set up the session and encode or decode secrets. copy_default comes
 * first: it yields the ServiceKeychain that get_status, add_item, copy_matching and delete_items
 * get back through a reference or a query, because a secret can be decoded only with the session
 * it was encoded for. search_all_keychains needs no such keychain and opens a short-lived
 * connection of its own. The backend object holds no state; connection, session and collection
 * path live in the ServiceKeychain.
 */
#include "secure_storage/secret_service_keychain.hpp"

// Must stand before the libsecret include: the D-Bus level functions used below, such as encoding
// and decoding a secret, are declared only with this opt-in.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <gio/gio.h>
#include <libsecret/secret.h>

#include <cstring>
#include <string>
#include <string_view>

namespace velmorant::keychain {

#if defined(VELMORANT_DEMO_BUILD) && VELMORANT_DEMO_BUILD
// delete_items compares an item's label with this text, so a build deletes only items that carry
// its own label. After a change of the text, items stored under the old one would be passed over.
// The extern declaration in the header is what gives this const external linkage.
const char* const kSecretServiceItemLabel = "Velmorant Demo protected key";
#else
const char* const kSecretServiceItemLabel = "Velmorant protected key";
#endif

namespace {

constexpr const char* kBusName = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";
constexpr const char* kCollectionInterface = "org.freedesktop.Secret.Collection";
constexpr const char* kItemInterface = "org.freedesktop.Secret.Item";
constexpr const char* kPromptInterface = "org.freedesktop.Secret.Prompt";
constexpr const char* kSessionInterface = "org.freedesktop.Secret.Session";
// The session algorithm name that means no encryption; copy_default refuses a session that reports
// it.
constexpr const char* kPlainAlgorithm = "plain";
// Milliseconds, so 15 s for each D-Bus call made directly here; the libsecret calls are not given
// this limit.
constexpr int kCallTimeoutMs = 15000;

// The deleters in this group need no null check, because unique_ptr does not call its deleter for
// a null pointer. They let every early return below release what GLib handed out.
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
struct GVariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// The null test comes first because building a string_view from a null pointer is undefined.
bool starts_with(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).starts_with(prefix);
}

// The keychain status for a failed D-Bus or libsecret call.
Status status_of(const GError* error) {
  // A call can fail without filling in an error, for example when it returns null for an unusable
  // argument.
  if (error == nullptr) return status::internal_component;
  if (error->domain == SECRET_ERROR) {
    if (error->code == SECRET_ERROR_IS_LOCKED) return status::interaction_not_allowed;
    if (error->code == SECRET_ERROR_NO_SUCH_OBJECT) return status::item_not_found;
    return status::internal_component;
  }
  // Has to precede the G_IO_ERROR test at the end: an error name that GLib has no code for arrives
  // in that domain, and a locked item would then be reported as not_available instead of
  // interaction_not_allowed.
  if (g_dbus_error_is_remote_error(error)) {
    char* raw = g_dbus_error_get_remote_error(error);
    const std::string name = raw ? raw : "";
    // The name is returned as a new string, so it is copied into a std::string and freed before
    // the comparisons can return.
    g_free(raw);
    if (name == "org.freedesktop.Secret.Error.IsLocked") return status::interaction_not_allowed;
    if (name == "org.freedesktop.Secret.Error.NoSuchObject") return status::item_not_found;
    // Prefixes are compared, so the last one covers the whole Spawn family, such as
    // org.freedesktop.DBus.Error.Spawn.ServiceNotFound.
    if (starts_with(name.c_str(), "org.freedesktop.DBus.Error.ServiceUnknown") ||
        starts_with(name.c_str(), "org.freedesktop.DBus.Error.NameHasNoOwner") ||
        starts_with(name.c_str(), "org.freedesktop.DBus.Error.NoServer") ||
        starts_with(name.c_str(), "org.freedesktop.DBus.Error.NoReply") ||
        starts_with(name.c_str(), "org.freedesktop.DBus.Error.Timeout") ||
        starts_with(name.c_str(), "org.freedesktop.DBus.Error.Disconnected") ||
        starts_with(name.c_str(), "org.freedesktop.DBus.Error.Spawn"))
      return status::not_available;
    return status::internal_component;
  }
  // Errors raised on this side of the bus carry no remote name and are told apart by their code.
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
      case G_DBUS_ERROR_SPAWN_FILE_INVALID:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        return status::not_available;
      default:
        return status::internal_component;
    }
  }
  // Covers a broken connection and also a call that ran past kCallTimeoutMs, which GDBus reports
  // in this domain.
  if (error->domain == G_IO_ERROR) return status::not_available;
  return status::internal_component;
}

// One open connection to the Secret Service with its own encrypted session, and the path of
// the default collection. Closes the session when released.
class ServiceKeychain final : public Keychain {
 public:
  // Takes over the reference to the service.
  explicit ServiceKeychain(SecretService* service) : service_(service) {}
  // The session is closed before the service is released, since the connection, the bus name and
  // the session path are all borrowed from service_. A failed Close is ignored. Without a session,
  // as in search_all_keychains, the path is null and only the reference is dropped.
  ~ServiceKeychain() override {
    if (const char* session = secret_service_get_session_dbus_path(service_)) {
      GVariant* r = g_dbus_connection_call_sync(connection(), bus_name(), session, kSessionInterface,
                                                "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                kCallTimeoutMs, nullptr, nullptr);
      if (r) g_variant_unref(r);
    }
    g_object_unref(service_);
  }
  // A copy would close the same session and drop the same reference a second time.
  ServiceKeychain(const ServiceKeychain&) = delete;
  ServiceKeychain& operator=(const ServiceKeychain&) = delete;

  SecretService* service() const { return service_; }
  const std::string& collection_path() const { return collection_path_; }
  void set_collection_path(std::string path) { collection_path_ = std::move(path); }
  GDBusConnection* connection() const { return g_dbus_proxy_get_connection(G_DBUS_PROXY(service_)); }
  // Calls go to the name the proxy was made for, with the well-known name as fallback. The pointer
  // belongs to the proxy, so it must not be freed.
  const char* bus_name() const {
    const char* name = g_dbus_proxy_get_name(G_DBUS_PROXY(service_));
    return name ? name : kBusName;
  }
  const char* session_path() const { return secret_service_get_session_dbus_path(service_); }

  // A method call on one of the service's objects; the reply or the failure status.
  Status call(const std::string& path, const char* interface, const char* method,
              GVariant* parameters, const GVariantType* reply_type, VariantPtr& reply) const {
    // A floating `parameters` value is consumed by the call, so callers pass g_variant_new results
    // without releasing them. A reply that does not match `reply_type` comes back as an error,
    // which is why callers can unpack with a fixed format; a null type accepts any reply. `reply`
    // is set on success only. The flag keeps the call from starting a service that has gone away,
    // whose session would be gone with it.
    GError* raw = nullptr;
    GVariant* r = g_dbus_connection_call_sync(connection(), bus_name(), path.c_str(), interface,
                                              method, parameters, reply_type,
                                              G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
                                              nullptr, &raw);
    ErrorPtr error(raw);
    if (!r) return status_of(error.get());
    reply.reset(r);
    return status::success;
  }

 private:
  SecretService* service_;
  // Empty until set_collection_path is called; adding, fetching and deleting refuse a keychain
  // whose path is still empty.
  std::string collection_path_;
};

// Gives null both for an empty reference and for a keychain of another backend, so one test in the
// caller covers both.
const ServiceKeychain* as_service_keychain(const KeychainRef& ref) {
  return dynamic_cast<const ServiceKeychain*>(ref.get());
}

// Returns a floating value, which the g_variant_new or builder call it is passed to takes over.
// Adding, fetching, deleting and searching all build their attributes here; if they differed,
// stored items would not be found again.
GVariant* attributes_variant(const ItemQuery& q) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
  g_variant_builder_add(&b, "{ss}", "service", q.service.c_str());
  g_variant_builder_add(&b, "{ss}", "account", q.account.c_str());
  return g_variant_builder_end(&b);
}

// GVariant strings must be valid UTF-8. With an explicit length a zero byte also fails the test,
// so the c_str() calls in attributes_variant cannot cut a name short: "ab", a zero byte and "cd"
// is refused instead of being stored as "ab". An empty string passes.
bool valid_utf8(const std::string& s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

class SecretServiceBackend final : public Backend {
 public:
  CopyDefaultResult copy_default() override {
    GError* raw = nullptr;
    // A service object of our own (not the process-wide shared one) with a new session.
    SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                      SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    ErrorPtr error(raw);
    if (!service) return {status_of(error.get()), nullptr};
    // From here the keychain owns the service, so each return below that drops it also closes the
    // session.
    auto keychain = std::make_shared<ServiceKeychain>(service);
    const char* algorithms = secret_service_get_session_algorithms(service);
    // Secrets would cross the bus in clear.
    if (algorithms == nullptr || std::strcmp(algorithms, kPlainAlgorithm) == 0 ||
        keychain->session_path() == nullptr)
      return {status::not_available, nullptr};

    // `raw` is still null here because the open succeeded; GLib requires that of an error pointer
    // passed in.
    gchar* path = secret_service_read_alias_dbus_path_sync(service, "default", nullptr, &raw);
    error.reset(raw);
    // A null path alone does not mean failure, as a missing alias gives null too; only the error
    // tells the two apart.
    if (error) {
      g_free(path);
      return {status_of(error.get()), nullptr};
    }
    if (path == nullptr || std::strcmp(path, "/") == 0) {
      g_free(path);
      // Success with a null keychain means there is no default collection, so callers must test
      // the reference as well as the status.
      return {status::success, nullptr};
    }
    keychain->set_collection_path(path);
    g_free(path);
    return {status::success, std::move(keychain)};
  }

  GetStatusResult get_status(const KeychainRef& ref) override {
    const ServiceKeychain* kc = as_service_keychain(ref);
    if (!kc) return {status::bad_parameter, 0};
    VariantPtr reply;
    // Reads the collection's Locked property, which neither unlocks nor prompts. A locked
    // collection is a successful answer with state 0, not an error.
    const Status s = kc->call(kc->collection_path(), "org.freedesktop.DBus.Properties", "Get",
                              g_variant_new("(ss)", kCollectionInterface, "Locked"),
                              G_VARIANT_TYPE("(v)"), reply);
    if (s != status::success) return {s, 0};
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    VariantPtr value(boxed);
    // The reply type only promises some variant; what is inside must be checked before it is read
    // as a boolean.
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN))
      return {status::internal_component, 0};
    const bool locked = g_variant_get_boolean(value.get());
    return {status::success, locked ? 0u : state_unlocked};
  }

  Status add_item(const ItemQuery& q) override {
    // The target is named by use_keychain here, whereas fetching and deleting name it by a search
    // list of exactly one keychain. Queries that mix the two forms are refused.
    if (q.item_class != ItemClass::generic_password || q.authentication_ui != AuthenticationUi::fail ||
        !q.match_search_list.empty() || !q.value_data || !valid_utf8(q.service) || !valid_utf8(q.account))
      return status::bad_parameter;
    const ServiceKeychain* kc = as_service_keychain(q.use_keychain);
    if (!kc || kc->collection_path().empty()) return status::bad_parameter;

    const Secret& data = *q.value_data;
    // The length is passed explicitly, so a key containing zero bytes is stored whole.
    ValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(data.data()),
                                    static_cast<gssize>(data.size()), "application/octet-stream"));
    // Encrypts the value for this keychain's session, so it must be sent over the same connection.
    GVariant* encoded = secret_service_encode_dbus_secret(kc->service(), value.get());
    if (!encoded) return status::internal_component;
    // Sinking the floating value gives the pointer a full reference of its own; the tuple built
    // below takes another.
    VariantPtr secret(g_variant_ref_sink(encoded));

    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Label",
                          g_variant_new_string(kSecretServiceItemLabel));
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                          attributes_variant(q));
    VariantPtr reply;
    // replace = false: an item with the same attributes is never overwritten.
    const Status s = kc->call(kc->collection_path(), kCollectionInterface, "CreateItem",
                              g_variant_new("(a{sv}@(oayays)b)", &props, secret.get(), FALSE),
                              G_VARIANT_TYPE("(oo)"), reply);
    if (s != status::success) return s;
    const gchar* item = nullptr;
    const gchar* prompt = nullptr;
    // The & in the format borrows the strings from `reply`; both pointers are valid only while it
    // lives, which is why the Dismiss call writes to a separate variable.
    g_variant_get(reply.get(), "(&o&o)", &item, &prompt);
    // The path "/" stands for "no object" in this protocol: here no prompt is needed, and below no
    // item was made.
    if (prompt != nullptr && std::strcmp(prompt, "/") != 0) {
      // The service wants the user (a locked collection): never shown, dismissed at once.
      VariantPtr ignored;
      kc->call(prompt, kPromptInterface, "Dismiss", nullptr, nullptr, ignored);
      return status::interaction_not_allowed;
    }
    if (item == nullptr || std::strcmp(item, "/") == 0) return status::internal_component;
    return status::success;
  }

  CopyMatchingResult copy_matching(const ItemQuery& q) override {
    if (q.item_class != ItemClass::generic_password || q.authentication_ui != AuthenticationUi::fail ||
        q.use_keychain || q.value_data || q.match_search_list.size() != 1 || !valid_utf8(q.service) ||
        !valid_utf8(q.account))
      return {status::bad_parameter, std::nullopt};
    const ServiceKeychain* kc = as_service_keychain(q.match_search_list[0]);
    if (!kc || kc->collection_path().empty()) return {status::bad_parameter, std::nullopt};

    VariantPtr found;
    // The collection's search returns one list without separating locked items. A locked match is
    // therefore found here and fails only at GetSecret, with interaction_not_allowed.
    Status s = kc->call(kc->collection_path(), kCollectionInterface, "SearchItems",
                        g_variant_new("(@a{ss})", attributes_variant(q)), G_VARIANT_TYPE("(ao)"),
                        found);
    if (s != status::success) return {s, std::nullopt};
    GVariant* paths_raw = g_variant_get_child_value(found.get(), 0);
    VariantPtr paths(paths_raw);
    if (g_variant_n_children(paths.get()) == 0) return {status::item_not_found, std::nullopt};
    // A query that asks for no data is an existence test and ends before any secret is requested.
    if (!q.return_data) return {status::success, std::nullopt};

    const gchar* item_path = nullptr;
    // Only the first match is read, even if several items carry the same attributes.
    g_variant_get_child(paths.get(), 0, "&o", &item_path);
    const std::string item(item_path);

    VariantPtr reply;
    // The service encrypts the secret for the session named here, so it has to be the one whose
    // service object decodes it below.
    s = kc->call(item, kItemInterface, "GetSecret", g_variant_new("(o)", kc->session_path()),
                 G_VARIANT_TYPE("((oayays))"), reply);
    if (s != status::success) return {s, std::nullopt};
    VariantPtr encoded(g_variant_get_child_value(reply.get(), 0));
    ValuePtr value(secret_service_decode_dbus_secret(kc->service(), encoded.get()));
    if (!value) return {status::internal_component, std::nullopt};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // A null pointer is accepted for length zero, which gives an empty secret.
    if (bytes == nullptr && length != 0) return {status::internal_component, std::nullopt};
    return {status::success,
            FoundObject{true, Secret::copy_of(std::span(reinterpret_cast<const std::uint8_t*>(bytes), length))}};
  }

  Status delete_items(const ItemQuery& q) override {
    if (q.item_class != ItemClass::generic_password || q.authentication_ui != AuthenticationUi::fail ||
        q.use_keychain || q.value_data || q.return_data || q.match_search_list.size() != 1 ||
        !valid_utf8(q.service) || !valid_utf8(q.account))
      return status::bad_parameter;
    const ServiceKeychain* kc = as_service_keychain(q.match_search_list[0]);
    if (!kc || kc->collection_path().empty()) return status::bad_parameter;

    VariantPtr found;
    Status s = kc->call(kc->collection_path(), kCollectionInterface, "SearchItems",
                        g_variant_new("(@a{ss})", attributes_variant(q)), G_VARIANT_TYPE("(ao)"),
                        found);
    if (s != status::success) return s;
    VariantPtr paths(g_variant_get_child_value(found.get(), 0));
    std::size_t deleted = 0;
    // Every match is visited, not just the first. An error or a prompt ends the loop, and items
    // deleted in earlier rounds stay deleted.
    for (gsize i = 0; i < g_variant_n_children(paths.get()); ++i) {
      const gchar* item_path = nullptr;
      g_variant_get_child(paths.get(), i, "&o", &item_path);
      const std::string item(item_path);
      // Only an item this layer made (our label) is deleted; anything else is left alone.
      VariantPtr label_reply;
      s = kc->call(item, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kItemInterface, "Label"),
                   G_VARIANT_TYPE("(v)"), label_reply);
      if (s != status::success) return s;
      GVariant* boxed = nullptr;
      g_variant_get(label_reply.get(), "(v)", &boxed);
      VariantPtr label(boxed);
      // The type is tested before the comparison because g_variant_get_string needs a string
      // value.
      if (!label || !g_variant_is_of_type(label.get(), G_VARIANT_TYPE_STRING) ||
          std::strcmp(g_variant_get_string(label.get(), nullptr), kSecretServiceItemLabel) != 0)
        continue;
      VariantPtr reply;
      s = kc->call(item, kItemInterface, "Delete", nullptr, G_VARIANT_TYPE("(o)"), reply);
      if (s != status::success) return s;
      const gchar* prompt = nullptr;
      g_variant_get(reply.get(), "(&o)", &prompt);
      // A successful Delete call may only have asked for a prompt, so the item is counted after
      // this test.
      if (prompt != nullptr && std::strcmp(prompt, "/") != 0) {
        // The service wants the user: never shown, dismissed at once, nothing deleted.
        VariantPtr ignored;
        kc->call(prompt, kPromptInterface, "Dismiss", nullptr, nullptr, ignored);
        return status::interaction_not_allowed;
      }
      ++deleted;
    }
    // Items with another label do not count: three matches of which two carry our label give
    // success, while a single foreign match gives item_not_found.
    return deleted == 0 ? status::item_not_found : status::success;
  }

  AllKeychainsResult search_all_keychains(const ItemQuery& q) override {
    if (q.item_class != ItemClass::generic_password || q.authentication_ui != AuthenticationUi::fail ||
        q.use_keychain || q.value_data || q.return_data || !q.match_search_list.empty() ||
        !valid_utf8(q.service) || !valid_utf8(q.account))
      return {status::bad_parameter};
    GError* raw = nullptr;
    // Only item paths cross the bus here, no secret: no transport session is opened.
    SecretService* service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &raw);
    ErrorPtr error(raw);
    if (!service) return {status_of(error.get())};
    // Used only for call() and for releasing the service at the end; its collection path stays
    // empty.
    const ServiceKeychain kc(service);

    VariantPtr alias;
    Status s = kc.call(kServicePath, kServiceInterface, "ReadAlias", g_variant_new("(s)", "default"),
                       G_VARIANT_TYPE("(o)"), alias);
    if (s != status::success) return {s};
    const gchar* default_path = nullptr;
    g_variant_get(alias.get(), "(&o)", &default_path);
    // An item's path lies below its collection's path. With no default collection ("/"), every
    // item is in another one.
    const std::string default_prefix =
        default_path == nullptr || std::strcmp(default_path, "/") == 0 ? std::string() : std::string(default_path) + "/";

    // The service's own search covers every collection and answers unlocked and locked items
    // apart, without unlocking anything.
    VariantPtr found;
    s = kc.call(kServicePath, kServiceInterface, "SearchItems", g_variant_new("(@a{ss})", attributes_variant(q)),
                G_VARIANT_TYPE("(aoao)"), found);
    if (s != status::success) return {s};
    AllKeychainsResult out;
    for (const bool locked : {false, true}) {
      // Child 0 of the answer lists the unlocked items, child 1 the locked ones.
      VariantPtr paths(g_variant_get_child_value(found.get(), locked ? 1 : 0));
      for (gsize i = 0; i < g_variant_n_children(paths.get()); ++i) {
        const gchar* item_path = nullptr;
        g_variant_get_child(paths.get(), i, "&o", &item_path);
        // The emptiness test is needed because every path starts with an empty prefix, which would
        // count all items as in the default collection. An item in the default collection counts
        // there whether locked or not.
        if (!default_prefix.empty() && starts_with(item_path, default_prefix))
          ++out.in_default;
        else if (locked)
          ++out.in_other_locked;
        else
          ++out.in_other_unlocked;
      }
    }
    return out;
  }
};

}  // namespace

// Opens no connection yet; that happens in copy_default or search_all_keychains.
std::shared_ptr<Backend> make_secret_service_backend() { return std::make_shared<SecretServiceBackend>(); }

}  // namespace velmorant::keychain
