// The update manifest comes from the network: hostile JSON is refused with the reader's
// ordinary failure, never by a crash.
#include <gtest/gtest.h>

#include "json/hostile_json.hpp"
#include "update/manifest.hpp"

namespace velmorant {
namespace {

TEST(UpdateManifestHostileJson, EveryHostileTextIsRefused) {
  for (const auto& hostile : testing::hostile_texts()) {
    const auto manifest = update::read_manifest(hostile.text);
    EXPECT_FALSE(manifest) << hostile.name;
  }
}

}  // namespace
}  // namespace velmorant
