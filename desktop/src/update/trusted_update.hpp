#pragma once
// The core of the two trusted-update commands, free of the window and of the security core.
// Both block on the network: the command layer runs them off the main thread and posts the
// answer back.
#include <atomic>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "update/updater.hpp"

namespace velmorant::update {

inline constexpr std::string_view already_installing_text = "An update is already being installed";
inline constexpr std::string_view no_newer_update_text = "No newer trusted update is available";

// An offered update as the page sees it.
struct TrustedUpdateInfo {
  std::string version;
  std::optional<std::string> notes;
};

// {"version":"1.0.74","notes":"..."} (notes null when the manifest has none).
std::string to_json(const TrustedUpdateInfo& info);
// The check command's answer: the object above, or null.
std::string to_json(const std::optional<TrustedUpdateInfo>& info);

// True while an installation runs; process-wide, false at start.
std::atomic<bool>& installing_flag();

// The offered newer release, or none. A failure is the updater's own message.
std::expected<std::optional<TrustedUpdateInfo>, std::string> check_trusted_update(const UpdaterEnvironment& env);

// Checks, downloads, verifies, installs and restarts. With the default restart (exec) it
// returns only on failure, with the failure text, and the flag is cleared again (unless it
// belonged to another installation already running). Success means the restart is under way;
// the flag then stays set.
std::expected<void, std::string> install_trusted_update(const UpdaterEnvironment& env,
                                                        std::atomic<bool>& installing = installing_flag());

}  // namespace velmorant::update
