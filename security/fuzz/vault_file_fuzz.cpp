// The vault file reader and the reader of decrypted payloads: no input may crash them, and
// whatever they accept writes back to text that reads as the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/bytes.hpp"
#include "vault/vault_file.hpp"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = as_text(ByteView(data, size));

  // The input text itself is never compared, only the records read from it and the writer's own
  // output.
  if (auto file = vault::read_vault_file(text)) {
    (void)vault::check_accepted(*file);
    auto written = vault::write_vault_file(*file);
    if (!written) std::abort();
    auto again = vault::read_vault_file(*written);
    if (!again || !(*again == *file)) std::abort();
    // Writing the reread record must repeat the first output exactly, so the writer's form is
    // stable: one more read and write changes nothing.
    auto rewritten = vault::write_vault_file(*again);
    if (!rewritten || *rewritten != *written) std::abort();
  }

  if (auto payload = vault::read_private_payload(text)) {
    auto written = vault::write_private_payload(*payload);
    if (!written) std::abort();
    auto again = vault::read_private_payload(written->view());
    // A null result must stop here, because the comparisons below dereference it.
    if (!again) std::abort();
    const auto same = [](const Secret& a, const Secret& b) { return a.view() == b.view(); };
    // The order of these tests matters. has_value is compared before the passphrases are
    // dereferenced, so when only one side has a passphrase the abort comes first and the empty
    // optional is never read.
    if (!same(again->mnemonic, payload->mnemonic) ||
        again->bip39_passphrase.has_value() != payload->bip39_passphrase.has_value() ||
        (payload->bip39_passphrase && !same(*again->bip39_passphrase, *payload->bip39_passphrase)) ||
        !same(again->wallet_identity_private_key, payload->wallet_identity_private_key) ||
        !same(again->transaction_private_key, payload->transaction_private_key) ||
        !same(again->device_private_key, payload->device_private_key))
      std::abort();
  }
  return 0;
}
