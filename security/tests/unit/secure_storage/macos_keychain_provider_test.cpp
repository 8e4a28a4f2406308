/*
 * Drives MacOsKeychainProvider against an in-memory keychain that counts calls, keeps the last
 * queries and can be told to fail. Protecting a key stores it as one item and returns a handle;
 * the handle and the context together name that item again for reading or forgetting. Many tests
 * therefore check call counts as well as results, since the order of the steps is part of the
 * contract: bad input is refused before the keychain is asked, and a locked keychain before an
 * item is touched. Errors carry the keychain's status when it reported one and none when the
 * provider itself refused.
 */
#include "secure_storage/macos_keychain_provider.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "secure_storage/in_memory_keychain.hpp"

namespace velmorant {
namespace {

using testing::InMemoryKeychain;
using Faults = InMemoryKeychain::Faults;

// The two statuses are written out as numbers instead of being taken from keychain::status, so the
// tests do not follow along if a constant there is changed.
constexpr keychain::Status kLocked = -25308;
constexpr keychain::Status kNotFound = -25300;

// Bytes count up from the seed and wrap at 256, so seed 1 gives 1 to 32. Different seeds give
// different keys, and no byte repeats within a key, so a shifted or reordered copy does not
// compare equal.
Bytes test_key(std::uint8_t seed) {
  Bytes key(32);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i);
  return key;
}

// Builds a handle without a provider. The size must be at least the length of the prefix, or the
// copy would write past the end; a well-formed handle takes 38 bytes, 6 of prefix and 32 more.
Bytes handle_with(std::string_view prefix, std::size_t size) {
  Bytes h(size, 0x41);
  std::copy(prefix.begin(), prefix.end(), h.begin());
  return h;
}

// With no argument the expected error has no status, which is the mark of a refusal that did not
// come from a keychain status.
SecurityError unavailable(std::optional<std::int32_t> status = std::nullopt) {
  return SecurityError::os_protection_unavailable(status);
}

// Counts entropy draws and fills with a fixed pattern that changes per draw.
struct CountingEntropy {
  // Shared, because source() hands out a callable that is stored in the provider. It keeps a copy
  // of the pointer, so the test still sees the draws made there.
  std::shared_ptr<std::atomic<int>> draws = std::make_shared<std::atomic<int>>(0);
  // Copied when source() is called, so it must be set before that; a later change does not reach a
  // source already handed out.
  bool fails = false;
  MacOsKeychainProvider::EntropySource source() const {
    auto d = draws;
    bool f = fails;
    return [d, f](std::span<std::uint8_t> out) {
      // Counted before the failure is decided, so a failed draw counts too.
      const int n = ++*d;
      if (f) return false;
      EXPECT_EQ(out.size(), 32u);
      // The first draw starts at byte 7 and the second at 14, so two handles made from one source
      // differ.
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(n * 7 + i);
      return true;
    };
  }
};

TEST(MacOsKeychainProvider, ConstantAnswers) {
  auto p = testing::make_in_memory_protection("/data/velmorant-vault.json");
  EXPECT_EQ(p.provider->protection_status(), "MACOS_KEYCHAIN_IMPLEMENTED_NATIVE_ACCEPTANCE_REQUIRED");
  EXPECT_EQ(p.provider->protection_identifier(), "macos-keychain-current-user-v1");
  EXPECT_TRUE(p.provider->is_enabled());
  EXPECT_TRUE(p.provider->accepts_password_only());
  EXPECT_EQ(p.provider->vault_path(), std::filesystem::path("/data/velmorant-vault.json"));
  // These answers are constants: asking for them must not reach the keychain, whatever state it is
  // in.
  EXPECT_EQ(p.keychain->calls().total(), 0u);
}

TEST(MacOsKeychainProvider, RoundTripStoresExactlyOneItemWithTheStatedAttributes) {
  auto p = testing::make_in_memory_protection("/v");
  const Bytes key = test_key(1);
  auto handle = p.provider->protect_key(key, "wallet-context");
  ASSERT_TRUE(handle.has_value()) << handle.error().message();
  // Six bytes of prefix with the format version, then the 32 random bytes. The key is not in the
  // handle, which is useless without the keychain item.
  ASSERT_EQ(handle->size(), 38u);
  EXPECT_EQ(as_text(ByteView(*handle).first(6)), "VLKC1:");

  const auto items = p.keychain->items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].item_class, keychain::ItemClass::generic_password);
  EXPECT_EQ(items[0].service, "systems.quorvast.velmorant.vault-dek.v1");
  EXPECT_EQ(items[0].account, *MacOsKeychainProvider::account(*handle, "wallet-context"));
  EXPECT_EQ(items[0].data, key);

  const auto add = p.keychain->last_add_query();
  ASSERT_TRUE(add.has_value());
  // Adding names its target keychain through use_keychain, while reading below limits its search
  // through match_search_list. Both point at the default keychain, so an item of the same name in
  // another keychain is not read by mistake.
  EXPECT_EQ(add->use_keychain, p.keychain->default_keychain());
  EXPECT_TRUE(add->match_search_list.empty());
  // With this setting the keychain reports an error where it would otherwise show a dialog, so a
  // call cannot hang waiting for the user.
  EXPECT_EQ(add->authentication_ui, keychain::AuthenticationUi::fail);
  // Nothing is asked back from the add, so no second copy of the key is made.
  EXPECT_FALSE(add->return_data);

  auto back = p.provider->unprotect_key(*handle, "wallet-context");
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_TRUE(back->equals(key));

  const auto read = p.keychain->last_copy_query();
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->use_keychain);
  ASSERT_EQ(read->match_search_list.size(), 1u);
  EXPECT_EQ(read->match_search_list[0], p.keychain->default_keychain());
  EXPECT_TRUE(read->return_data);
  EXPECT_EQ(read->match_limit, keychain::MatchLimit::one);
  EXPECT_EQ(read->authentication_ui, keychain::AuthenticationUi::fail);
  EXPECT_FALSE(read->value_data.has_value());
}

