/*
 * Takes a release from manifest to restarted program. create checks the settings once and keeps
 * the parsed key and version; the other methods are const and record no progress. The caller
 * therefore carries the OfferedUpdate from check through download, verify and install, in that
 * order, and calls restart last. Failures come back as UpdateError values with a message.
 */
#include "update/updater.hpp"

#include "update/http_status.hpp"
#include "update/manifest.hpp"
#include "update/privileged_install.hpp"
#include "update/semver.hpp"

namespace velmorant::update {
namespace {

bool is_https(std::string_view url) {
  return url.size() > 8 && url.substr(0, 8) == "https://";
}

}  // namespace

UpdaterEnvironment program_environment(UpdaterSettings settings, std::string current_version,
                                       InstallLocation location) {
  // Platform, limits and trust anchors keep the defaults of the struct.
  UpdaterEnvironment env;
  env.settings = std::move(settings);
  env.current_version = std::move(current_version);
  env.location = std::move(location);
  env.privileged_install = pkexec_install();
  env.restart = exec_restart;
  return env;
}

std::string expand_endpoint(std::string_view endpoint, const UpdaterEnvironment& env) {
  // The pointers refer into env, which outlives this call, so no value is copied.
  const std::pair<std::string_view, const std::string*> values[] = {
      {"current_version", &env.current_version},
      {"target", &env.platform.os},
      {"arch", &env.platform.arch},
      {"bundle_type", &env.platform.bundle_type},
  };
  std::vector<std::pair<std::string, const std::string*>> patterns;
  for (const auto& [name, value] : values) {
    const std::string n(name);
    patterns.emplace_back("{{" + n + "}}", value);
    patterns.emplace_back("%7B%7B" + n + "%7D%7D", value);
    patterns.emplace_back("%7b%7b" + n + "%7d%7d", value);
  }
  std::string out;
  std::size_t i = 0;
  // One pass from left to right: inserted values are not searched again, and text that matches no
  // pattern is copied character by character. With os "linux", "/{{target}}/x" becomes "/linux/x".
  while (i < endpoint.size()) {
    bool replaced = false;
    for (const auto& [pattern, value] : patterns) {
      if (endpoint.substr(i).starts_with(pattern)) {
        out += *value;
        i += pattern.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += endpoint[i++];
  }
  return out;
}

std::string updater_user_agent(const UpdaterEnvironment& env) {
  return "velmorant-updater/" + env.current_version + " (" + env.platform.os + "; " + env.platform.arch + ")";
}

UpdateResult<Updater> Updater::create(const UpdaterEnvironment& env) {
  if (env.settings.endpoints.empty()) return update_failure("no update endpoint is configured");
  // One bad endpoint fails the whole setup, even when others are usable. The test sees the text
  // before placeholders are expanded.
  for (const std::string& endpoint : env.settings.endpoints) {
    if (!is_https(endpoint)) return update_failure("update endpoint is not an https URL: " + endpoint);
  }
  if (env.settings.pubkey.empty()) return update_failure("no update public key is configured");
  auto key = parse_minisign_public_key_base64(env.settings.pubkey);
  if (!key) return std::unexpected(key.error());
  auto current = parse_semver(env.current_version);
  if (!current) return update_failure("the running version is not a semantic version: " + env.current_version);
  return Updater(env, *key, std::move(*current));
}

UpdateResult<std::optional<OfferedUpdate>> Updater::check() const {
  std::optional<ReleaseManifest> manifest;
  std::string last_failure = "no endpoint answered";
  for (const std::string& endpoint : env_.settings.endpoints) {
    auto response = https_get(HttpsRequest{expand_endpoint(endpoint, env_), "application/json", updater_user_agent(env_),
                                           env_.manifest_limits, env_.trust});
    if (!response) {
      last_failure = response.error().message;
      continue;
    }
    // 204 ends the search without asking later endpoints, and has to be tested before the 2xx
    // range, or its body would be read as a manifest.
    if (response->status == 204) return std::nullopt;
    if (response->status < 200 || response->status > 299) {
      last_failure = "update endpoint answered with status " + status_text(response->status);
      continue;
    }
    auto read = read_manifest(as_text(response->body));
    if (!read) {
      last_failure = read.error().message;
      continue;
    }
    // The first readable manifest decides, even if a later endpoint has a newer one.
    manifest = std::move(*read);
    break;
  }
  if (!manifest) return update_failure("no update manifest could be read: " + last_failure);

  // Equal and older versions both end here, so a downgrade is not offered. Running 1.0.0-rc.1 with
  // 1.0.0 in the manifest goes on. A missing artifact is thus an error just for a newer release.
  if (compare(manifest->semver, current_) != std::strong_ordering::greater) return std::nullopt;

  const std::vector<std::string> keys = platform_keys(env_.platform);
  auto artifact = select_artifact(*manifest, keys);
  if (!artifact) {
    return update_failure("the update manifest offers nothing for platform " + keys.back());
  }
  return OfferedUpdate{manifest->version, manifest->notes, manifest->pub_date, std::move(artifact->url),
                       std::move(artifact->signature)};
}

UpdateResult<Bytes> Updater::download(const OfferedUpdate& update) const {
  auto response = https_get(HttpsRequest{update.url, "application/octet-stream", updater_user_agent(env_),
                                         env_.package_limits, env_.trust});
  if (!response) return std::unexpected(response.error());
  if (response->status < 200 || response->status > 299) {
    return update_failure("Download request failed with status: " + status_text(response->status));
  }
  return std::move(response->body);
}

UpdateResult<void> Updater::verify(const OfferedUpdate& update, ByteView package) const {
  // The signature comes with the manifest but key_ from the settings, so a manifest cannot bring
  // its own key.
  auto signature = parse_minisign_signature_base64(update.signature);
  if (!signature) return std::unexpected(signature.error());
  return verify_minisign(key_, *signature, package, update.version);
}

UpdateResult<void> Updater::check_install_location() const {
  if (env_.location.install_dir.empty() || env_.location.executable.empty()) {
    return update_failure("the program's install location is unknown");
  }
  if (!is_managed_install_dir(env_.location.install_dir)) return update_failure(std::string(unmanaged_install_text));
  return {};
}

UpdateResult<void> Updater::install(const OfferedUpdate& update, ByteView package) const {
  // Without this test a caller that skipped check_install_location could install into an unmanaged
  // directory.
  if (auto managed = check_install_location(); !managed) return managed;
  if (!install_needs_administrator(env_.location)) {
    return install_package(package, env_.location, env_.unpack_limits);
  }
  // Calling an empty std::function would throw; this gives an error message instead.
  if (!env_.privileged_install) {
    return update_failure("installing into " + env_.location.install_dir.string() + " needs administrator rights");
  }
  // Unlike install_package, the privileged step also receives the signature and the version.
  return env_.privileged_install(package, update.signature, update.version, env_.location);
}

UpdateResult<void> Updater::restart() const {
  // The new package is already in place at this point, so a failure here does not undo the
  // installation.
  if (!env_.restart) return update_failure("the update was installed but no restart is available");
  return env_.restart(env_.location);
}

}  // namespace velmorant::update
