/*
 * Turns the text of an update manifest into a checked ReleaseManifest and picks the download for
 * this machine from it. read_manifest validates the whole document before returning anything,
 * using read_artifact for each platform entry, so select_artifact can search without checking
 * again. The result holds either platforms or top_level, not both.
 */
#include "update/manifest.hpp"

#include "common/json.hpp"

namespace velmorant::update {
namespace {

// name serves only for error messages. The values are dereferenced after finish() has reported no
// error, so that order must stay.
std::optional<ReleaseArtifact> read_artifact(const json::Value& value, const std::string& name,
                                             std::string& error) {
  json::ObjectReader reader(value, name, json::UnknownKeys::Skip, {"url", "signature"});
  auto url = reader.required_string("url");
  auto signature = reader.required_string("signature");
  if (auto err = reader.finish()) {
    error = *err;
    return std::nullopt;
  }
  return ReleaseArtifact{std::move(*url), std::move(*signature)};
}

}  // namespace

UpdateResult<ReleaseManifest> read_manifest(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return update_failure("update manifest is not JSON: " + parsed.error());
  const json::Value& doc = *parsed;
  if (!doc.is_object()) return update_failure("update manifest is not a JSON object");
  // A repeated member would leave open which of its values counts; platform names get the same
  // check below.
  if (json::has_duplicate_member(doc)) return update_failure("update manifest has a member twice");

  json::ObjectReader reader(doc, "update manifest", json::UnknownKeys::Skip,
                            {"version", "notes", "pub_date", "platforms", "url", "signature"});
  auto version = reader.required_string("version");
  auto notes = reader.optional_string("notes");
  auto pub_date = reader.optional_string("pub_date");
  const json::Value* platforms = reader.get("platforms");
  auto url = reader.optional_string("url");
  auto signature = reader.optional_string("signature");
  if (auto err = reader.finish()) return update_failure(*err);

  ReleaseManifest manifest;
  auto semver = parse_semver(*version);
  if (!semver) return update_failure("update manifest version is not a semantic version: " + *version);
  manifest.version = std::move(*version);
  manifest.semver = std::move(*semver);
  manifest.notes = std::move(notes);
  manifest.pub_date = std::move(pub_date);

  // A null platforms falls through to the top-level pair. An object, even an empty one, takes
  // precedence, and a top-level url and signature are then ignored.
  if (platforms != nullptr && !platforms->is_null()) {
    if (!platforms->is_object()) return update_failure("update manifest platforms is not an object");
    if (json::has_duplicate_member(*platforms)) {
      return update_failure("update manifest names a platform twice");
    }
    std::vector<std::pair<std::string, ReleaseArtifact>> entries;
    for (const auto& [name, entry] : platforms->items()) {
      std::string error;
      auto artifact = read_artifact(entry, "update manifest platform " + name, error);
      // One malformed entry refuses the whole manifest, even when it is for a platform this
      // machine does not use.
      if (!artifact) return update_failure(error);
      entries.emplace_back(name, std::move(*artifact));
    }
    manifest.platforms = std::move(entries);
  } else if (url && signature) {
    manifest.top_level = ReleaseArtifact{std::move(*url), std::move(*signature)};
  } else {
    return update_failure("update manifest has neither platforms nor a url and signature");
  }
  return manifest;
}

// The order of keys decides, not the order in the manifest: with keys {"a", "b"} and entries b, a
// the artifact of a is returned. When platforms exists but no key matches, there is no fallback to
// top_level.
std::optional<ReleaseArtifact> select_artifact(const ReleaseManifest& manifest,
                                               const std::vector<std::string>& keys) {
  if (!manifest.platforms) return manifest.top_level;
  for (const std::string& key : keys) {
    for (const auto& [name, artifact] : *manifest.platforms) {
      if (name == key) return artifact;
    }
  }
  return std::nullopt;
}

}  // namespace velmorant::update