// The random part of the handle goes into the account name, so storing the same key in the same
// context again makes a new item and does not collide with or replace the first.
TEST(MacOsKeychainProvider, SameKeyTwiceMakesTwoHandlesAndTwoItems) {
  auto p = testing::make_in_memory_protection("/v");
  const Bytes key = test_key(9);
  auto a = p.provider->protect_key(key, "ctx");
  auto b = p.provider->protect_key(key, "ctx");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(p.keychain->item_count(), 2u);
  for (const Bytes* h : {&*a, &*b}) {
    auto back = p.provider->unprotect_key(*h, "ctx");
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->equals(key));
  }
}

// The context is part of the account name. A wrong one therefore names an item that does not
// exist, and the caller gets the same error as for a deleted item, never the key.
TEST(MacOsKeychainProvider, WrongContextIsAMissingItemAndLeavesTheItemAlone) {
  auto p = testing::make_in_memory_protection("/v");
  const Bytes key = test_key(3);
  auto handle = p.provider->protect_key(key, "contacts:a");
  ASSERT_TRUE(handle.has_value());
  auto wrong = p.provider->unprotect_key(*handle, "contacts:b");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), unavailable(kNotFound));
  // The status is kept in the error but left out of the text.
  EXPECT_EQ(wrong.error().message(), "local operating-system protection is unavailable");
  ASSERT_EQ(p.keychain->item_count(), 1u);
  EXPECT_EQ(p.keychain->items()[0].data, key);
  EXPECT_TRUE(p.provider->unprotect_key(*handle, "contacts:a").has_value());
}

TEST(MacOsKeychainProvider, KeyOfWrongLengthIsRefusedBeforeEntropyAndKeychain) {
  // Covers the empty key and the nearest neighbours of the one accepted length, 32. The length is
  // checked first, so a refused key uses up no randomness and leaves no item behind.
  for (std::size_t size : {0u, 1u, 31u, 33u, 64u}) {
    CountingEntropy entropy;
    auto p = testing::make_in_memory_protection("/v", entropy.source());
    auto r = p.provider->protect_key(Bytes(size, 7), "ctx");
    ASSERT_FALSE(r.has_value()) << size;
    EXPECT_EQ(r.error(), unavailable()) << size;
    EXPECT_EQ(*entropy.draws, 0) << size;
    EXPECT_EQ(p.keychain->calls().total(), 0u) << size;
    EXPECT_EQ(p.keychain->item_count(), 0u);
  }
}

