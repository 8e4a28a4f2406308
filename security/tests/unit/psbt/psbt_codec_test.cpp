#include <gtest/gtest.h>

#include "bitcoin/psbt.hpp"
#include "common/codec.hpp"
#include "unit/psbt/psbt_vectors.hpp"

namespace velmorant::bitcoin {
namespace {

TEST(PsbtCodec, PublishedValidVersion0PsbtsParseAndWriteBackByteForByte) {
  for (const auto& c : test_vectors::kValidPsbts) {
    SCOPED_TRACE(c.name);
    const auto bytes = codec::base64_decode(c.base64);
    ASSERT_TRUE(bytes);
    const auto psbt = Psbt::parse(*bytes);
    ASSERT_TRUE(psbt) << psbt.error();
    EXPECT_EQ(psbt->serialize(), *bytes);
    EXPECT_EQ(psbt->inputs().size(), psbt->unsigned_tx().inputs.size());
    EXPECT_EQ(psbt->outputs().size(), psbt->unsigned_tx().outputs.size());
  }
}

TEST(PsbtCodec, PublishedInvalidVersion0PsbtsAreRefused) {
  for (const auto& c : test_vectors::kInvalidPsbts) {
    SCOPED_TRACE(c.name);
    const auto bytes = codec::base64_decode(c.base64);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(Psbt::parse(*bytes).has_value());
  }
}

}  // namespace
}  // namespace velmorant::bitcoin
