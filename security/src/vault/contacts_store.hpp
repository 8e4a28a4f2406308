#pragma once
// The encrypted contact book of one unlocked wallet and one wallet-service account.
//
// A book opens only with its file, the keychain item named by the file (through the key
// protection provider) and the wallet's device secret, which masks the keychain-held key.
// Answers are the book's compact JSON (in a wiping container) or one of three codes:
// "unavailable" (the book cannot be reached or opened; with its cause where one is known),
// "invalid" (the caller's input is refused) and "conflict" (another process holds the book's
// lock file, or the caller's expected revision is not the stored one).
//
// Files live in "contacts-v2" beside the vault file, named by the SHA-256 of the context:
// D.json (the envelope), D.lock (locked by every read and write, never deleted) and
// D.<random>.tmp while a write is in flight. A read also works in a folder this account cannot
// write in (a read-only mount, a folder made read-only): it locks the lock file opened for
// reading, or, where none exists there, reads without one, since no writer can replace the
// book in such a folder either.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/bytes.hpp"
#include "common/secret.hpp"
#include "secure_storage/secure_storage_provider.hpp"
#include "vault/contact_book.hpp"
#include "wallet/records.hpp"

namespace velmorant::contacts_store {

enum class Code : std::uint8_t { unavailable, invalid, conflict };

// "unavailable", "invalid" or "conflict".
std::string_view code_text(Code code) noexcept;

// A refusal: its code and, where the store knows it, why the book is unavailable (a full disk,
// a read-only folder, a damaged file, the keyring). The cause is a fixed phrase or the system's
// error text: it names no file and holds nothing of the book.
struct Failure {
  Code code;
  std::string cause;

  Failure(Code c) : code(c) {}  // NOLINT(google-explicit-constructor): a bare code is a failure
  Failure(Code c, std::string why) : code(c), cause(std::move(why)) {}

  friend bool operator==(const Failure& failure, Code c) noexcept { return failure.code == c; }
};

inline std::string_view code_text(const Failure& failure) noexcept { return code_text(failure.code); }

// The failure as the contact commands answer it: the bare code, or the code, ": " and the
// cause ("unavailable: storage error: No space left on device (os error 28)"). Only
// "unavailable" carries a cause, so "invalid" and "conflict" stay the bare codes callers match on.
std::string answer_text(const Failure& failure);

// "unavailable" because a step of storage failed with the system's error.
Failure storage_failure(std::error_code error);

template <class T>
using Outcome = std::expected<T, Failure>;

inline constexpr std::string_view kDirectory = "contacts-v2";
inline constexpr std::size_t kMaxListText = 1048576;
inline constexpr std::size_t kMaxBookJson = 1048576;
inline constexpr std::size_t kMaxFile = 2097152;
inline constexpr std::size_t kMaxWrapped = 16384;
inline constexpr std::size_t kMaxCiphertext = 1048592;

struct Paths {
  std::filesystem::path book;
  std::filesystem::path lock;
};

// The book's JSON text for the wallet and account: the stored book, or the empty book
// {"contacts":[],"revision":null} when none was ever written.
Outcome<Secret> read_local_contacts(const SecureStorageProvider& provider,
                                    const std::filesystem::path& vault_path, const Wallet& wallet,
                                    std::string_view server_wallet_id);

// Replaces the book with the given contact list (a JSON array of contacts) when the stored
// revision is expected_revision (none for a book never written). Answers the stored book's
// JSON text with its new revision. The list text is wiped on every path.
// A stored book whose key no keyring of the user holds any more ("unavailable: the contact
// book's key is missing from the operating-system keyring") can never be opened again: a write
// without an expected revision moves its file aside, kept as "<book file>.unreadable-<hex>",
// and starts a new book under a new key. A book whose key is in another keyring than the
// default ("unavailable: the contact book's key is in a keyring other than the default one"),
// or in a locked one, is left as it is and the write refused.
Outcome<Secret> write_local_contacts(const SecureStorageProvider& provider,
                                     const std::filesystem::path& vault_path, const Wallet& wallet,
                                     std::string_view server_wallet_id,
                                     std::optional<std::string_view> expected_revision,
                                     Secret contacts_json);

// The pieces of the two operations.

// Creates "contacts-v2" beside the vault file; the book and lock file paths of a context.
Outcome<Paths> contact_paths(const SecureStorageProvider& provider,
                             const std::filesystem::path& vault_path, std::string_view context);

// "VELMORANT-LOCAL-CONTACTS-v2", the wallet id, the device public key (lowercase hex) and the
// server wallet id, joined by line feeds.
Outcome<std::string> context(const Wallet& wallet, std::string_view server_wallet_id);

// XORs the key mask (HMAC-SHA-256 under the device secret) into a 32-byte buffer.
Outcome<void> mask(const Wallet& wallet, std::string_view context, std::span<std::uint8_t> buffer);

// context, revision and provider identifier joined by line feeds.
std::string aad(std::string_view context, std::string_view revision, std::string_view provider_id);

// Encrypts a book that carries its revision. With a current envelope its key and `wrapped`
// handle are reused; without one a new key is drawn and protected.
Outcome<Envelope> seal_book(const SecureStorageProvider& provider, const Wallet& wallet,
                            std::string_view context, const Book& book, const Envelope* current);

// Decrypts and checks an envelope: the book, or "unavailable".
Outcome<Book> open_book(const SecureStorageProvider& provider, const Wallet& wallet,
                        std::string_view context, const Envelope& envelope);

// The envelope in the book file; none when there is no file.
Outcome<std::optional<Envelope>> read_envelope(const std::filesystem::path& book_path);

// Replaces the book file through a temporary file, a flush and a rename; then flushes the
// directory.
Outcome<void> atomic_write(const std::filesystem::path& book_path, const Envelope& envelope);

// count bytes from the operating system's entropy source.
Outcome<Secret> random(std::size_t count);

}  // namespace velmorant::contacts_store