TEST(MacOsKeychainProvider, EntropyFailureIsCryptoFailedWithoutKeychainCall) {
  CountingEntropy entropy;
  entropy.fails = true;
  auto p = testing::make_in_memory_protection("/v", entropy.source());
  auto r = p.provider->protect_key(test_key(0), "ctx");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), SecurityError::crypto_failed());
  // A failed draw is not tried again, and no handle is built from a partly filled buffer. The
  // error kind differs from the keychain ones, as the keychain had no part in it.
  EXPECT_EQ(*entropy.draws, 1);
  EXPECT_EQ(p.keychain->calls().total(), 0u);
}

TEST(MacOsKeychainProvider, ContextLengthLimits) {
  struct Case {
    std::size_t size;
    bool accepted;
  };
  // The limits are 1 and 1024 bytes, both included; 0 and 1025 are the first sizes outside them.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{1024, true}, Case{1025, false},
                       Case{4096, false}}) {
    CountingEntropy entropy;
    auto p = testing::make_in_memory_protection("/v", entropy.source());
    const std::string context(c.size, 'c');
    auto r = p.provider->protect_key(test_key(2), context);
    ASSERT_EQ(r.has_value(), c.accepted) << c.size;
    // The handle's random bytes are drawn before the context is looked at.
    EXPECT_EQ(*entropy.draws, 1) << c.size;
    if (c.accepted) {
      auto back = p.provider->unprotect_key(*r, context);
      ASSERT_TRUE(back.has_value()) << c.size;
      EXPECT_TRUE(back->equals(test_key(2)));
    } else {
      EXPECT_EQ(r.error(), unavailable()) << c.size;
      EXPECT_EQ(p.keychain->calls().total(), 0u) << c.size;
      // The handle is well formed here, so the context is the one thing that can cause the
      // refusal.
      auto u = p.provider->unprotect_key(handle_with("VLKC1:", 38), context);
      ASSERT_FALSE(u.has_value());
      EXPECT_EQ(u.error(), unavailable()) << c.size;
      EXPECT_EQ(p.keychain->calls().total(), 0u) << c.size;
    }
  }
}

TEST(MacOsKeychainProvider, MalformedHandlesAreRefusedWithoutKeychainCall) {
  // A handle must match in length and in all six prefix bytes. The rows are off by one byte either
  // way, or differ in the version digit, the letter case, the separator or the first letter.
  const std::vector<Bytes> handles = {
      Bytes{},
      handle_with("VLKC1:", 37),
      handle_with("VLKC1:", 39),
      handle_with("VLKC2:", 38),
      handle_with("vlkc1:", 38),
      handle_with("VLKC1;", 38),
      handle_with("XLKC1:", 38),
  };
  auto p = testing::make_in_memory_protection("/v");
  for (const Bytes& h : handles) {
    auto r = p.provider->unprotect_key(h, "ctx");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), unavailable());
  }
  EXPECT_EQ(p.keychain->calls().total(), 0u);
}

// Pins the account format with a literal value. The name is worked out again at each read, so
// changing the format would leave items stored earlier in place but impossible to find.
TEST(MacOsKeychainProvider, AccountIsDigestColonHandleHex) {
  Bytes handle = handle_with("VLKC1:", 38);
  // Fills the part after the prefix with 0 to 31, which makes the second half of the expected
  // account easy to read: 00 01 02 up to 1f.
  for (std::size_t i = 0; i < 32; ++i) handle[6 + i] = static_cast<std::uint8_t>(i);
  auto account = MacOsKeychainProvider::account(handle, "wallet-context");
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(*account,
            "a222dde34df43fe7dc77802e826774df1ed4d7ec63b59f1086a04cd9ab2574c6:"
            "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  for (std::size_t i = 0; i < 32; ++i) handle[6 + i] = 0xff;
  // The context is taken as plain bytes: 0xfe is not valid UTF-8 and is still accepted. The length
  // does not depend on it, as both halves are 64 hex digits around one colon, 129 characters in
  // all.
  auto other = MacOsKeychainProvider::account(handle, std::string(1024, '\xfe'));
  ASSERT_TRUE(other.has_value());
  ASSERT_EQ(other->size(), 129u);
  EXPECT_EQ((*other)[64], ':');
  for (std::size_t i = 0; i < other->size(); ++i) {
    if (i == 64) continue;
    const char ch = (*other)[i];
    EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << i;
  }
}

TEST(MacOsKeychainProvider, LockedKeychainRefusesBothWaysWithInteractionNotAllowed) {
  auto p = testing::make_in_memory_protection("/v");
  auto handle = p.provider->protect_key(test_key(5), "ctx");
  ASSERT_TRUE(handle.has_value());
  p.keychain->set_locked(true);
  // Clears the calls made while storing the first key, so the counts below belong to the two
  // refused operations, one of each per operation.
  p.keychain->reset_calls();

  auto add = p.provider->protect_key(test_key(6), "ctx");
  ASSERT_FALSE(add.has_value());
  EXPECT_EQ(add.error(), unavailable(kLocked));
  auto read = p.provider->unprotect_key(*handle, "ctx");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), unavailable(kLocked));

  // The state is asked, nothing is added or read.
  const auto calls = p.keychain->calls();
  EXPECT_EQ(calls.copy_default, 2u);
  EXPECT_EQ(calls.get_status, 2u);
  EXPECT_EQ(calls.add_item, 0u);
  EXPECT_EQ(calls.copy_matching, 0u);
  EXPECT_EQ(p.keychain->item_count(), 1u);
}

