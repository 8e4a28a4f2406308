// The folders' dependency direction, read from the #include lines of security/src and
// desktop/src: a folder includes only its own level and the levels below it.
//
//   6  desktop/src/host, desktop/src/app      the window, the web view, start-up
//   5  desktop/src/commands                   arguments -> one core call -> one answer
//   4  desktop/src/update                     the updater, which the commands and the app call
//   3  security/src/ipc, security/src/security   the session: lock rules, gates, proofs
//   2  security/src/vault, security/src/secure_storage   the stores and the keyring items
//   1  wallet, recovery, bitcoin, signing, identity, device, rules   keys, Bitcoin, stored rules
//   0  security/src/common, security/src/error   primitives
//
// Two named openings, both at the command layer's top: the call the host hands to the command
// layer (host/invocation.hpp) is its input type, and the dispatcher is the handler the host
// installs, so it sees the running program (host/ and app/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot{VELMORANT_SOURCE_DIR};

// Each source folder (relative to the project's root) and its level.
const std::map<std::string, int>& levels() {
  static const std::map<std::string, int> table{
      {"security/src/common", 0},         {"security/src/error", 0},
      {"security/src/wallet", 1},         {"security/src/recovery", 1},
      {"security/src/bitcoin", 1},        {"security/src/signing", 1},
      {"security/src/identity", 1},       {"security/src/device", 1},
      {"security/src/rules", 1},          {"security/src/secure_storage", 2},
      {"security/src/vault", 2},          {"security/src/security", 3},
      {"security/src/ipc", 3},            {"desktop/src/update", 4},
      {"desktop/src/commands", 5},        {"desktop/src/host", 6},
      {"desktop/src/app", 6},
  };
  return table;
}

// The folder an include line names ("vault/x.hpp" -> "security/src/vault"); none for a header
// without a folder (the folder's own or a generated one).
std::optional<std::string> folder_of_include(const std::string& include) {
  const auto slash = include.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string top = include.substr(0, slash);
  for (const char* base : {"security/src/", "desktop/src/"}) {
    if (levels().contains(base + top)) return base + top;
  }
  return "unknown folder " + top;
}

// The folder a source file sits in ("desktop/src/host/core/csp.cpp" -> "desktop/src/host").
std::string folder_of_file(const std::string& file) {
  const auto first = file.find('/');
  const auto second = file.find('/', first + 1);
  const auto third = file.find('/', second + 1);
  return file.substr(0, third);
}

bool opening(const std::string& file, const std::string& include) {
  if (folder_of_file(file) != "desktop/src/commands") return false;
  if (include == "host/invocation.hpp") return true;
  const std::string name = fs::path(file).filename().string();
  const bool dispatcher = name == "dispatcher.hpp" || name == "dispatcher.cpp";
  return dispatcher && (include.starts_with("host/") || include.starts_with("app/"));
}

// Why the include is refused, or empty when it is allowed.
std::string refusal(const std::string& file, const std::string& include) {
  const auto to = folder_of_include(include);
  if (!to) return "";
  const std::string from = folder_of_file(file);
  if (!levels().contains(from)) return from + " has no level in the table";
  if (!levels().contains(*to)) return *to;
  if (levels().at(*to) <= levels().at(from) || opening(file, include)) return "";
  return "upward: " + from + " (level " + std::to_string(levels().at(from)) + ") includes " + *to + " (level " +
         std::to_string(levels().at(*to)) + ")";
}

std::vector<std::string> source_files() {
  std::vector<std::string> files;
  for (const char* tree : {"security/src", "desktop/src"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / tree)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp" || ext == ".inc" || ext == ".h"))
        files.push_back(fs::relative(entry.path(), kRoot).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> quoted_includes(const std::string& file) {
  static const std::regex line{R"re(^\s*#\s*include\s*"([^"]+)")re"};
  std::ifstream in(kRoot / file);
  std::vector<std::string> out;
  std::smatch m;
  for (std::string text; std::getline(in, text);)
    if (std::regex_search(text, m, line)) out.push_back(m[1]);
  return out;
}

TEST(Layering, EveryFolderHasALevel) {
  for (const char* tree : {"security/src", "desktop/src"}) {
    for (const auto& entry : fs::directory_iterator(kRoot / tree)) {
      if (!entry.is_directory()) continue;
      const auto folder = fs::relative(entry.path(), kRoot).generic_string();
      EXPECT_TRUE(levels().contains(folder)) << folder << ": place it in the layering table";
    }
  }
}

TEST(Layering, TheRuleRefusesExactlyTheUpwardArrows) {
  struct Case {
    const char* file;
    const char* include;
    bool refused;
  };
  const Case cases[] = {
      {"security/src/vault/vault_file.hpp", "rules/auto_lock_policy.hpp", false},
      {"security/src/vault/vault_file.hpp", "security/auto_lock_policy.hpp", true},
      {"security/src/vault/profile_name_grant.cpp", "ipc/profile_name_validator.hpp", true},
      {"security/src/security/lock_policy.hpp", "ipc/session_clock.hpp", false},
      {"security/src/ipc/core_state.hpp", "vault/vault_store.hpp", false},
      {"security/src/common/json.hpp", "error/security_error.hpp", false},
      {"security/src/common/json.hpp", "wallet/keys.hpp", true},
      {"security/src/wallet/keys.cpp", "bitcoin/bip32.hpp", false},
      {"security/src/bitcoin/psbt.cpp", "vault/vault_store.hpp", true},
      {"security/src/ipc/core_state.hpp", "commands/answer.hpp", true},
      {"desktop/src/update/updater.cpp", "commands/answer.hpp", true},
      {"desktop/src/commands/answer.cpp", "update/updater.hpp", false},
      {"desktop/src/commands/sync_commands.hpp", "host/invocation.hpp", false},
      {"desktop/src/commands/sync_commands.hpp", "host/host.hpp", true},
      {"desktop/src/commands/answer.cpp", "app/app_context.hpp", true},
      {"desktop/src/commands/dispatcher.cpp", "app/app_context.hpp", false},
      {"desktop/src/host/core/csp.cpp", "app/startup.hpp", false},
      {"desktop/src/app/startup.cpp", "build_settings.hpp", false},
      {"security/src/vault/vault_file.cpp", "nowhere/x.hpp", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!refusal(c.file, c.include).empty(), c.refused) << c.file << " -> " << c.include;
}

TEST(Layering, NoFolderIncludesAHigherOne) {
  const auto files = source_files();
  ASSERT_TRUE(std::find(files.begin(), files.end(), "security/src/vault/vault_store.cpp") != files.end());
  ASSERT_TRUE(std::find(files.begin(), files.end(), "desktop/src/commands/dispatcher.cpp") != files.end());
  for (const auto& file : files)
    for (const auto& include : quoted_includes(file))
      if (auto why = refusal(file, include); !why.empty())
        ADD_FAILURE() << file << ": #include \"" << include << "\": " << why;
}

}  // namespace
