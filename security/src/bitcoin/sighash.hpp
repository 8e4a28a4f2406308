#pragma once
// Signature hashes for segregated-witness version 0 spends (BIP143). The three hashes that
// every input shares are computed once per transaction, so signing n inputs costs O(n).
#include <cstdint>
#include <optional>

#include "bitcoin/transaction.hpp"
#include "common/bytes.hpp"
#include "common/hash.hpp"

namespace velmorant::bitcoin {

inline constexpr std::uint32_t kSighashAll = 0x01;
inline constexpr std::uint32_t kSighashNone = 0x02;
inline constexpr std::uint32_t kSighashSingle = 0x03;
inline constexpr std::uint32_t kSighashAnyoneCanPay = 0x80;

// One of the six standard sighash types: ALL, NONE or SINGLE, each with or without ANYONECANPAY.
constexpr bool is_standard_sighash(std::uint32_t type) noexcept {
  const std::uint32_t base = type & ~kSighashAnyoneCanPay;
  return type <= 0xff && base >= kSighashAll && base <= kSighashSingle;
}

class SegwitV0Sighasher {
 public:
  // Keeps a reference to tx, which must outlive the hasher and stay unchanged.
  explicit SegwitV0Sighasher(const Transaction& tx);

  const hash::Digest32& hash_prevouts() const noexcept { return hash_prevouts_; }
  const hash::Digest32& hash_sequence() const noexcept { return hash_sequence_; }
  const hash::Digest32& hash_outputs() const noexcept { return hash_outputs_; }

  // The BIP143 preimage for input `index`, spending `amount` satoshis under `script_code`.
  // Fails only for an index outside the inputs.
  std::optional<Bytes> preimage(std::size_t index, ByteView script_code, std::uint64_t amount,
                                std::uint32_t sighash_type) const;
  // Double SHA-256 of the preimage.
  std::optional<hash::Digest32> signature_hash(std::size_t index, ByteView script_code,
                                               std::uint64_t amount,
                                               std::uint32_t sighash_type) const;

 private:
  const Transaction& tx_;
  hash::Digest32 hash_prevouts_{};
  hash::Digest32 hash_sequence_{};
  hash::Digest32 hash_outputs_{};
};

// The script code BIP143 uses for a P2WPKH spend: OP_DUP OP_HASH160 <20 bytes> OP_EQUALVERIFY
// OP_CHECKSIG, with its length byte in front.
Bytes p2wpkh_script_code(ByteView pubkey_hash20);

}  // namespace velmorant::bitcoin