TEST(MacOsKeychainProvider, KeychainFailuresMapToTheirStatus) {
  struct Case {
    const char* name;
    Faults faults;
    std::optional<std::int32_t> protect_status;  // nullopt: protect succeeds
    // Needed beside the status, because an empty status does not tell success from failure: with
    // no default keychain both operations fail and neither has a status.
    bool protect_fails;
    std::optional<std::int32_t> unprotect_status;
    bool unprotect_fails;
    // What the failure tells after the constant text (both ways).
    std::string_view reason = {};
  };
  // Starts from default faults and sets one of them, so a row shows the effect of that fault
  // alone.
  auto with = [](auto set) {
    Faults f;
    set(f);
    return f;
  };
  // The first four faults hit the steps both operations share. An add fault leaves reading intact,
  // and the copy faults leave storing intact. When the copy reports success but brings nothing
  // usable, the read still fails, without a status.
  const std::vector<Case> cases = {
      {"copy default status", with([](Faults& f) { f.copy_default_status = -25291; }), -25291, true,
       -25291, true},
      {"no default keychain", with([](Faults& f) { f.no_default_keychain = true; }), std::nullopt,
       true, std::nullopt, true, keyring_reason::no_default_keyring},
      {"get status status", with([](Faults& f) { f.get_status_status = -25294; }), -25294, true,
       -25294, true},
      {"locked", with([](Faults& f) { f.locked = true; }), kLocked, true, kLocked, true},
      {"add status", with([](Faults& f) { f.add_status = -34; }), -34, true, std::nullopt, false},
      {"copy status", with([](Faults& f) { f.copy_status = -25293; }), std::nullopt, false, -25293,
       true},
      {"copy without result", with([](Faults& f) { f.copy_returns_nothing = true; }), std::nullopt,
       false, std::nullopt, true},
      {"copy of a non-data object", with([](Faults& f) { f.copy_returns_non_data = true; }),
       std::nullopt, false, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failed = [&](std::optional<std::int32_t> status) {
      return SecurityError::os_protection_unavailable(status, std::string(c.reason));
    };
    auto p = testing::make_in_memory_protection("/v");
    // Stored while the keychain still works, so the read below has an item to find and fails
    // through the fault, not for want of an item.
    auto stored = p.provider->protect_key(test_key(4), "ctx");
    ASSERT_TRUE(stored.has_value());
    p.keychain->set_faults(c.faults);

    auto added = p.provider->protect_key(test_key(8), "ctx");
    EXPECT_EQ(added.has_value(), !c.protect_fails);
    if (!added) {
      EXPECT_EQ(added.error(), failed(c.protect_status));
      // A failed protect leaves nothing behind; the one item is the key stored before the fault.
      EXPECT_EQ(p.keychain->item_count(), 1u);
    }
    auto read = p.provider->unprotect_key(*stored, "ctx");
    EXPECT_EQ(read.has_value(), !c.unprotect_fails);
    if (!read) {
      EXPECT_EQ(read.error(), failed(c.unprotect_status));
    }
  }
}

TEST(MacOsKeychainProvider, ItemDataOfWrongLengthFailsWithoutStatus) {
  for (std::size_t size : {0u, 31u, 33u}) {
    auto p = testing::make_in_memory_protection("/v");
    Bytes handle = handle_with("VLKC1:", 38);
    // Planted directly, since protect_key refuses keys of these lengths. The keychain finds the
    // item and reports success, so the error has no status; the data is neither padded nor cut to
    // 32 bytes.
    p.keychain->put_item({keychain::ItemClass::generic_password,
                          std::string(MacOsKeychainProvider::kService),
                          *MacOsKeychainProvider::account(handle, "ctx"), Bytes(size, 1)});
    auto r = p.provider->unprotect_key(handle, "ctx");
    ASSERT_FALSE(r.has_value()) << size;
    EXPECT_EQ(r.error(), unavailable()) << size;
  }
}

TEST(MacOsKeychainProvider, ItemOfAnotherServiceIsNotFound) {
  auto p = testing::make_in_memory_protection("/v");
  Bytes handle = handle_with("VLKC1:", 38);
  // The account is the right one and only the service differs, which shows that the lookup goes by
  // both.
  p.keychain->put_item({keychain::ItemClass::generic_password, "another.service",
                        *MacOsKeychainProvider::account(handle, "ctx"), test_key(1)});
  auto r = p.provider->unprotect_key(handle, "ctx");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), unavailable(kNotFound));
}

