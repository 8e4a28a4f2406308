/*
 * Converts wallet records to JSON and back. Both text writers build on the same object form, and
 * the nested capabilities have their own pair of functions. The parsing side pulls out each key,
 * puts a fallback where a value is missing, and lets the reader object gather the errors; finish()
 * then decides whether the record is returned, so a fallback for a required key does not reach the
 * caller. Key and kind names must stay the same in both directions.
 */
#include "wallet/records.hpp"

namespace velmorant {

namespace wallet {
std::string default_wallet_name() { return "Velmorant Wallet"; }
}  // namespace wallet

// Any kind other than full comes out as watch_only, so a new kind needs its own case here and in
// public_wallet_info_from_json.
std::string_view wallet_kind_name(WalletKind kind) {
  return kind == WalletKind::full ? "full" : "watch_only";
}

json::Value to_json(const WalletCapabilities& caps) {
  json::Value out = json::Value::object();
  out["can_unlock"] = caps.can_unlock;
  out["can_sign"] = caps.can_sign;
  out["can_authenticate"] = caps.can_authenticate;
  out["can_bind_server"] = caps.can_bind_server;
  out["can_withdraw"] = caps.can_withdraw;
  return out;
}

namespace {
// An absent text becomes null, so the three watch-only keys are written for full wallets too.
json::Value optional_text(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}
}  // namespace

json::Value to_json(const PublicWalletInfo& info) {
  json::Value out = json::Value::object();
  out["wallet_id"] = info.wallet_id;
  out["wallet_name"] = info.wallet_name;
  out["wallet_identity_public_key"] = info.wallet_identity_public_key;
  out["transaction_public_key"] = info.transaction_public_key;
  out["device_public_key"] = info.device_public_key;
  out["velmorant_address"] = info.velmorant_address;
  out["bitcoin_test_account"] = info.bitcoin_test_account;
  out["protocol_version"] = info.protocol_version;
  out["crypto_suite"] = info.crypto_suite;
  out["backup_verified"] = info.backup_verified;
  out["wallet_kind"] = std::string(wallet_kind_name(info.wallet_kind));
  out["capabilities"] = to_json(info.capabilities);
  out["watch_only_source"] = optional_text(info.watch_only_source);
  out["watch_only_format"] = optional_text(info.watch_only_format);
  out["watch_only_network"] = optional_text(info.watch_only_network);
  return out;
}

std::string write_json(const PublicWalletInfo& info) { return json::write(to_json(info)); }

std::string write_json(const std::vector<PublicWalletInfo>& infos) {
  // Made an array at the start so that an empty list is written as [] and not as null.
  json::Value out = json::Value::array();
  for (const auto& info : infos) out.push_back(to_json(info));
  return json::write(out);
}

// All five flags are required: an object with can_sign alone is refused rather than read with the
// other four false.
std::expected<WalletCapabilities, std::string> capabilities_from_json(const json::Value& value) {
  json::ObjectReader r(value, "WalletCapabilities", json::UnknownKeys::Skip, {});
  WalletCapabilities caps;
  caps.can_unlock = r.required_bool("can_unlock").value_or(false);
  caps.can_sign = r.required_bool("can_sign").value_or(false);
  caps.can_authenticate = r.required_bool("can_authenticate").value_or(false);
  caps.can_bind_server = r.required_bool("can_bind_server").value_or(false);
  caps.can_withdraw = r.required_bool("can_withdraw").value_or(false);
  if (auto err = r.finish()) return std::unexpected(*err);
  return caps;
}

std::expected<PublicWalletInfo, std::string> public_wallet_info_from_json(const json::Value& value) {
  json::ObjectReader r(value, "PublicWalletInfo", json::UnknownKeys::Skip, {});
  PublicWalletInfo info;
  // Required keys first, in table order, so the first missing one is named.
  info.wallet_id = r.required_string("wallet_id").value_or("");
  info.wallet_identity_public_key = r.required_string("wallet_identity_public_key").value_or("");
  info.transaction_public_key = r.required_string("transaction_public_key").value_or("");
  info.device_public_key = r.required_string("device_public_key").value_or("");
  info.velmorant_address = r.required_string("velmorant_address").value_or("");
  info.bitcoin_test_account = r.required_string("bitcoin_test_account").value_or("");
  // The bounds 0 to 255 are those of uint8_t, so the cast cannot cut a number short; 256 would
  // otherwise become 0.
  info.protocol_version = static_cast<std::uint8_t>(r.required_int("protocol_version", 0, 255).value_or(0));
  info.crypto_suite = r.required_string("crypto_suite").value_or("");

  // From here on keys may be absent. A missing backup_verified reads as false, so remove_wallet
  // refuses such a full wallet.
  info.wallet_name = r.string_or("wallet_name", wallet::default_wallet_name());
  info.backup_verified = r.bool_or("backup_verified", false);
  // An absent kind keeps the record's initial value. The type is tested before get_ref, which
  // needs a string, and both bad cases only note the error: reading goes on to finish().
  if (const json::Value* kind = r.get("wallet_kind")) {
    if (kind->is_string() && kind->get_ref<const std::string&>() == "full") {
      info.wallet_kind = WalletKind::full;
    } else if (kind->is_string() && kind->get_ref<const std::string&>() == "watch_only") {
      info.wallet_kind = WalletKind::watch_only;
    } else if (kind->is_string()) {
      r.fail("unknown variant `" + kind->get<std::string>() +
             "` for `wallet_kind`, expected `full` or `watch_only`");
    } else {
      r.fail("invalid type for `wallet_kind`: " + json::type_phrase(*kind) + ", expected a string");
    }
  }
  if (const json::Value* caps = r.get("capabilities")) {
    auto read = capabilities_from_json(*caps);
    if (read) {
      info.capabilities = *read;
    } else {
      // The nested error goes to the outer reader, so one bad flag refuses the whole record.
      r.fail(read.error());
    }
  }
  info.watch_only_source = r.optional_string("watch_only_source");
  info.watch_only_format = r.optional_string("watch_only_format");
  info.watch_only_network = r.optional_string("watch_only_network");
  if (auto err = r.finish()) return std::unexpected(*err);
  return info;
}

}  // namespace velmorant
