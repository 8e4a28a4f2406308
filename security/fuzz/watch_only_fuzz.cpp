// Watch-only sources typed by the user: the first byte picks format and network, the rest is
// the source. An accepted source gives a record that survives its JSON round trip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "wallet/records.hpp"
#include "wallet/watch_only.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmorant;
  if (size == 0) return 0;
  static constexpr std::string_view kFormats[] = {"address", "xpub", "descriptor", "other"};
  static constexpr std::string_view kNetworks[] = {"signet", "regtest", "mainnet", "Signet"};
  const std::string_view format = kFormats[data[0] & 3];
  const std::string_view network = kNetworks[(data[0] >> 2) & 3];
  const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  auto record = wallet::watch_only(source, format, network, "Fuzz");
  if (!record) {
    if (record.error().kind() != SecurityError::Kind::InvalidWatchOnlyImport) __builtin_trap();
    return 0;
  }
  const auto back = public_wallet_info_from_json(*json::parse(write_json(*record)));
  if (!back || !(*back == *record)) __builtin_trap();
  return 0;
}