TEST(MacOsKeychainProvider, SharedBetweenThreads) {
  auto p = testing::make_in_memory_protection("/v");
  std::shared_ptr<const SecureStorageProvider> shared = p.provider;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        // Seeds run from 0 to 99 without repeating, so a key handed to the wrong thread would not
        // compare equal.
        const Bytes key = test_key(static_cast<std::uint8_t>(t * 25 + i));
        const std::string ctx = "ctx-" + std::to_string(t);
        auto h = shared->protect_key(key, ctx);
        // A failure is not reported from the thread. It leaves the count short of 4 * 25 = 100,
        // which the check after the joins catches.
        if (!h) continue;
        auto back = shared->unprotect_key(*h, ctx);
        if (back && back->equals(key)) ++good;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(good.load(), 100);
  // A hundred items also show that no two calls made the same account or lost an add.
  EXPECT_EQ(p.keychain->item_count(), 100u);
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

// forget_key deletes exactly the item of its handle and context, in the default keychain, and
// never unlocks anything: an item already gone is no failure, a locked keychain refuses.
TEST(MacOsKeychainProvider, ForgetKeyDeletesOnlyTheNamedItem) {
  auto p = testing::make_in_memory_protection("/data/velmorant-vault.json");
  auto first = p.provider->protect_key(test_key(1), "ctx");
  auto second = p.provider->protect_key(test_key(2), "ctx");
  ASSERT_TRUE(first && second);

  // Another context names another account: nothing is deleted.
  EXPECT_TRUE(p.provider->forget_key(*first, "other"));
  EXPECT_EQ(p.keychain->item_count(), 2u);

  ASSERT_TRUE(p.provider->forget_key(*first, "ctx"));
  EXPECT_EQ(p.keychain->item_count(), 1u);
  EXPECT_EQ(p.provider->unprotect_key(*first, "ctx").error(), unavailable(kNotFound));
  auto kept = p.provider->unprotect_key(*second, "ctx");
  ASSERT_TRUE(kept);
  // The neighbour was stored under the same context, so its handle alone kept it from being
  // deleted.
  EXPECT_EQ(Bytes(kept->data(), kept->data() + kept->size()), test_key(2));
  EXPECT_TRUE(p.provider->forget_key(*first, "ctx"));  // already gone

  p.keychain->set_locked(true);
  EXPECT_EQ(p.provider->forget_key(*second, "ctx").error(), unavailable(kLocked));
  p.keychain->set_locked(false);
  auto faults = p.keychain->faults();
  // An arbitrary status, to show that it is passed on unchanged.
  faults.delete_status = -61;
  p.keychain->set_faults(faults);
  EXPECT_EQ(p.provider->forget_key(*second, "ctx").error(), unavailable(-61));
  p.keychain->set_faults({});
  // Neither the locked nor the failed attempt removed the item, so the caller can try again.
  EXPECT_EQ(p.keychain->item_count(), 1u);

  // A malformed handle or context is refused before the keychain is asked.
  p.keychain->reset_calls();
  // Right in length and wrong in the version digit, so the prefix check alone must stop it.
  EXPECT_EQ(p.provider->forget_key(handle_with("VLKC2:", 38), "ctx").error(), unavailable());
  EXPECT_EQ(p.provider->forget_key(*second, "").error(), unavailable());
  EXPECT_EQ(p.keychain->calls().total(), 0u);
}

}  // namespace
}  // namespace velmorant
