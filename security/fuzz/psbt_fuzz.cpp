// PSBT reader: whatever parses must write back to the same bytes, and stay readable after a
// partial signature is added.
#include <cstdint>
#include <cstdlib>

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
    if (!origins.empty()) {
      // A well-formed DER signature (r = s = 1) with SIGHASH_ALL.
      static const std::uint8_t kSig[] = {0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01};
      psbt->set_partial_signature(i, origins.front().public_key, kSig);
      const Bytes again = psbt->serialize();
      const auto reparsed = bitcoin::Psbt::parse(again);
      if (!reparsed || reparsed->serialize() != again) std::abort();
    }
  }
  return 0;
}
