// The display-name records and the profile-name rule on arbitrary text: no crash, and an
// accepted record is written back and read again to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/profile_name_validator.hpp"
#include "vault/profile_name_grant.hpp"
#include "vault/profile_name_store.hpp"

using namespace velmorant;
using namespace velmorant::profile_name_store;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)profile_name_validator::valid_profile_name(text);
  (void)read_grant(text);
  if (auto envelope = read_envelope_json(text)) {
    const auto written = write_envelope(*envelope);
    check(written.has_value());
    check(read_envelope_json(*written) == *envelope);
  }
  if (auto label = read_label_json(text)) {
    const auto written = write_label(*label);
    check(written.has_value());
    const auto again = read_label_json(written->view());
    check(again.has_value());
    check(again->name == label->name && again->salt == label->salt && again->payload == label->payload &&
          again->signature == label->signature);
  }
  return 0;
}
