#pragma once
// What a command answers: a JSON value (kept in a Secret, since a few results are shown to the
// user once: recovery words, a recovery key, the contact book) or one failure text.
#include <concepts>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bitcoin/account.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "ipc/command_results.hpp"
#include "vault/contacts_store.hpp"
#include "wallet/records.hpp"

namespace velmorant::desktop {

using Answer = std::expected<Secret, std::string>;

inline constexpr std::string_view security_core_unavailable = "security core unavailable";

Secret json_null();
// A JSON string literal of valid UTF-8 text, written straight into a Secret.
Secret json_text(std::string_view text);

// The JSON of each result a core method returns.
Secret to_answer_json(const std::string& text);
Secret to_answer_json(const Secret& text);
Secret to_answer_json(const PublicWalletInfo& info);
Secret to_answer_json(const std::vector<PublicWalletInfo>& infos);
Secret to_answer_json(const PublicBitcoinAccount& account);
Secret to_answer_json(const ipc::SignedPayload& result);
Secret to_answer_json(const ipc::SecurityStatus& result);
Secret to_answer_json(const ipc::ProfileNameProof& result);
Secret to_answer_json(const ipc::RestorePreparation& result);
Secret to_answer_json(const ipc::RecoveryPackageResult& result);
Secret to_answer_json(const ipc::StagedCreateWalletResult& result);

// The failure text of each failure a core method returns.
inline std::string failure_text(const SecurityError& error) { return error.message(); }
inline std::string failure_text(const std::string& text) { return text; }
inline std::string failure_text(std::string_view text) { return std::string(text); }
inline std::string failure_text(const contacts_store::Failure& failure) { return contacts_store::answer_text(failure); }

template <class T>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};

// A core result the command layer can answer: void, a value with a JSON form, or an expected
// of such a value (or void) with a failure that has a text.
template <class R>
concept Answerable = std::is_void_v<R> || requires(const R& r) { to_answer_json(r); } ||
                     (is_expected<R>::value && requires(const R& r) { failure_text(r.error()); } &&
                      (std::is_void_v<typename R::value_type> ||
                       requires(const R& r) { to_answer_json(*r); }));

template <class R>
  requires(!std::is_void_v<R> && Answerable<R>)
Answer answer_of(R&& result) {
  using T = std::remove_cvref_t<R>;
  if constexpr (is_expected<T>::value) {
    if (!result) return std::unexpected(failure_text(result.error()));
    if constexpr (std::is_void_v<typename T::value_type>) {
      return json_null();
    } else {
      return to_answer_json(*result);
    }
  } else {
    return to_answer_json(result);
  }
}

}  // namespace velmorant::desktop
