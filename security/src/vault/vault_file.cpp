/*
 * Writes and reads the vault file as JSON, and separately the secret payload that is encrypted
 * inside an entry. The file's records pass through json::Value and json::ObjectReader; a nested
 * reader hands its failure to its parent, and read_vault_file returns what the outermost one
 * holds. Reading settles only the shape, so check_accepted has to follow before the version, suite
 * and key derivation parameters can be relied on. The payload takes its own path through Secret
 * and secret_text, which keeps its texts out of ordinary strings and JSON values.
 */
#include "vault/vault_file.hpp"

#include <utility>

#include "vault/secret_text.hpp"

namespace velmorant::vault {

// Stored in entries and compared again by decrypt, so a changed text would stop existing
// password-only entries from opening.
std::string default_protection_provider() { return "password-only-test-v1"; }

json::Value to_json(const KdfMetadata& kdf) {
  json::Value out = json::Value::object();
  out["name"] = kdf.name;
  out["memory_kib"] = kdf.memory_kib;
  out["iterations"] = kdf.iterations;
  out["parallelism"] = kdf.parallelism;
  return out;
}

json::Value to_json(const VaultSecuritySettings& settings) {
  json::Value out = json::Value::object();
  // The to_json overloads of this namespace hide the outer ones from plain lookup, hence the full
  // name.
  out["auto_lock_by_wallet"] = velmorant::to_json(settings.auto_lock_by_wallet);
  return out;
}

json::Value to_json(const VaultEntry& entry) {
  json::Value out = json::Value::object();
  out["wallet_id"] = entry.wallet_id;
  out["public"] = velmorant::to_json(entry.public_info);
  out["salt"] = entry.salt;
  out["nonce"] = entry.nonce;
  out["ciphertext"] = entry.ciphertext;
  // A missing handle is written as null, so the member appears in every written entry.
  out["os_protected_key"] =
      entry.os_protected_key ? json::Value(*entry.os_protected_key) : json::Value(nullptr);
  out["protection_provider"] = entry.protection_provider;
  return out;
}

std::expected<std::string, std::string> write_vault_file(const VaultFile& file) {
  json::Value out = json::Value::object();
  out["version"] = file.version;
  out["crypto_suite"] = file.crypto_suite;
  out["kdf"] = to_json(file.kdf);
  json::Value wallets = json::Value::array();
  for (const auto& entry : file.wallets) wallets.push_back(to_json(entry));
  out["wallets"] = std::move(wallets);
  out["security"] = to_json(file.security);
  // The JSON library reports a string that is not valid UTF-8 by throwing; the exception ends here
  // and becomes the returned description.
  try {
    return json::write(out);
  } catch (const nlohmann::json::exception& ex) {
    return std::unexpected(std::string(ex.what()));
  }
}

namespace {

std::uint32_t read_u32(json::ObjectReader& r, std::string_view key) {
  // The upper bound makes the cast lossless. After a failure 0 merely fills the field, while the
  // failure itself stays in the reader.
  return static_cast<std::uint32_t>(r.required_uint(key, UINT32_MAX).value_or(0));
}

KdfMetadata read_kdf(json::ObjectReader& parent, const json::Value& value) {
  json::ObjectReader r(value, "KdfMetadata", json::UnknownKeys::Skip, {});
  KdfMetadata kdf;
  kdf.name = r.required_string("name").value_or("");
  kdf.memory_kib = read_u32(r, "memory_kib");
  kdf.iterations = read_u32(r, "iterations");
  kdf.parallelism = read_u32(r, "parallelism");
  // The record is returned even when reading failed and may then hold filler values. Handing the
  // error to the parent is what keeps them from being used, as the whole read then fails.
  if (auto err = r.finish()) parent.fail(*err);
  return kdf;
}

VaultSecuritySettings read_settings(json::ObjectReader& parent, const json::Value& value) {
  json::ObjectReader r(value, "VaultSecuritySettings", json::UnknownKeys::Skip, {});
  VaultSecuritySettings settings;
  // The member may be absent, which leaves the map empty.
  if (const json::Value* map = r.get("auto_lock_by_wallet")) {
    // A wallet id given twice keeps its later value; every value must be a policy name.
    auto read = auto_lock_map_from_json(*map);
    if (read) {
      settings.auto_lock_by_wallet = std::move(*read);
    } else {
      r.fail(read.error());
    }
  }
  if (auto err = r.finish()) parent.fail(*err);
  return settings;
}

VaultEntry read_entry(json::ObjectReader& parent, const json::Value& value) {
  json::ObjectReader r(value, "VaultEntry", json::UnknownKeys::Skip, {});
  VaultEntry entry;
  entry.wallet_id = r.required_string("wallet_id").value_or("");
  if (const json::Value* pub = r.required("public")) {
    auto info = public_wallet_info_from_json(*pub);
    if (info) {
      entry.public_info = std::move(*info);
    } else {
      r.fail(info.error());
    }
  }
  entry.salt = r.required_string("salt").value_or("");
  entry.nonce = r.required_string("nonce").value_or("");
  // Unlike the salt and nonce, an absent ciphertext does not fail the read and becomes an empty
  // text.
  entry.ciphertext = r.string_or("ciphertext", "");
  entry.os_protected_key = r.optional_string("os_protected_key");
  // An entry that names no provider is taken as password-only, the text decrypt expects when there
  // is no handle.
  entry.protection_provider = r.string_or("protection_provider", default_protection_provider());
  if (auto err = r.finish()) parent.fail(*err);
  return entry;
}

}  // namespace

std::expected<VaultFile, std::string> read_vault_file(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  const json::Value& value = *parsed;

  // Unknown members are skipped here and in the nested records. They are not kept in VaultFile, so
  // writing the file again drops them.
  json::ObjectReader r(value, "VaultFile", json::UnknownKeys::Skip, {});
  VaultFile file;
  file.version = static_cast<std::uint8_t>(r.required_int("version", 0, 255).value_or(0));
  file.crypto_suite = r.required_string("crypto_suite").value_or("");
  if (const json::Value* kdf = r.required("kdf")) file.kdf = read_kdf(r, *kdf);
  if (const json::Value* wallets = r.required("wallets")) {
    if (!wallets->is_array()) {
      r.fail("invalid type for `wallets`: " + json::type_phrase(*wallets) + ", expected a sequence");
    } else {
      for (const auto& element : *wallets) {
        // Reading stops at the first failure, and an entry is added only while the reader is still
        // ok, so a half-read entry never joins the list.
        if (!r.ok()) break;
        VaultEntry entry = read_entry(r, element);
        if (r.ok()) file.wallets.push_back(std::move(entry));
      }
    }
  }
  if (const json::Value* security = r.get("security")) file.security = read_settings(r, *security);
  // Failures collected so far become the result only at this point; no part of the file leaves the
  // function before it.
  if (auto err = r.finish()) return std::unexpected(*err);
  return file;
}

Result<void> check_accepted(const VaultFile& file) {
  // Each value must match exactly, not just reach a minimum: 65536 KiB passes and 131072 is
  // refused. Changing one of these constants therefore also shuts out files written with the old
  // one.
  if (file.version != kVaultVersion || file.crypto_suite != kVaultSuite || file.kdf.name != kKdfName ||
      file.kdf.memory_kib != kKdfMemoryKib || file.kdf.iterations != kKdfIterations ||
      file.kdf.parallelism != kKdfParallelism)
    return fail(SecurityError::unsupported_vault_format());
  return {};
}

bool append_private_payload(Secret& out, const PrivatePayload& payload) {
  // The key is copied without escaping, so it must be a plain name such as those below; only the
  // text goes through the JSON string writer.
  const auto member = [&](std::string_view key, const Secret& text, bool first) {
    if (!first) out.push_back(',');
    out.push_back('"');
    out.append(key);
    out.append(std::string_view("\":"));
    return secret_text::append_json_string(out, text.view());
  };
  out.push_back('{');
  // After a failed text the remaining members are skipped but the closing brace is still added. On
  // false, out therefore holds an incomplete object that the caller must discard, as
  // write_private_payload does.
  bool ok = member("mnemonic", payload.mnemonic, true);
  if (ok && payload.bip39_passphrase) ok = member("bip39_passphrase", *payload.bip39_passphrase, false);
  ok = ok && member("wallet_identity_private_key", payload.wallet_identity_private_key, false);
  ok = ok && member("transaction_private_key", payload.transaction_private_key, false);
  ok = ok && member("device_private_key", payload.device_private_key, false);
  out.push_back('}');
  return ok;
}

std::optional<Secret> write_private_payload(const PrivatePayload& payload) {
  Secret out;
  if (!append_private_payload(out, payload)) return std::nullopt;
  return out;
}

std::expected<PrivatePayload, std::string> read_private_payload(std::string_view plaintext) {
  auto members = secret_text::scan_object(plaintext);
  if (!members) return std::unexpected(members.error());

  std::optional<Secret> mnemonic, passphrase, identity, transaction, device;
  static constexpr std::string_view kRequired[] = {"mnemonic", "wallet_identity_private_key",
                                                   "transaction_private_key", "device_private_key"};
  // Maps a member name to the local that receives it. An optional that is still empty after the
  // loop marks a member that was absent or, for the passphrase, null.
  const auto slot = [&](std::string_view name) -> std::optional<Secret>* {
    if (name == "mnemonic") return &mnemonic;
    if (name == "bip39_passphrase") return &passphrase;
    if (name == "wallet_identity_private_key") return &identity;
    if (name == "transaction_private_key") return &transaction;
    if (name == "device_private_key") return &device;
    return nullptr;
  };

  // Names are compared among all members first: a repeated member fails the read.
  for (std::size_t i = 0; i < members->size(); ++i)
    for (std::size_t j = i + 1; j < members->size(); ++j)
      if ((*members)[i].name.view() == (*members)[j].name.view())
        return std::unexpected("duplicate field in PrivatePayload");

  for (auto& m : *members) {
    std::optional<Secret>* target = slot(m.name.view());
    if (target == nullptr) continue;  // unknown member: skipped
    // Compares addresses, not contents: the passphrase is the one member that may be null, while a
    // null mnemonic fails the read.
    const bool optional = target == &passphrase;
    if (m.kind == secret_text::Member::Kind::String) {
      *target = std::move(m.text);
    } else if (optional && m.kind == secret_text::Member::Kind::Null) {
      passphrase.reset();  // null means absent
    } else {
      // The message leaves out the member's name and text, since the input is decrypted secret
      // data.
      return std::unexpected("invalid type for a member of PrivatePayload");
    }
  }
  // Presence is tested, not length, so an empty string passes. slot() knows all four names and
  // cannot return nullptr here, and the loop makes the dereferences in the return below valid.
  for (std::string_view name : kRequired)
    if (!*slot(name)) return std::unexpected("missing field `" + std::string(name) + "` in PrivatePayload");

  return PrivatePayload{std::move(*mnemonic), std::move(passphrase), std::move(*identity),
                        std::move(*transaction), std::move(*device)};
}

}  // namespace velmorant::vault
