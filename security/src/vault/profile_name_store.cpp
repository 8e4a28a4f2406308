/*
 * Keeps a wallet's approved display name in an encrypted file and proves it again each time it is
 * opened. The wallet's id and device key form a context text that names the file, is given to the
 * provider that protects the data key, and is authenticated with the ciphertext. Reading goes from
 * envelope to data key to label to grant check. Writing checks the new label first, takes the
 * record's lock, reuses or creates the data key, and opens its own result before replacing the
 * file. The lock must be held from reading the old record until the new one is in place.
 */
#include "vault/profile_name_store.hpp"

#include "common/aead.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/json.hpp"
#include "common/random.hpp"
#include "common/wipe.hpp"
#include "secure_storage/missing_key.hpp"
#include "vault/hex_text.hpp"
#include "vault/json_text_writer.hpp"
#include "vault/store_files.hpp"
#include "vault/strict_record.hpp"

namespace velmorant::profile_name_store {
namespace {

constexpr std::string_view kContextTag = "VELMORANT-LOCAL-PROFILE-NAME-v1";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
// A record whose key is gone is moved to "<record>.unreadable-<16 hex digits>" beside it.
constexpr std::size_t kAsideSuffixBytes = 8;
// Attempts are used up only by names already taken; any other failure ends set_aside at once.
constexpr int kSetAsideAttempts = 4;

std::unexpected<SecurityError> refuse() { return fail(SecurityError::invalid_signing_request()); }

// A record whose bytes are not what a write makes (edited, cut, or another record's): the
// reader's own message would quote the file, so the answer names the record and quotes nothing.
std::unexpected<SecurityError> damaged(std::string_view record = {}) {
  // With "struct Label" the text reads "the display-name record is damaged (struct Label)";
  // without a record name the brackets are left out.
  std::string text = "the display-name record is damaged";
  if (!record.empty()) text += " (" + std::string(record) + ")";
  return fail(SecurityError::serialization(std::move(text)));
}

// The parsed JSON holds its own copies of the label's texts. Wiping in the destructor covers the
// early returns of read_label_json as well as its success.
struct WipedDocument {
  json::Value value;
  ~WipedDocument() { strict_record::wipe_strings(value); }
};

// Moves a record that can never be opened again out of the record's name, to a name of its own
// beside it that nothing else uses and nothing cleans up: it is kept, never replaced or deleted.
Result<void> set_aside(const std::filesystem::path& record_path) {
  for (int attempt = 0; attempt < kSetAsideAttempts; ++attempt) {
    auto suffix = random(kAsideSuffixBytes);
    if (!suffix) return fail(suffix.error());
    auto moved = store_files::move_aside(record_path, store_files::aside_path(record_path, suffix->bytes()));
    if (moved) return {};
    // Only a taken name is worth another random suffix. The move must fail on an existing target
    // rather than overwrite it, since that file may be an older record kept aside.
    if (moved.error() != std::errc::file_exists) return fail(SecurityError::storage(moved.error()));
  }
  return fail(SecurityError::storage(std::make_error_code(std::errc::file_exists)));
}

struct Opened {
  Label label;
  Secret key;
};

// Decrypts and checks a record, keeping its data key for a rewrite.
Result<Opened> open_with_key(const SecureStorageProvider& provider, std::string_view context_text,
                             const Envelope& envelope, const PublicWalletInfo& wallet, ByteView trust_key) {
  // The key comes first, so a missing or locked key is reported as such even when the nonce or
  // ciphertext is also unreadable. write_display_name depends on telling these cases apart.
  auto key = unwrap_key(provider, context_text, envelope);
  if (!key) return fail(key.error());
  const auto nonce = codec::base64_decode(envelope.nonce);
  const auto ciphertext = codec::base64_decode(envelope.ciphertext);
  if (!nonce || !ciphertext || nonce->size() != kNonceSize || ciphertext->size() > kMaxCiphertext)
    return damaged();
  // The context and provider are rebuilt from the caller's wallet and the envelope, not taken from
  // the ciphertext. A record copied under another wallet's file name therefore meets a different
  // context and does not open.
  const std::string additional = aad(context_text, envelope.provider);
  const auto plaintext = aead::open(key->bytes(), *nonce, as_bytes(additional), *ciphertext);
  if (!plaintext) return damaged();
  auto label = read_label_json(plaintext->view());
  if (!label) return damaged("struct Label");
  // Decryption shows only that the data key was used; the service's approval of this name for this
  // device is established here.
  if (auto checked = checked_label(*label, wallet, trust_key); !checked) return fail(checked.error());
  return Opened{std::move(*label), std::move(*key)};
}

}  // namespace

Label::Label(std::string_view name_, std::string_view salt_, std::string_view payload_,
             std::string_view signature_)
    : name(name_), salt(salt_), payload(payload_), signature(signature_) {}

// The members are already empty strings when the body runs, so the assignment has valid targets.
Label::Label(Label&& other) noexcept { *this = std::move(other); }

Label& Label::operator=(Label&& other) noexcept {
  if (this != &other) {
    // A plain string move may leave a short text's characters behind in the source, so each text
    // goes through move_wiped.
    move_wiped(name, other.name);
    move_wiped(salt, other.salt);
    move_wiped(payload, other.payload);
    move_wiped(signature, other.signature);
  }
  return *this;
}

Label::~Label() {
  wipe_string(name);
  wipe_string(salt);
  wipe_string(payload);
  wipe_string(signature);
}

std::expected<Envelope, std::string> read_envelope_json(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  strict_record::Reader r(*parsed, "struct Envelope",
                          {{"version"}, {"provider"}, {"wrapped"}, {"nonce"}, {"ciphertext"}});
  Envelope e;
  // A version that fits in 8 bits is accepted here, for example 2; unwrap_key is where it must
  // equal kEnvelopeVersion.
  if (auto v = r.u8(0)) e.version = *v;
  std::string* const texts[] = {&e.provider, &e.wrapped, &e.nonce, &e.ciphertext};
  // Member 0 is the version, so text i is member i + 1: provider is 1 and ciphertext is 4.
  for (std::size_t i = 0; i < 4; ++i)
    if (const std::string* t = r.string(i + 1)) *texts[i] = *t;
  if (!r.ok()) return std::unexpected(*r.error());
  return e;
}

std::expected<Label, std::string> read_label_json(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  WipedDocument doc{std::move(*parsed)};
  strict_record::Reader r(doc.value, "struct Label", {{"name"}, {"salt"}, {"payload"}, {"signature"}});
  Label label;
  std::string* const texts[] = {&label.name, &label.salt, &label.payload, &label.signature};
  for (std::size_t i = 0; i < 4; ++i)
    if (const std::string* t = r.string(i)) texts[i]->assign(*t);
  if (!r.ok()) return std::unexpected(*r.error());
  return label;
}

std::optional<std::string> write_envelope(const Envelope& e) {
  json_text::Writer w;
  w.begin_object();
  w.key("version");
  w.number(static_cast<std::uint64_t>(e.version));
  w.key("provider");
  w.string(e.provider);
  w.key("wrapped");
  w.string(e.wrapped);
  w.key("nonce");
  w.string(e.nonce);
  w.key("ciphertext");
  w.string(e.ciphertext);
  w.end_object();
  auto text = std::move(w).finish();
  if (!text) return std::nullopt;
  // The envelope carries only wrapped or encrypted data, so it may be copied into an ordinary
  // string; write_label keeps its text in a Secret.
  return std::string(text->view());
}

std::optional<Secret> write_label(const Label& label) {
  json_text::Writer w;
  w.begin_object();
  w.key("name");
  w.string(label.name);
  w.key("salt");
  w.string(label.salt);
  w.key("payload");
  w.string(label.payload);
  w.key("signature");
  w.string(label.signature);
  w.end_object();
  return std::move(w).finish();
}

Result<std::string> context(const PublicWalletInfo& wallet) {
  // The id has a fixed length and no line feed, so the joined text splits in one way. It is used
  // as spelled: the same digits in the other case give another context and another file, so
  // callers must keep to one spelling.
  if (!vault::is_hex_text(wallet.wallet_id, 32) || wallet.device_public_key.empty()) return refuse();
  std::string out(kContextTag);
  out += '\n';
  out += wallet.wallet_id;
  out += '\n';
  out += wallet.device_public_key;
  return out;
}

Result<std::filesystem::path> display_name_path(const std::filesystem::path& vault_path,
                                                std::string_view context_text) {
  // A bare "wallet.dat" has no parent and is refused, while "/a/wallet.dat" leads to
  // "/a/display-names-v1/" and a name of 64 hex digits plus ".json".
  if (!vault_path.has_parent_path()) return refuse();
  return vault_path.parent_path() / kDirectory /
         (codec::hex_encode(hash::sha256(as_bytes(context_text))) + ".json");
}

std::string aad(std::string_view context_text, std::string_view provider_id) {
  std::string out(context_text);
  out += '\n';
  out += provider_id;
  return out;
}

Result<Secret> random(std::size_t count) {
  auto bytes = os_random::secret(count);
  if (!bytes) return fail(SecurityError::crypto_failed());
  return std::move(*bytes);
}

// A valid signature alone is not enough, since the grant could be for another device or another
// name; the key comparison and the recomputed commitment rule these out. Expiry is not compared
// with a clock, so a stored label still opens long after its grant's 15 seconds.
Result<void> checked_label(const Label& label, const PublicWalletInfo& wallet, ByteView trust_key) {
  auto grant = verify_profile_name_grant(label.payload, label.signature, trust_key);
  if (!grant) return fail(grant.error());
  if (grant->device_public_key != wallet.device_public_key) return refuse();
  auto commitment = profile_name_commitment(label.name, label.salt);
  if (!commitment) return fail(commitment.error());
  if (*commitment != grant->name_commitment) return refuse();
  return {};
}

Result<Secret> unwrap_key(const SecureStorageProvider& provider, std::string_view context_text,
                          const Envelope& envelope) {
  if (!provider.is_enabled()) return refuse();
  if (envelope.version != kEnvelopeVersion) return damaged();
  // A handle means something only to the provider that made it, so the identifiers are compared
  // before the handle is passed on.
  if (envelope.provider != provider.protection_identifier()) return refuse();
  const auto handle = codec::base64_decode(envelope.wrapped);
  if (!handle || handle->empty() || handle->size() > kMaxWrapped) return damaged();
  auto key = provider.unprotect_key(*handle, context_text);
  if (!key) {
    // The default keyring does not give the key: every keyring is searched before the key is
    // called missing (a locked one keeps the provider's own failure).
    SecurityError why = secure_storage::explain_unprotect_failure(provider, *handle, context_text, std::move(key.error()));
    // Keyring errors are translated into display-name errors here. write_display_name moves an old
    // record aside only on ProfileNameKeyMissing, so widening this mapping would widen what gets
    // set aside.
    if (why.is(SecurityError::Kind::WalletKeyMissing)) return fail(SecurityError::profile_name_key_missing());
    if (why.is(SecurityError::Kind::WalletKeyInOtherKeyring))
      return fail(SecurityError::profile_name_key_in_other_keyring());
    return fail(std::move(why));
  }
  if (key->size() != kKeySize) return refuse();  // the key wipes itself on the way out
  return std::move(*key);
}

Result<Label> open(const SecureStorageProvider& provider, std::string_view context_text,
                   const Envelope& envelope, const PublicWalletInfo& wallet, ByteView trust_key) {
  auto opened = open_with_key(provider, context_text, envelope, wallet, trust_key);
  if (!opened) return fail(opened.error());
  // Only the label leaves; the data key stays in the local result and is released with it.
  return std::move(opened->label);
}

Result<std::optional<Envelope>> read(const std::filesystem::path& record_path) {
  // A link, a file of another user or one over the size bound is a storage error, found before
  // anything is read.
  auto bytes = store_files::read_bounded(record_path, kMaxRecordFile);
  if (!bytes) return fail(SecurityError::storage(bytes.error()));
  // The outer result reports failure and the inner optional absence: a missing file is a success
  // holding nothing, which lets a first write go on.
  if (!*bytes) return std::optional<Envelope>();
  auto envelope = read_envelope_json(as_text(**bytes));
  if (!envelope) return damaged("struct Envelope");
  return std::optional<Envelope>(std::move(*envelope));
}

Result<std::optional<std::string>> read_display_name(const SecureStorageProvider& provider,
                                                     const std::filesystem::path& vault_path,
                                                     const PublicWalletInfo& wallet, ByteView trust_key) {
  const auto context_text = context(wallet);
  if (!context_text) return fail(context_text.error());
  const auto path = display_name_path(vault_path, *context_text);
  if (!path) return fail(path.error());
  auto envelope = read(*path);
  if (!envelope) return fail(envelope.error());
  if (!*envelope) return std::optional<std::string>();
  auto label = open(provider, *context_text, **envelope, wallet, trust_key);
  if (!label) return fail(label.error());
  // The name is copied out, and the label with its salt and grant is wiped on return.
  return std::optional<std::string>(label->name);
}

Result<void> write_display_name(const SecureStorageProvider& provider,
                                const std::filesystem::path& vault_path, const PublicWalletInfo& wallet,
                                ByteView trust_key, std::string_view name, std::string_view salt,
                                std::string_view payload, std::string_view signature) {
  if (!provider.is_enabled()) return refuse();
  const Label label(name, salt, payload, signature);
  // Checked before the disk is touched, so a refused label creates no directory or lock file.
  if (auto checked = checked_label(label, wallet, trust_key); !checked) return fail(checked.error());

  const auto context_text = context(wallet);
  if (!context_text) return fail(context_text.error());
  const auto path = display_name_path(vault_path, *context_text);
  if (!path) return fail(path.error());
  const auto directory = path->parent_path();
  if (auto made = store_files::create_directories(directory); !made)
    return fail(SecurityError::storage(made.error()));

  auto lock_path = *path;
  // Turns D.json into D.lock. The record itself cannot serve as the lock, because each write
  // replaces that file.
  lock_path.replace_extension(".lock");
  // Held by this local until the function returns, so the record read below is still the current
  // one when it is replaced.
  const auto lock = store_files::lock_exclusive(lock_path);
  if (!lock) {
    if (lock.error().stage == store_files::LockFailure::Stage::open)
      return fail(SecurityError::storage(lock.error().error));
    return refuse();
  }

  auto current = read(*path);
  if (!current) return fail(current.error());
  Envelope next;
  Secret data_key;
  // A record whose key no keyring holds any more can never be opened again: the new name goes into
  // a new record under a new key, and the old file is kept beside it. A record that does not open
  // for any other reason (its key elsewhere or locked, the file damaged) stays as it is and the
  // write fails.
  bool set_old_aside = false;
  if (*current) {
    auto opened = open_with_key(provider, *context_text, **current, wallet, trust_key);
    if (opened) {
      data_key = std::move(opened->key);
      // The handle and the key it gives stay paired, so a rewrite needs no new item from the
      // provider. Unwrapping has already shown that the old record's provider is the current one.
      next.wrapped = (*current)->wrapped;
    } else if (opened.error().is(SecurityError::Kind::ProfileNameKeyMissing)) {
      set_old_aside = true;
    } else {
      return fail(opened.error());
    }
  }
  // Reached for a first write or a lost key. The handle is made under the same context that
  // unwrap_key will present later.
  if (!*current || set_old_aside) {
    auto key = random(kKeySize);
    if (!key) return fail(key.error());
    auto handle = provider.protect_key(key->bytes(), *context_text);
    if (!handle) return fail(handle.error());
    data_key = std::move(*key);
    next.wrapped = codec::base64_encode(*handle);
  }

  // Must be drawn anew for each write: a rewrite keeps the old data key, and repeating a nonce
  // under one key would break the encryption.
  auto nonce = random(kNonceSize);
  if (!nonce) return fail(nonce.error());
  next.provider = provider.protection_identifier();
  const auto plaintext = write_label(label);
  if (!plaintext) return fail(SecurityError::serialization("the label is not valid UTF-8"));
  const std::string additional = aad(*context_text, next.provider);
  auto sealed = aead::seal(data_key.bytes(), nonce->bytes(), as_bytes(additional), plaintext->bytes());
  if (!sealed) return refuse();
  next.version = kEnvelopeVersion;
  next.nonce = codec::base64_encode(nonce->bytes());
  next.ciphertext = codec::base64_encode(*sealed);

  // Open the new record exactly as a later read will before it replaces the old one.
  auto reopened = open(provider, *context_text, next, wallet, trust_key);
  // The key was unwrapped again from next.wrapped, not taken from data_key, so a handle that does
  // not give its key back fails here while the old file is untouched.
  if (!reopened) return fail(reopened.error());
  if (reopened->name != name) return refuse();

  const auto text = write_envelope(next);
  if (!text) return fail(SecurityError::serialization("the envelope is not valid UTF-8"));
  auto temp_name = random(16);
  if (!temp_name) return fail(temp_name.error());
  // Placed in the record's own directory because a rename replaces a file in one step only within
  // one file system. The 16 random bytes give a name of the form D.<32 hex digits>.tmp.
  const auto temp = directory / (path->stem().string() + "." + codec::hex_encode(temp_name->bytes()) + ".tmp");
  // Left until the new record is encrypted, reopened and serialized, so a failure in those steps
  // leaves the old file under its own name.
  if (set_old_aside) {
    if (auto moved = set_aside(*path); !moved) return fail(moved.error());
  }
  if (auto replaced = store_files::replace_file(temp, *path, as_bytes(*text)); !replaced)
    return fail(SecurityError::storage(replaced.error()));
  // A rename changes the directory, not the file's contents, so the directory is flushed for the
  // new entry to survive a power loss.
  if (auto flushed = store_files::flush_directory(directory); !flushed)
    return fail(SecurityError::storage(flushed.error()));
  // Under the record's lock: temporary files beside it are what interrupted writes left.
  store_files::remove_leftover_temporaries(*path);
  return {};
}

}  // namespace velmorant::profile_name_store
