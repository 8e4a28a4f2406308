#pragma once
// Everything the program knows before it runs: identity, the one window, the page's content
// security policy, the updater's settings, the icon and the embedded front end. Built once,
// from constants and the build settings, on the context thread.
#include <string>
#include <vector>

#include "host/core/asset_table.hpp"
#include "host/core/csp.hpp"
#include "host/host.hpp"

namespace velmorant::desktop {

struct PackageInfo {
  std::string product_name = "Velmorant";
  std::string version = "1.0.73";
  std::string identifier = "systems.quorvast.velmorant";
  // The folder of the vault, the contact book and the page's storage under the user's data
  // directory: the identifier, or in the demo build "velmorant-demo", so demo wallets never
  // appear in a real installation.
  std::string data_folder = "systems.quorvast.velmorant";
  // The window's class (WM_CLASS), as the menu entry's StartupWMClass names it.
  std::string window_class = "Velmorant";
  std::string package_name = "Velmorant";
  std::string authors = "Quorvast Systems Ltd.";
  std::string description = "Velmorant native wallet security boundary";
  std::string build_package_name = "velmorant-desktop";
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // one HTTPS URL ending in "/updates/latest.json"
  std::string pubkey;                  // minisign public key file in base64 (152 characters), or empty
  std::string windows_install_mode = "basicUi";
};

struct AppContext {
  PackageInfo package;
  host::HostConfig host;
  UpdaterSettings updater;
  std::string dev_url;  // the front end's development server (development builds only)
  std::vector<std::string> bundle_icons{"icons/icon.icns"};
};

// Builds the context. Every input is a constant, so a failure means a broken build: it throws
// std::runtime_error naming the bad value.
AppContext build_context(const host::AssetTable& assets);

// The values of the build, checked. Exposed for tests.
host::CspSettings csp_settings();
// The policy settings of a build with the given API origin and development-service port. A
// build to install for users leaves the loopback development service out, unless its API
// origin is itself on loopback.
host::CspSettings csp_settings_for(std::string_view api_origin, unsigned dev_service_port, bool install_build);

// Checks the form of an update key: the base64 of a minisign public-key file, two lines each
// ending in a line feed: "untrusted comment: minisign public key <KEYID>" and the base64 of
// "Ed" + 8-byte key id + 32-byte Ed25519 key, the comment's id matching.
bool valid_update_pubkey(std::string_view text);

// A semantic version "MAJOR.MINOR.PATCH" with optional pre-release and build parts.
bool valid_semver(std::string_view text);

// 512 x 512 RGBA pixels of the default window icon.
host::IconPixels default_window_icon();

}  // namespace velmorant::desktop
