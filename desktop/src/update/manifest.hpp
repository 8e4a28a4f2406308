#pragma once
// The update manifest served by the update endpoint:
//   {"version": "1.0.74", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64>"}, ...}}
// or, without "platforms", "url" and "signature" at the top level.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "update/semver.hpp"
#include "update/update_error.hpp"

namespace velmorant::update {

struct ReleaseArtifact {
  std::string url;
  std::string signature;  // base64 of a minisign signature file
};

struct ReleaseManifest {
  std::string version;  // as written
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  // Present when the manifest has "platforms": its entries in document order.
  std::optional<std::vector<std::pair<std::string, ReleaseArtifact>>> platforms;
  // Used when "platforms" is absent.
  std::optional<ReleaseArtifact> top_level;
};

// Reads the manifest. Refuses: text that is not one JSON object, a member given twice, a
// missing or non-semantic "version", members of the wrong type, a "platforms" entry that is not
// {"url": text, "signature": text}, and a manifest with neither "platforms" nor both top-level
// "url" and "signature". Unknown members are skipped; a null optional member counts as absent.
UpdateResult<ReleaseManifest> read_manifest(std::string_view text);

// The artifact for the first of the keys that the manifest has (or the top-level one when it
// has no "platforms"), else nothing.
std::optional<ReleaseArtifact> select_artifact(const ReleaseManifest& manifest,
                                               const std::vector<std::string>& keys);

}  // namespace velmorant::update
