#pragma once
// The application updater: reads the manifest from the configured endpoints, offers a newer
// release for this platform, downloads it, verifies its minisign signature with the build's
// key, installs it and starts the program again. Every call blocks; run it off the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "update/https_client.hpp"
#include "update/install.hpp"
#include "update/minisign.hpp"
#include "update/package.hpp"
#include "update/platform.hpp"
#include "update/semver.hpp"
#include "update/update_error.hpp"

namespace velmorant::update {

// The build's updater settings.
struct UpdaterSettings {
  std::vector<std::string> endpoints;  // HTTPS URLs of the manifest
  std::string pubkey;                  // base64 of the minisign public-key file
};

// Installs a verified package where this process may not write, with administrator rights.
using PrivilegedInstall = std::function<UpdateResult<void>(ByteView package, const std::string& signature,
                                                           const std::string& version, const InstallLocation&)>;
// Ends this process and starts the installed program; returns only on failure.
using Restart = std::function<UpdateResult<void>(const InstallLocation&)>;

// Everything the updater needs besides its settings.
struct UpdaterEnvironment {
  UpdaterSettings settings;
  std::string current_version;  // the running program's version
  PlatformTarget platform = running_platform();
  InstallLocation location;     // recorded at start-up
  TrustAnchors trust;           // tests only: their own authority; empty means the system store
  HttpsLimits manifest_limits{};
  HttpsLimits package_limits{.max_body = std::size_t{512} << 20};
  PackageLimits unpack_limits{};
  PrivilegedInstall privileged_install;  // empty: installs needing rights fail
  Restart restart = exec_restart;
};

struct OfferedUpdate {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;  // base64 of the minisign signature file
};

// The environment of the running program: its settings and version, the install location
// recorded at start-up, pkexec for installs needing administrator rights, exec to restart.
UpdaterEnvironment program_environment(UpdaterSettings settings, std::string current_version,
                                       InstallLocation location);

// The user-agent text the updater sends.
std::string updater_user_agent(const UpdaterEnvironment& env);

// An endpoint with the placeholders "{{current_version}}", "{{target}}", "{{arch}}" and
// "{{bundle_type}}" (also percent-encoded) replaced by the running values.
std::string expand_endpoint(std::string_view endpoint, const UpdaterEnvironment& env);

class Updater {
 public:
  // Fails on unusable settings: no endpoint, an endpoint that is not HTTPS, a key that is not
  // a minisign Ed25519 public key, a running version that is not a semantic version.
  static UpdateResult<Updater> create(const UpdaterEnvironment& env);

  // The newer release offered for this platform, or none (a 204 answer, or a version that is
  // not newer). Endpoints are tried in order; one that fails or answers no readable manifest
  // passes to the next.
  UpdateResult<std::optional<OfferedUpdate>> check() const;

  // The package's bytes. A status outside 200-299 fails with
  // "Download request failed with status: <code> <reason>".
  UpdateResult<Bytes> download(const OfferedUpdate& update) const;

  UpdateResult<void> verify(const OfferedUpdate& update, ByteView package) const;

  // Fails when the program's install location is unknown, or is not a directory the installer
  // marked as the program's own (unmanaged_install_text).
  UpdateResult<void> check_install_location() const;

  // Swaps the verified package in (with administrator rights where needed).
  UpdateResult<void> install(const OfferedUpdate& update, ByteView package) const;

  // Success means the program is being started again (the default never returns then).
  UpdateResult<void> restart() const;

 private:
  Updater(UpdaterEnvironment env, MinisignPublicKey key, SemVer current)
      : env_(std::move(env)), key_(key), current_(std::move(current)) {}
  UpdaterEnvironment env_;
  MinisignPublicKey key_;
  SemVer current_;
};

}  // namespace velmorant::update
