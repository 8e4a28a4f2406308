#pragma once
// Argon2id (version 0x13) password key derivation through libsodium.
#include <cstdint>
#include <optional>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::argon2 {

struct Params {
  std::uint32_t memory_kib = 65536;
  std::uint32_t iterations = 3;
  std::uint32_t parallelism = 1;  // libsodium runs one lane only
};

// nullopt when the derivation fails (libsodium failed to initialise, a salt other than 16
// bytes, parameters libsodium refuses, or too little memory).
std::optional<Secret> derive(ByteView password, ByteView salt, std::size_t out_len,
                             Params params = {});

}  // namespace velmorant::argon2
