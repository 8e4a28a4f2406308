/*
 * Keeps contact books in encrypted files, one for each combination of wallet id, device key and
 * server wallet id. These three form the context text, which names the file and is bound into the
 * key handle, the key mask and the authenticated data. A random data key seals the book's JSON;
 * the key provider receives that key only after it is masked with a value derived from the device
 * key. A read takes the lock, loads the envelope and opens it. A write also compares revisions,
 * seals, replaces the file and reads it back before it answers, all under one lock.
 */
#include "vault/contacts_store.hpp"

#include <array>
#include <cerrno>

#include "common/aead.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/random.hpp"
#include "secure_storage/missing_key.hpp"
#include "vault/contact_rules.hpp"
#include "vault/hex_text.hpp"
#include "vault/store_files.hpp"

namespace velmorant::contacts_store {
namespace {

// Stored books depend on both tags. Another context tag gives another file name, so an existing
// book is no longer found; another mask tag gives another mask, so its key no longer comes out
// right.
constexpr std::string_view kContextTag = "VELMORANT-LOCAL-CONTACTS-v2";
constexpr std::string_view kMaskTag = "VELMORANT-CONTACTS-KEY-MASK-v2";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
// Written as 64 hex digits, the length that open_book and write_local_contacts require of a
// revision.
constexpr std::size_t kRevisionBytes = 32;

const auto kUnavailable = std::unexpected(Code::unavailable);
const auto kInvalid = std::unexpected(Code::invalid);
const auto kConflict = std::unexpected(Code::conflict);

// Why a book is unavailable, in words that name no file and hold nothing of the book.
constexpr std::string_view kDamaged = "the contact book file is damaged";
// A failed decryption cannot tell altered bytes from a wrong key, so the message names both
// causes.
constexpr std::string_view kNotThisWallet = "the contact book file is damaged or belongs to another wallet";
constexpr std::string_view kOtherProtection = "the contact book was stored under another key protection";
constexpr std::string_view kTooLarge = "the contact book file is too large";
constexpr std::string_view kNoRandom = "the system's random source failed";
constexpr std::string_view kNotReadBack = "the contact book did not read back as written";
// key_missing compares a failure's cause with this text, and a match lets a write replace the
// book. No other failure may use the same words.
constexpr std::string_view kKeyMissing = "the contact book's key is missing from the operating-system keyring";
constexpr std::string_view kKeyInOtherKeyring = "the contact book's key is in a keyring other than the default one";
// A book whose key is missing is moved to "<book file>.unreadable-<16 hex digits>" beside it.
constexpr int kSetAsideAttempts = 4;

std::unexpected<Failure> unavailable(std::string_view cause) {
  return std::unexpected(Failure(Code::unavailable, std::string(cause)));
}
std::unexpected<Failure> unavailable(const SecurityError& error) { return unavailable(error.message()); }
std::unexpected<Failure> unavailable_storage(std::error_code error) {
  return std::unexpected(storage_failure(error));
}
std::unexpected<Failure> no_protection() { return unavailable(SecurityError::os_protection_unavailable()); }

std::string digest_hex(std::string_view text) { return codec::hex_encode(hash::sha256(as_bytes(text))); }

// The device key of the unlocked wallet: its public key and 32-byte secret.
const ed25519::SigningKey& device_key(const Wallet& wallet) { return wallet.private_wallet.device_key; }

// The data key from the keychain-held masked key of an envelope's handle.
Outcome<Secret> unwrap_data_key(const SecureStorageProvider& provider, const Wallet& wallet,
                                std::string_view context, std::string_view wrapped_b64) {
  // open_book makes the same checks, but seal_book also comes here, with the envelope it was
  // given.
  const auto handle = codec::base64_decode(wrapped_b64);
  if (!handle || handle->empty() || handle->size() > kMaxWrapped) return unavailable(kDamaged);
  auto key = provider.unprotect_key(*handle, context);
  if (!key) {
    // The default keyring does not give the key: every keyring is searched before the key is
    // called missing (a locked one keeps the provider's own text).
    const SecurityError why =
        secure_storage::explain_unprotect_failure(provider, *handle, context, std::move(key.error()));
    if (why.is(SecurityError::Kind::WalletKeyMissing)) return unavailable(kKeyMissing);
    if (why.is(SecurityError::Kind::WalletKeyInOtherKeyring)) return unavailable(kKeyInOtherKeyring);
    return unavailable(why);
  }
  // The provider gave back the masked key; masking it again in place restores the data key.
  // Another wallet's mask goes unnoticed at this point and yields a wrong key, which aead::open
  // then refuses.
  if (key->size() != kKeySize || !mask(wallet, context, key->bytes())) return unavailable(kNotThisWallet);
  return std::move(*key);
}

// The compact JSON of a book, or "unavailable".
Outcome<Secret> book_json(const Book& book) {
  auto text = write_book(book);
  if (!text) return kUnavailable;
  return std::move(*text);
}

// Holds the book's lock for the length of an operation. A read locks what it can in a folder
// it cannot write in.
Outcome<store_files::HeldLock> take_lock(const Paths& paths, bool read_only) {
  auto lock = read_only ? store_files::lock_for_reading(paths.lock) : store_files::lock_exclusive(paths.lock);
  if (!lock) {
    // Failing to open the lock file is a storage error and keeps its cause; a failure at another
    // stage is answered as a conflict.
    if (lock.error().stage == store_files::LockFailure::Stage::open) return unavailable_storage(lock.error().error);
    return kConflict;
  }
  return std::move(*lock);
}

// The stored book, none when no file exists.
Outcome<std::optional<Book>> load(const SecureStorageProvider& provider, const Wallet& wallet,
                                  std::string_view context, const Paths& paths,
                                  std::optional<Envelope>* envelope_out = nullptr) {
  // Three results are kept apart: a failure, success without a book when there is no file, and the
  // opened book. Callers test the outer result first, then the inner one.
  auto envelope = read_envelope(paths.book);
  if (!envelope) return std::unexpected(envelope.error());
  if (!*envelope) return std::optional<Book>();
  auto book = open_book(provider, wallet, context, **envelope);
  if (!book) return std::unexpected(book.error());
  // Handed out only once the book has opened. After a failed load the caller's envelope is still
  // empty, and seal_book then makes a new key instead of reusing the old handle.
  if (envelope_out != nullptr) *envelope_out = std::move(*envelope);
  return std::optional<Book>(std::move(*book));
}

// The stored book cannot be opened because no keyring of the user holds its key any more.
bool key_missing(const Failure& failure) { return failure.code == Code::unavailable && failure.cause == kKeyMissing; }

// Moves a book file that can never be opened again out of the book's name, to a name of its own
// beside it that nothing else uses and nothing cleans up: it is kept, never replaced or deleted.
Outcome<void> set_aside(const std::filesystem::path& book_path) {
  for (int attempt = 0; attempt < kSetAsideAttempts; ++attempt) {
    // Each attempt draws a new suffix, 8 bytes for the 16 hex digits of the name.
    auto suffix = random(8);
    if (!suffix) return std::unexpected(suffix.error());
    auto moved = store_files::move_aside(book_path, store_files::aside_path(book_path, suffix->bytes()));
    if (moved) return {};
    // Only a name already in use is worth another attempt; a different error would not go away
    // with a new suffix.
    if (moved.error() != std::errc::file_exists) return unavailable_storage(moved.error());
  }
  return unavailable_storage(std::make_error_code(std::errc::file_exists));
}

// The book of a wallet and account for one operation: its context, its paths and its lock.
struct LockedBook {
  // The lock lasts as long as this record does, so a caller keeps it in scope until its last
  // access to the file.
  std::string context;
  Paths paths;
  store_files::HeldLock lock;
};

Outcome<LockedBook> open_locked(const SecureStorageProvider& provider, const std::filesystem::path& vault_path,
                                const Wallet& wallet, std::string_view server_wallet_id, bool read_only) {
  // The order matters: the paths are derived from the context, and contact_paths creates the
  // folder in which the lock file is then opened.
  auto context_text = context(wallet, server_wallet_id);
  if (!context_text) return std::unexpected(context_text.error());
  auto paths = contact_paths(provider, vault_path, *context_text);
  if (!paths) return std::unexpected(paths.error());
  auto lock = take_lock(*paths, read_only);
  if (!lock) return std::unexpected(lock.error());
  return LockedBook{std::move(*context_text), std::move(*paths), std::move(*lock)};
}

}  // namespace

// A damaged file gives "unavailable: the contact book file is damaged"; the other two codes are
// given bare, even if a cause is present.
std::string answer_text(const Failure& failure) {
  std::string text(code_text(failure.code));
  if (failure.code == Code::unavailable && !failure.cause.empty()) {
    text += ": ";
    text += failure.cause;
  }
  return text;
}

Failure storage_failure(std::error_code error) {
  // Given its own wording so that an oversized file reads the same here as in the size checks of
  // read_envelope and atomic_write.
  if (error.value() == EFBIG) return Failure(Code::unavailable, std::string(kTooLarge));
  return Failure(Code::unavailable, SecurityError::storage(error).message());
}

std::string_view code_text(Code code) noexcept {
  switch (code) {
    case Code::unavailable: return "unavailable";
    case Code::invalid: return "invalid";
    case Code::conflict: return "conflict";
  }
  return "unavailable";
}

Outcome<std::string> context(const Wallet& wallet, std::string_view server_wallet_id) {
  const std::string& wallet_id = wallet.public_info.wallet_id;
  // Both ids have a fixed shape without line breaks, and the key is hex, so the lines of the
  // context cannot run into one another and different identities give different texts.
  if (!is_uuid_shape(server_wallet_id) || !vault::is_hex_text(wallet_id, 32)) return kUnavailable;
  std::string out(kContextTag);
  out += '\n';
  out += wallet_id;
  out += '\n';
  out += codec::hex_encode(device_key(wallet).public_key());
  out += '\n';
  out += server_wallet_id;
  return out;
}

Outcome<Paths> contact_paths(const SecureStorageProvider& provider,
                             const std::filesystem::path& vault_path, std::string_view context_text) {
  // Checked before the folder is made, so that nothing is created on disk when the provider is not
  // enabled.
  if (!provider.is_enabled()) return no_protection();
  // A bare file name has no parent path, and going on would put the folder in the current
  // directory.
  if (!vault_path.has_parent_path()) return kUnavailable;
  const auto directory = vault_path.parent_path() / kDirectory;
  if (auto made = store_files::create_directories(directory); !made) return unavailable_storage(made.error());
  // The digest gives a name of fixed length that shows none of the ids. The book and its lock
  // share it and differ in the extension.
  const std::string name = digest_hex(context_text);
  return Paths{directory / (name + ".json"), directory / (name + ".lock")};
}

// XORs the key in place with an HMAC over the context, keyed by the device key's seed. The same
// call masks and unmasks: a byte 0x5A under the mask byte 0x0F becomes 0x55, and a second pass
// gives 0x5A again. What the keyring holds therefore does not yield the data key without the
// wallet's seed.
Outcome<void> mask(const Wallet& wallet, std::string_view context_text, std::span<std::uint8_t> buffer) {
  if (buffer.size() != kKeySize) return kUnavailable;
  Secret message;
  message.append(kMaskTag);
  // The zero byte marks where the tag ends and the context begins.
  message.push_back('\0');
  message.append(context_text);
  const Secret m = hash::hmac_sha256(device_key(wallet).seed(), message.bytes());
  if (m.size() != kKeySize) return kUnavailable;
  for (std::size_t i = 0; i < kKeySize; ++i) buffer[i] ^= m.data()[i];
  return {};
}

// The revision and provider stand in the envelope unencrypted. As authenticated data they are tied
// to the ciphertext, so changing either one in the file makes the decryption fail. seal_book and
// open_book must build this text identically.
std::string aad(std::string_view context_text, std::string_view revision, std::string_view provider_id) {
  std::string out(context_text);
  out += '\n';
  out += revision;
  out += '\n';
  out += provider_id;
  return out;
}

Outcome<Secret> random(std::size_t count) {
  auto bytes = os_random::secret(count);
  if (!bytes) return unavailable(kNoRandom);
  return std::move(*bytes);
}

// With a current envelope its data key and handle are used again; with null a new key is made and
// given to the provider. Nothing is written to the book file here, so a failure leaves the stored
// book as it was.
Outcome<Envelope> seal_book(const SecureStorageProvider& provider, const Wallet& wallet,
                            std::string_view context_text, const Book& book, const Envelope* current) {
  // open_book refuses a book without a revision, so one is not sealed in the first place.
  if (!book.revision) return kUnavailable;
  auto json = book_json(book);
  if (!json) return std::unexpected(json.error());
  // Answered as invalid, since it is the caller's list that is too long and not the storage that
  // failed.
  if (json->size() > kMaxBookJson) return kInvalid;

  Envelope out;
  Secret data_key;
  if (current != nullptr) {
    auto key = unwrap_data_key(provider, wallet, context_text, current->wrapped);
    if (!key) return std::unexpected(key.error());
    data_key = std::move(*key);
    // The handle is carried over unchanged, so a normal update does not ask the provider to
    // protect another key.
    out.wrapped = current->wrapped;
  } else {
    auto key = random(kKeySize);
    if (!key) return std::unexpected(key.error());
    data_key = std::move(*key);
    // mask works in place, and the plain key is still needed to seal the book below, so a copy is
    // masked.
    Secret masked = data_key.clone();
    if (!mask(wallet, context_text, masked.bytes())) return kUnavailable;
    auto handle = provider.protect_key(masked.bytes(), context_text);
    if (!handle) return unavailable(handle.error());
    out.wrapped = codec::base64_encode(*handle);
  }
  if (data_key.size() != kKeySize) return kUnavailable;

  // The data key stays the same from one write to the next, so each sealing needs a fresh nonce:
  // repeating one under the same key would break the encryption's guarantees.
  auto nonce = random(kNonceSize);
  if (!nonce) return std::unexpected(nonce.error());
  out.provider = provider.protection_identifier();
  out.revision = *book.revision;
  const std::string additional = aad(context_text, out.revision, out.provider);
  auto sealed = aead::seal(data_key.bytes(), nonce->bytes(), as_bytes(additional), json->bytes());
  if (!sealed) return unavailable(SecurityError::crypto_failed());
  out.version = kEnvelopeVersion;
  out.nonce = codec::base64_encode(nonce->bytes());
  out.ciphertext = codec::base64_encode(*sealed);
  return out;
}

// Checks run from cheap to costly. Version, provider, revision and the sizes of the decoded parts
// are settled before the keyring is asked for the key, and the contents are parsed only after
// decryption has authenticated them.
Outcome<Book> open_book(const SecureStorageProvider& provider, const Wallet& wallet,
                        std::string_view context_text, const Envelope& envelope) {
  if (envelope.version != kEnvelopeVersion) return unavailable(kDamaged);
  if (!provider.is_enabled()) return no_protection();
  const std::string provider_id = provider.protection_identifier();
  // Tested ahead of the decryption, which would also fail but could not say that another key
  // protection is the reason.
  if (envelope.provider != provider_id) return unavailable(kOtherProtection);
  if (!vault::is_hex_text(envelope.revision, 64)) return unavailable(kDamaged);
  const auto handle = codec::base64_decode(envelope.wrapped);
  if (!handle || handle->empty() || handle->size() > kMaxWrapped) return unavailable(kDamaged);
  const auto nonce = codec::base64_decode(envelope.nonce);
  if (!nonce || nonce->size() != kNonceSize) return unavailable(kDamaged);
  const auto ciphertext = codec::base64_decode(envelope.ciphertext);
  if (!ciphertext || ciphertext->size() > kMaxCiphertext) return unavailable(kDamaged);

  auto data_key = unwrap_data_key(provider, wallet, context_text, envelope.wrapped);
  if (!data_key) return std::unexpected(data_key.error());
  const std::string additional = aad(context_text, envelope.revision, provider_id);
  const auto plaintext = aead::open(data_key->bytes(), *nonce, as_bytes(additional), *ciphertext);
  if (!plaintext) return unavailable(kNotThisWallet);

  auto book = read_book(plaintext->view());
  if (!book) return unavailable(kDamaged);
  // The revision inside the book must be present and equal the one outside. write_local_contacts
  // relies on this when it reads the stored revision without testing for it.
  if (!book->revision || *book->revision != envelope.revision) return unavailable(kDamaged);
  // The same rules as for a write, so a book that opens is one that could have been stored; a
  // breach here counts as damage, not as invalid input.
  if (!validate_contacts(book->contacts)) return unavailable(kDamaged);
  return std::move(*book);
}

Outcome<std::optional<Envelope>> read_envelope(const std::filesystem::path& book_path) {
  auto bytes = store_files::read_bounded(book_path, kMaxFile);
  if (!bytes) return unavailable_storage(bytes.error());
  // No file is a success with an empty inner value, which load passes on as "no book yet".
  if (!*bytes) return std::optional<Envelope>();
  if ((*bytes)->size() > kMaxFile) return unavailable(kTooLarge);
  auto envelope = read_envelope_json(as_text(**bytes));
  if (!envelope) return unavailable(kDamaged);
  return std::optional<Envelope>(std::move(*envelope));
}

// Puts the whole envelope in a temporary file that replaces the book, so the book's name is not
// written to piece by piece. It takes no lock itself; write_local_contacts holds it.
Outcome<void> atomic_write(const std::filesystem::path& book_path, const Envelope& envelope) {
  const auto text = write_envelope(envelope);
  if (!text) return kUnavailable;
  if (text->size() > kMaxFile) return unavailable(kTooLarge);
  const auto name = random(16);
  if (!name) return std::unexpected(name.error());
  // Gives "<digest>.<32 hex digits>.tmp" in the book's own folder. The random part keeps it clear
  // of files that interrupted writes left, and the shared folder keeps both names on one file
  // system.
  const auto temp = book_path.parent_path() /
                    (book_path.stem().string() + "." + codec::hex_encode(name->bytes()) + ".tmp");
  if (auto replaced = store_files::replace_file(temp, book_path, as_bytes(*text)); !replaced)
    return unavailable_storage(replaced.error());
  // Makes the changed directory entry durable. A failure is reported although the new book already
  // stands under its name.
  if (auto flushed = store_files::flush_directory(book_path.parent_path()); !flushed)
    return unavailable_storage(flushed.error());
  return {};
}

Outcome<Secret> read_local_contacts(const SecureStorageProvider& provider,
                                    const std::filesystem::path& vault_path, const Wallet& wallet,
                                    std::string_view server_wallet_id) {
  // The result owns the lock, so it has to outlive the load below; the two references point into
  // it.
  const auto opened = open_locked(provider, vault_path, wallet, server_wallet_id, true);
  if (!opened) return std::unexpected(opened.error());
  const std::string& context_text = opened->context;
  const Paths& paths = opened->paths;

  auto stored = load(provider, wallet, context_text, paths);
  if (!stored) return std::unexpected(stored.error());
  // A missing file reads as an empty book with a null revision, which tells the caller to send its
  // first write without an expected revision.
  if (!*stored) return Secret::copy_of(kEmptyBookJson);
  return book_json(**stored);
}

Outcome<Secret> write_local_contacts(const SecureStorageProvider& provider,
                                     const std::filesystem::path& vault_path, const Wallet& wallet,
                                     std::string_view server_wallet_id,
                                     std::optional<std::string_view> expected_revision,
                                     Secret contacts_json) {
  // The input is checked in full before the lock is taken or the keyring is used, so a bad list
  // costs no file access.
  if (contacts_json.size() > kMaxListText) return kInvalid;
  if (expected_revision && !vault::is_hex_text(*expected_revision, 64)) return kInvalid;
  auto list = read_contact_list(contacts_json.view());
  // The list now has its own copies, so the incoming text is emptied before the slower steps, and
  // on the failure path too.
  contacts_json.clear();
  if (!list) return kInvalid;
  if (!validate_contacts(*list)) return kInvalid;

  const auto opened = open_locked(provider, vault_path, wallet, server_wallet_id, false);
  if (!opened) return std::unexpected(opened.error());
  const std::string& context_text = opened->context;
  const Paths& paths = opened->paths;

  std::optional<Envelope> current;
  // Loaded under the exclusive lock that is held to the end, so no other holder of this lock can
  // change the book between the revision check and the replacement.
  auto stored = load(provider, wallet, context_text, paths, &current);
  // A book whose key no keyring holds any more can never be opened again. A write that expects
  // no book (what the caller sends once told so) starts a new book under a new key, and the old
  // file is kept beside it. With its key present, elsewhere or locked, the book stays as it is.
  const bool replace_unreadable = !stored && key_missing(stored.error()) && !expected_revision;
  if (replace_unreadable) stored = std::optional<Book>();
  if (!stored) return std::unexpected(stored.error());

  // Optimistic concurrency: the caller must name exactly the revision on disk.
  if (*stored) {
    // A book on disk with no expected revision is a conflict as well: a caller who believes there
    // is no book must not overwrite one.
    if (!expected_revision || *expected_revision != *(*stored)->revision) return kConflict;
  } else if (expected_revision) {
    // The caller names a revision, but no book is there to carry it.
    return kConflict;
  }

  // Random and not derived from the contents, so storing the same list twice still gives two
  // revisions, and a caller holding the first gets a conflict.
  auto revision_bytes = random(kRevisionBytes);
  if (!revision_bytes) return std::unexpected(revision_bytes.error());
  Book next(std::move(*list), codec::hex_encode(revision_bytes->bytes()));

  auto envelope = seal_book(provider, wallet, context_text, next, current ? &*current : nullptr);
  if (!envelope) return std::unexpected(envelope.error());
  // The unreadable file is moved only after the new book is sealed, so a failure of the keyring or
  // the random source leaves it where it was.
  if (replace_unreadable) {
    if (auto moved = set_aside(paths.book); !moved) return std::unexpected(moved.error());
  }
  if (auto written = atomic_write(paths.book, *envelope); !written) return std::unexpected(written.error());
  // Under the book's lock: temporary files beside it are what interrupted writes left.
  store_files::remove_leftover_temporaries(paths.book);

  // Read the book back as any later reader will see it.
  auto reread = load(provider, wallet, context_text, paths);
  if (!reread) return std::unexpected(reread.error());
  if (!*reread) return unavailable(kNotReadBack);
  auto expected_json = book_json(next);
  auto stored_json = book_json(**reread);
  // Comparing the written texts covers the contacts, their order and the revision in one step.
  if (!expected_json || !stored_json || !expected_json->equals(*stored_json)) return unavailable(kNotReadBack);
  // The answer is the text that came back from disk, with the new revision the caller needs for
  // its next write.
  return std::move(*stored_json);
}

}  // namespace velmorant::contacts_store
