#pragma once
// Shared set-up of the tests against a real Secret Service: finds the session bus and the
// service, and skips (or, when VELMORANT_REQUIRE_KEYRING=1, fails) when they are missing.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velmorant::keyring_test {

inline bool keyring_required() {
  const char* v = std::getenv("VELMORANT_REQUIRE_KEYRING");
  return v != nullptr && std::string(v) == "1";
}

// Why no Secret Service can be used here, or an empty text when one can.
inline std::string why_unreachable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS unset)";
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string why = std::string("D-Bus session bus unreachable: ") + (error ? error->message : "?");
    if (error) g_error_free(error);
    return why;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      5000, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    std::string why = std::string("D-Bus query failed: ") + (error ? error->message : "?");
    if (error) g_error_free(error);
    return why;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  if (!owned) return "no Secret Service (org.freedesktop.secrets) on the session bus";
  return {};
}

// Skips the test when no Secret Service is reachable, unless the run requires one.
#define VELMORANT_REQUIRE_SECRET_SERVICE()                                                  \
  do {                                                                                      \
    const std::string why_ = ::velmorant::keyring_test::why_unreachable();                  \
    if (!why_.empty()) {                                                                    \
      if (::velmorant::keyring_test::keyring_required())                                    \
        FAIL() << "VELMORANT_REQUIRE_KEYRING=1 but " << why_;                               \
      GTEST_SKIP() << "keyring integration test skipped: " << why_;                         \
    }                                                                                       \
  } while (0)

}  // namespace velmorant::keyring_test
