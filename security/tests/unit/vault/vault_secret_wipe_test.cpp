// After the vault has handled a wallet's secrets, no heap block it freed may still hold
// them. The C++ allocation functions of this test binary are replaced by ones that, while a
// scan is armed, look through every block being freed for the secrets' texts and bytes.
//
// The replacements pair malloc with free on purpose; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/codec.hpp"
#include "common/wipe.hpp"
#include "unit/vault/vault_test_support.hpp"
#include "vault/portable_backup.hpp"
#include "vault/portable_backup_import.hpp"
#include "wallet/keys.hpp"
#include "vault/vault_cipher.hpp"

namespace {

constexpr std::size_t kMaxNeedles = 16;
constexpr std::size_t kNeedleSize = 128;
// Needles live in static storage: the scan itself must never allocate or free.
char g_needles[kMaxNeedles][kNeedleSize];
std::size_t g_needle_sizes[kMaxNeedles];
std::atomic<std::size_t> g_needle_count{0};
std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_hits{0};
std::atomic<int> g_first_hit{-1};

void scan_freed(void* p) noexcept {
  if (p == nullptr || !g_armed.load(std::memory_order_relaxed)) return;
  const std::size_t size = malloc_usable_size(p);
  const std::size_t count = g_needle_count.load();
  for (std::size_t i = 0; i < count; ++i) {
    if (::memmem(p, size, g_needles[i], g_needle_sizes[i]) != nullptr) {
      ++g_hits;
      int none = -1;
      g_first_hit.compare_exchange_strong(none, static_cast<int>(i));
    }
  }
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept {
  scan_freed(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

namespace velmorant {
namespace {

void add_needle(ByteView bytes) {
  const std::size_t i = g_needle_count.load();
  ASSERT_LT(i, kMaxNeedles);
  ASSERT_LE(bytes.size(), kNeedleSize);
  std::memcpy(g_needles[i], bytes.data(), bytes.size());
  g_needle_sizes[i] = bytes.size();
  g_needle_count = i + 1;
}

// Adds the texts and bytes of a wallet's secrets and of the serialized payload.
void add_wallet_needles(const Wallet& wallet) {
  g_needle_count = 0;
  add_needle(as_bytes("sausage worth useful legal winner"));
  add_needle(as_bytes("Tr0ub4dor&3 marker passphrase"));
  add_needle(as_bytes("\"bip39_passphrase\":"));
  add_needle(as_bytes("{\"mnemonic\":\""));
  for (const auto* key : {&wallet.private_wallet.identity_key, &wallet.private_wallet.transaction_key,
                          &wallet.private_wallet.device_key}) {
    add_needle(key->seed());
    std::string text = codec::base64_encode(key->seed());
    add_needle(as_bytes(text).first(40));
    wipe_string(text);
  }
}

struct ArmedScan {
  ArmedScan() {
    g_hits = 0;
    g_first_hit = -1;
    g_armed = true;
  }
  ~ArmedScan() { g_armed = false; }
};

struct SecretWipeTest : ::testing::Test, vault_test::StoreFixture {
  Wallet wallet = vault_test::make_wallet(
      "legal winner thank year wave sausage worth useful legal winner thank yellow",
      "Tr0ub4dor&3 marker passphrase");
  void SetUp() override { add_wallet_needles(wallet); }
  void TearDown() override { g_needle_count = 0; }
};

TEST_F(SecretWipeTest, ScannerSeesAnUnwipedCopy) {
  // The scan must be able to fail: a plain std::string copy of a secret is found.
  {
    ArmedScan scan;
    auto* leak = new std::string(wallet.private_wallet.bip39_passphrase.view());
    leak->append(64, '.');  // on the heap, not inside the object
    delete leak;
  }
  EXPECT_GT(g_hits.load(), 0u);
}

TEST_F(SecretWipeTest, EncryptAndDecryptLeaveNoSecretInFreedMemory) {
  {
    ArmedScan scan;
    ASSERT_TRUE(store.save_wallet(wallet, vault_test::password()));
    auto file = store.load();
    ASSERT_TRUE(file);
    auto payload = vault::decrypt(file->wallets.back(), vault_test::password(), *protection.provider);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->bip39_passphrase->view(), "Tr0ub4dor&3 marker passphrase");
  }
  EXPECT_EQ(g_hits.load(), 0u) << "needle " << g_first_hit.load();
}

TEST_F(SecretWipeTest, UnlockAndDropLeaveNoSecretInFreedMemory) {
  ASSERT_TRUE(store.save_restored_wallet(wallet, vault_test::password()));
  {
    ArmedScan scan;
    auto unlocked = store.unlock(wallet.public_info.wallet_id, vault_test::password());
    ASSERT_TRUE(unlocked) << unlocked.error().message();
    EXPECT_EQ(unlocked->private_wallet.bip39_passphrase.view(), "Tr0ub4dor&3 marker passphrase");
  }
  EXPECT_EQ(g_hits.load(), 0u) << "needle " << g_first_hit.load();
}

TEST_F(SecretWipeTest, LegacyUnlockLeavesNoSecretInFreedMemory) {
  // No passphrase stored: unlock derives the wallet from its phrase once more.
  wallet.private_wallet.legacy_passphrase = true;
  ASSERT_TRUE(store.save_restored_wallet(wallet, vault_test::password()));
  {
    ArmedScan scan;
    auto unlocked = store.unlock(wallet.public_info.wallet_id, vault_test::password());
    ASSERT_TRUE(unlocked) << unlocked.error().message();
    EXPECT_TRUE(unlocked->private_wallet.legacy_passphrase);
  }
  EXPECT_EQ(g_hits.load(), 0u) << "needle " << g_first_hit.load();
}

TEST_F(SecretWipeTest, PortableBackupLeavesNoSecretInFreedMemory) {
  {
    ArmedScan scan;
    auto backup = vault::export_portable_backup(wallet, vault_test::password());
    ASSERT_TRUE(backup);
  }
  EXPECT_EQ(g_hits.load(), 0u) << "needle " << g_first_hit.load();
}

TEST_F(SecretWipeTest, PortableBackupImportLeavesNoSecretInFreedMemory) {
  // A wallet whose keys come from the phrase, so that its backup can be read back.
  auto derived = wallet::from_mnemonic_with_passphrase(
      "legal winner thank year wave sausage worth useful legal winner thank yellow",
      "Tr0ub4dor&3 marker passphrase");
  ASSERT_TRUE(derived);
  derived->public_info.backup_verified = true;
  const auto backup_password = vault_test::password("a marker backup password");
  const auto local_password = vault_test::password("A-Marker-Local-Password-7");
  auto backup = vault::export_portable_backup(*derived, backup_password);
  ASSERT_TRUE(backup);
  const auto typed_key = vault_test::password(" ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM= \n");
  auto package = vault::export_portable_backup(*derived, vault_test::password("ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM="));
  ASSERT_TRUE(package);
  add_wallet_needles(*derived);
  add_needle(backup_password.bytes());
  add_needle(local_password.bytes());
  add_needle(as_bytes("ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM="));
  {
    ArmedScan scan;
    // Stored; then refused as already stored; then refused for a wrong password.
    auto imported = store.import_portable_backup(*backup, backup_password, local_password, "Imported");
    ASSERT_TRUE(imported) << imported.error().message();
    EXPECT_EQ(imported->private_wallet.bip39_passphrase.view(), "Tr0ub4dor&3 marker passphrase");
    auto again = store.import_portable_backup(*backup, backup_password, local_password, "Imported");
    EXPECT_EQ(again.error(), SecurityError::portable_backup_exists());
    auto wrong = store.import_portable_backup(*backup, local_password, backup_password, "Imported");
    EXPECT_EQ(wrong.error(), SecurityError::vault_authentication_failed());
    // A recovery package: the key as typed, then the package opened with it.
    auto key = vault::recovery_key_from_text(typed_key.view());
    ASSERT_TRUE(key);
    ASSERT_TRUE(store.remove_wallet(derived->public_info.wallet_id, local_password));
    auto recovered = store.import_portable_backup(*package, *key, local_password, "Recovered");
    ASSERT_TRUE(recovered) << recovered.error().message();
  }
  EXPECT_EQ(g_hits.load(), 0u) << "needle " << g_first_hit.load();
}

}  // namespace
}  // namespace velmorant
