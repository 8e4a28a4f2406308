// PSBT reader: whatever parses must write back to the same bytes, and stay readable after a
// partial signature of the input's sighash type is added.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "bitcoin/psbt.hpp"
#include "bitcoin/sighash.hpp"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  auto psbt = bitcoin::Psbt::parse(input);
  if (!psbt) return 0;
  if (psbt->serialize() != Bytes(input.begin(), input.end())) std::abort();

  const auto& tx = psbt->unsigned_tx();
  const bitcoin::SegwitV0Sighasher hasher(tx);
  for (std::size_t i = 0; i < tx.inputs.size(); ++i) {
    const auto& utxo = psbt->witness_utxo(i);
    if (utxo && !hasher.signature_hash(i, utxo->script_pubkey, utxo->value, bitcoin::kSighashAll)) std::abort();
    const auto& origins = psbt->input_derivations(i);
    // A partial signature must carry the sighash type its input declares (SIGHASH_ALL when it
    // declares none); a declared type that is not one of the six standard ones admits no
    // signature (the reader takes any declared type, but only signatures of a standard one).
    std::optional<std::uint8_t> sighash = std::uint8_t{0x01};
    for (const auto& record : psbt->inputs()[i]) {
      if (record.key.size() != 1 || record.key[0] != bitcoin::psbt_type::kInSighashType || record.value.size() != 4) continue;
      const std::uint32_t declared = std::uint32_t{record.value[0]} | std::uint32_t{record.value[1]} << 8 |
                                     std::uint32_t{record.value[2]} << 16 | std::uint32_t{record.value[3]} << 24;
      sighash = bitcoin::is_standard_sighash(declared) ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(declared))
                                              : std::nullopt;
    }
    if (!origins.empty() && sighash) {
      // A well-formed DER signature (r = s = 1) with that sighash type.
      const std::uint8_t sig[] = {0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, *sighash};
      psbt->set_partial_signature(i, origins.front().public_key, sig);
      const Bytes again = psbt->serialize();
      const auto reparsed = bitcoin::Psbt::parse(again);
      if (!reparsed || reparsed->serialize() != again) std::abort();
    }
  }
  return 0;
}
