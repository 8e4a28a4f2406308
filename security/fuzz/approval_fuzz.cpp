// Approval readers and verification: no input may crash them; what reads writes its
// comparison values.
#include <cstdint>
#include <cstdlib>

#include "bitcoin/approval.hpp"
#include "bitcoin/approval_verification.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  if (auto payload = bitcoin::read_approval_payload(input)) {
    (void)json::write(bitcoin::approval_outputs_json(payload->outputs));
    (void)json::write(bitcoin::approval_change_json(payload->change));
  }
  if (auto value = json::parse(as_text(input))) (void)bitcoin::read_approval_envelope(*value);

  // The bytes as a payload under the all-zero signature: must refuse, never crash. The key is
  // the neutral element's encoding, a point of small order: under it anyone can make a
  // signature that verifies (R the neutral element, S zero), but not the all-zero one, whose
  // R is a point of order 4 while [S]B - [k]A is the neutral element.
  bitcoin::ApprovalKey key{};
  key[0] = 1;
  const bitcoin::ApprovalEnvelope envelope{codec::base64_encode(input), codec::base64_encode(Bytes(64, 0))};
  if (bitcoin::verify_approval_envelope_with_key(envelope, "", "w", 0, key)) std::abort();
  return 0;
}
