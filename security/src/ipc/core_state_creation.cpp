// Staged wallet creation and the recovery-word check.
#include <algorithm>
#include <numeric>

#include "common/unicode.hpp"
#include "ipc/core_state.hpp"
#include "wallet/keys.hpp"

namespace velmorant::ipc {
namespace {

// Words of a canonical phrase (single blanks between words).
std::vector<std::string_view> phrase_words(const Secret& phrase) {
  return unicode::split_white_space(phrase.view());
}

// Uniform index below n from the session's generator (rejection sampling).
std::uint32_t uniform_below(std::uint32_t n, const std::function<void(std::span<std::uint8_t>)>& fill) {
  const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
  for (;;) {
    std::uint32_t x = 0;
    fill(std::span(reinterpret_cast<std::uint8_t*>(&x), sizeof x));
    if (x < limit) return x % n;
  }
}

// The typed word, trimmed, equals the p-th word (1-based) byte for byte.
bool word_matches(const std::vector<std::string_view>& words, std::uint64_t position, const Secret& typed) {
  if (position < 1 || position > words.size()) return false;
  const std::string_view want = words[position - 1];
  const std::string_view got = unicode::trim_white_space(typed.view());
  return constant_time_equal(as_bytes(want), as_bytes(got));
}

// Every one of the first three typed words matches its position. All three are compared
// whatever the outcome of the others, so the time taken does not tell which word was wrong.
bool all_words_match(const std::vector<std::string_view>& words, const std::vector<std::uint64_t>& positions,
                     const std::vector<Secret>& typed) {
  bool all = true;
  for (std::size_t i = 0; i < 3 && i < positions.size() && i < typed.size(); ++i)
    all = word_matches(words, positions[i], typed[i]) & all;
  return all;
}

}  // namespace

Result<StagedCreateWalletResult> CoreState::prepare_wallet_creation(Secret password,
                                                                    const std::string& wallet_name) {
  pending_creation_.reset();
  if (lockout_active()) return fail(SecurityError::security_hold());
  if (unicode::scalar_count(password.view()) < 12) return fail(SecurityError::weak_password());
  if (unicode::is_blank(wallet_name)) return fail(SecurityError::invalid_signing_request());

  lock_wallet();
  active_wallet_id_.reset();
  advance_generation();
  server_wallet_id_.reset();

  auto created = wallet::create();
  if (!created) return fail(created.error());
  if (auto named = wallet::set_public_wallet_name(created->public_info, wallet_name); !named)
    return fail(named.error());

  std::vector<Secret> words;
  for (std::string_view w : phrase_words(created->private_wallet.mnemonic)) words.push_back(Secret::copy_of(w));

  // A complete uniform shuffle of 1..n (Fisher-Yates), then the first three, ascending.
  const auto n = static_cast<std::uint32_t>(words.size());
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 1u);
  for (std::uint32_t i = n; i > 1; --i) std::swap(order[i - 1], order[uniform_below(i, env_.random_fill)]);
  std::vector<std::uint32_t> indices(order.begin(), order.begin() + std::min<std::uint32_t>(3, n));
  std::sort(indices.begin(), indices.end());

  StagedCreateWalletResult result{created->public_info.clone(), std::move(words), indices};
  pending_creation_.emplace(PendingCreation{std::move(*created), std::move(password), std::move(indices),
                                            now() + std::chrono::seconds(900)});
  return result;
}

Result<PublicWalletInfo> CoreState::verify_recovery_words(const std::string& wallet_id,
                                                          const std::vector<std::uint64_t>& positions,
                                                          std::vector<Secret> typed) {
  if (pending_creation_) {
    if (lockout_active()) {
      pending_creation_.reset();
      return fail(SecurityError::security_hold());
    }
    if (now() >= pending_creation_->expires_at) {
      pending_creation_.reset();
      return fail(SecurityError::invalid_recovery_phrase());
    }
    PendingCreation& staged = *pending_creation_;
    const bool same_positions =
        positions.size() == staged.verification_indices.size() &&
        std::equal(positions.begin(), positions.end(), staged.verification_indices.begin());
    if (wallet_id != staged.wallet.public_info.wallet_id || !same_positions || typed.size() != 3)
      return fail(SecurityError::invalid_recovery_phrase());
    if (!all_words_match(phrase_words(staged.wallet.private_wallet.mnemonic), positions, typed))
      return fail(SecurityError::invalid_recovery_phrase());
    staged.wallet.public_info.backup_verified = true;
    if (auto saved = vault_.save_restored_wallet(staged.wallet, staged.password); !saved)
      return fail(saved.error());

    PendingCreation committed = std::move(*pending_creation_);
    pending_creation_.reset();
    return commit_staged_wallet(std::move(committed.wallet));
  }

  if (!current_wallet_) return fail(SecurityError::wallet_locked());
  // The words of a stored wallet are a secret the page has not been shown: a wrong answer
  // counts like a wrong password, and the check waits out the lockout like every password check.
  if (lockout_active()) return fail(SecurityError::security_hold());
  if (!active_wallet_id_ || *active_wallet_id_ != wallet_id || positions.size() != 3 || typed.size() != 3) {
    send_capability_.reset();
    auto_lock_sync_nonce_.reset();
    return fail(SecurityError::invalid_signing_request());
  }
  const auto words = phrase_words(current_wallet_->private_wallet.mnemonic);
  if (positions[0] == positions[1] || positions[0] == positions[2] || positions[1] == positions[2])
    return fail(SecurityError::invalid_recovery_phrase());
  for (std::uint64_t p : positions)
    if (p < 1 || p > words.size()) return fail(SecurityError::invalid_recovery_phrase());
  if (!all_words_match(words, positions, typed)) {
    lock_policy_.record_unlock_failure(now(), wallet_id);
    return fail(SecurityError::invalid_recovery_phrase());
  }
  current_wallet_->public_info.backup_verified = true;
  if (auto updated = vault_.update_public(current_wallet_->public_info); !updated) return fail(updated.error());
  return current_wallet_->public_info.clone();
}

void CoreState::cancel_wallet_creation(const std::string& wallet_id) {
  if (pending_creation_ && pending_creation_->wallet.public_info.wallet_id == wallet_id) pending_creation_.reset();
}

}  // namespace velmorant::ipc
