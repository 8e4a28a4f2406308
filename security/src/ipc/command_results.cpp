/*
 * Writes command results as JSON text, member by member in a fixed order, and fills the status
 * result from its parts. Keys and string values go through one escaping routine, while numbers,
 * booleans and JSON that is already written are appended unchanged. Results with recovery material
 * are built in a Secret and the others in a std::string, with the same templates serving both.
 * Each writer opens and closes its own braces and marks its first key, since later keys bring the
 * comma with them.
 */
#include "ipc/command_results.hpp"

#include "common/unicode.hpp"

namespace velmorant::ipc {
namespace {

// Appends text to either a std::string or a Secret, so secret results never pass through
// an unwiped buffer.
template <class Out>
void put(Out& out, std::string_view text) {
  out.append(text);
}

// A JSON string with the standard escaping: quotation mark, reverse solidus and control
// characters escaped (short forms where JSON has them, else \u00xx); everything else as
// UTF-8. Bytes of a text that is not valid UTF-8 are written as U+FFFD.
template <class Out>
void put_string(Out& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Validity is decided once for the whole text. A single bad byte makes each byte from 0x80 up
  // its own U+FFFD, even in well-formed characters: a two-byte letter and a stray 0xff give three
  // replacements. ASCII characters are not affected.
  const bool valid = unicode::is_valid_utf8(text);
  put(out, "\"");
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the control character
    // test below, so the tests use the unsigned value.
    const auto byte = static_cast<unsigned char>(ch);
    // The continue statements move on to the next character of the loop; only the default case
    // reaches the tests after the switch.
    switch (ch) {
      case '"': put(out, "\\\""); continue;
      case '\\': put(out, "\\\\"); continue;
      case '\b': put(out, "\\b"); continue;
      case '\f': put(out, "\\f"); continue;
      case '\n': put(out, "\\n"); continue;
      case '\r': put(out, "\\r"); continue;
      case '\t': put(out, "\\t"); continue;
      default: break;
    }
    if (byte < 0x20) {
      const char esc[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xf]};
      put(out, std::string_view(esc, 6));
    } else if (byte >= 0x80 && !valid) {
      put(out, "\xef\xbf\xbd");
    } else {
      // A valid multi-byte character is copied one byte per pass and comes out whole, because its
      // bytes follow each other unchanged.
      put(out, std::string_view(&ch, 1));
    }
  }
  put(out, "\"");
}

// The comma is written before a key and not after a value, so a value need not know whether
// another member follows. The first key of an object must pass first = true.
template <class Out>
void put_key(Out& out, std::string_view key, bool first = false) {
  if (!first) put(out, ",");
  put_string(out, key);
  put(out, ":");
}

}  // namespace

SecurityStatus SecurityStatus::make(LockState reported, std::string os_secure_storage,
                                    AutoLockPolicy policy) {
  SecurityStatus s;
  s.state = std::string(lock_state_text(reported));
  s.native_boundary = true;
  s.vault_protection = std::string(kVaultProtection);
  s.os_secure_storage = std::move(os_secure_storage);
  // The seconds and the name come from the same policy, so they cannot disagree. The qualified
  // name is needed because the plain one would find the data member of this class.
  s.auto_lock_seconds = velmorant::auto_lock_seconds(policy);
  s.auto_lock_policy = std::string(auto_lock_policy_name(policy));
  return s;
}

std::string write_json(const SignedPayload& result) {
  std::string out = "{";
  put_key(out, "signature", true);
  put_string(out, result.signature);
  out += "}";
  return out;
}

std::string write_json(const SecurityStatus& result) {
  std::string out = "{";
  put_key(out, "state", true);
  put_string(out, result.state);
  put_key(out, "native_boundary");
  out += result.native_boundary ? "true" : "false";
  put_key(out, "vault_protection");
  put_string(out, result.vault_protection);
  put_key(out, "os_secure_storage");
  put_string(out, result.os_secure_storage);
  put_key(out, "auto_lock_seconds");
  out += std::to_string(result.auto_lock_seconds);
  put_key(out, "auto_lock_policy");
  put_string(out, result.auto_lock_policy);
  out += "}";
  return out;
}

std::string write_json(const ProfileNameProof& result) {
  std::string out = "{";
  put_key(out, "nativeNonce", true);
  put_string(out, result.native_nonce);
  put_key(out, "signature");
  put_string(out, result.signature);
  out += "}";
  return out;
}

std::string write_json(const RestorePreparation& result) {
  std::string out = "{";
  put_key(out, "attemptId", true);
  put_string(out, result.attempt_id);
  put_key(out, "request");
  put_string(out, result.request);
  put_key(out, "proof");
  put_string(out, result.proof);
  put_key(out, "expiresAtUnixMs");
  out += std::to_string(result.expires_at_unix_ms);
  out += "}";
  return out;
}

Secret write_json(const RecoveryPackageResult& result) {
  Secret out;
  put(out, "{");
  put_key(out, "package", true);
  put_string(out, result.package);
  put_key(out, "recoveryKey");
  // The key is passed as a view and escaped straight into the Secret, with no std::string copy
  // made on the way.
  put_string(out, result.recovery_key.view());
  put(out, "}");
  return out;
}

Secret write_json(const StagedCreateWalletResult& result) {
  Secret out;
  put(out, "{");
  put_key(out, "wallet", true);
  // The wallet is already JSON text from its own writer. Passing it to put_string would turn the
  // object into a quoted string.
  put(out, velmorant::write_json(result.wallet));
  put_key(out, "recovery_words");
  put(out, "[");
  for (std::size_t i = 0; i < result.recovery_words.size(); ++i) {
    // Array elements have no key to bring a comma, so one is written before each element but the
    // first. An empty list gives [].
    if (i) put(out, ",");
    put_string(out, result.recovery_words[i].view());
  }
  put(out, "]");
  put_key(out, "verification_indices");
  put(out, "[");
  for (std::size_t i = 0; i < result.verification_indices.size(); ++i) {
    if (i) put(out, ",");
    // Only the index numbers pass through a temporary std::string; the words above go directly
    // into the Secret.
    put(out, std::to_string(result.verification_indices[i]));
  }
  put(out, "]}");
  return out;
}

}  // namespace velmorant::ipc
