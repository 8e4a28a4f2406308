// Transfer intents from the page: any JSON text either fails to read or gives an intent
// whose canonical text, when it renders, is stable and holds the tag line or protocol line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/json.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmorant;
  const auto value = json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  if (auto intent = transaction_intent_from_json(*value)) {
    auto text = intent->canonical();
    if (text) {
      if (!text->starts_with("protocol=1\nnetwork=velmorant-test\n")) __builtin_trap();
      if (intent->canonical() != text) __builtin_trap();
    }
  }
  if (auto intent = bitcoin_withdrawal_intent_from_json(*value)) {
    auto text = intent->canonical();
    if (text) {
      if (!text->starts_with("VELMORANT-BITCOIN-")) __builtin_trap();
      if (intent->canonical() != text) __builtin_trap();
    }
  }
  return 0;
}
