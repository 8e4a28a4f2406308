/*
 * Turns the results of core methods into the JSON text that answers a command. Each to_answer_json
 * overload picks the writer for one result type, and answer_of in the header selects among them by
 * overload resolution. Plain text goes through json_text, which escapes it directly into a Secret,
 * so no ordinary string holds the escaped copy.
 */
#include "commands/answer.hpp"

namespace velmorant::desktop {

namespace {

Secret take(std::string text) { return Secret::take(text); }

}  // namespace

Secret json_null() { return Secret::copy_of(std::string_view("null")); }

Secret json_text(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  Secret out;
  out.push_back('"');
  // Start of the stretch not yet copied; unescaped bytes are appended in one piece when an escape
  // or the end is reached.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up pass through unchanged, so UTF-8 sequences stay whole.
    if (c != '"' && c != '\\' && c >= 0x20) continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out.append(std::string_view("\\\"")); break;
      case '\\': out.append(std::string_view("\\\\")); break;
      case '\n': out.append(std::string_view("\\n")); break;
      case '\r': out.append(std::string_view("\\r")); break;
      case '\t': out.append(std::string_view("\\t")); break;
      case '\b': out.append(std::string_view("\\b")); break;
      case '\f': out.append(std::string_view("\\f")); break;
      default: {
        const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(std::string_view(escape, sizeof escape));
      }
    }
  }
  out.append(text.substr(run));
  out.push_back('"');
  return out;
}

Secret to_answer_json(const std::string& text) { return json_text(text); }
Secret to_answer_json(const Secret& text) { return json_text(text.view()); }
Secret to_answer_json(const PublicWalletInfo& info) { return take(write_json(info)); }
Secret to_answer_json(const std::vector<PublicWalletInfo>& infos) { return take(write_json(infos)); }
Secret to_answer_json(const PublicBitcoinAccount& account) { return take(write_json(account)); }
Secret to_answer_json(const ipc::SignedPayload& result) { return take(ipc::write_json(result)); }
Secret to_answer_json(const ipc::SecurityStatus& result) { return take(ipc::write_json(result)); }
Secret to_answer_json(const ipc::ProfileNameProof& result) { return take(ipc::write_json(result)); }
Secret to_answer_json(const ipc::RestorePreparation& result) { return take(ipc::write_json(result)); }
// This result and the next skip take(), so their JSON is not handled here as a std::string.
Secret to_answer_json(const ipc::RecoveryPackageResult& result) { return ipc::write_json(result); }
Secret to_answer_json(const ipc::StagedCreateWalletResult& result) { return ipc::write_json(result); }

}  // namespace velmorant::desktop
