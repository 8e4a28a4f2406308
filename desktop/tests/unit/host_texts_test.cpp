/*
 * Pins down the texts and name checks through which the host and its page meet: the content
 * security policy, origin and blob checks, download names, reply envelopes, event scripts, the
 * permitted plugin commands and the two host scripts. Each test calls plain functions with fixed
 * inputs, needs no window and shares no state with the others. Several results are compared whole,
 * since a single character can change how they are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/core/app_origin.hpp"
#include "host/core/csp.hpp"
#include "host/core/download_name.hpp"
#include "host/core/envelope.hpp"
#include "host/core/framework_commands.hpp"
#include "host/core/host_script.hpp"

namespace velmorant::host {
namespace {

TEST(ContentSecurityPolicy, TenDirectivesInOrder) {
  // Leaving out the third field keeps the loopback service in the policy; only an explicit false
  // drops it.
  EXPECT_EQ(content_security_policy({"https://api.example.test", 8787}),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "font-src 'self' data:; connect-src 'self' https://api.example.test http://127.0.0.1:8787; "
            "object-src 'none'; base-uri 'self'; frame-ancestors 'none'; form-action 'self'");
  // A development build whose API origin is the loopback service lists it once.
  EXPECT_EQ(content_security_policy({"http://127.0.0.1:8787", 8787}),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "font-src 'self' data:; connect-src 'self' http://127.0.0.1:8787; "
            "object-src 'none'; base-uri 'self'; frame-ancestors 'none'; form-action 'self'");
  // A build without the development service names the service's origin alone.
  EXPECT_EQ(content_security_policy({"https://api.example.test", 8787, false}),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "font-src 'self' data:; connect-src 'self' https://api.example.test; "
            "object-src 'none'; base-uri 'self'; frame-ancestors 'none'; form-action 'self'");
}

TEST(AppOrigin, OnlyTheExactOriginCounts) {
  struct Case {
    const char* uri;
    bool app;
  } cases[] = {
      {"velmorant://app", true},
      {"velmorant://app/", true},
      {"velmorant://app/index.html", true},
      {"velmorant://app?x=1", true},
      {"velmorant://app#top", true},
      {"velmorant://app.evil.test/", false},
      {"velmorant://app@evil.test/", false},
      {"velmorant://app:80/", false},
      {"velmorant://apps/", false},
      {"velmorant://other/", false},
      {"https://app/", false},
      {"about:blank", false},
      {"", false},
      {"VELMORANT://app/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_app_uri(c.uri), c.app) << c.uri;
}

// A blob address counts when blob: is followed by the app's origin, a slash and at least one more
// character. The origin's own address, without the blob: prefix, does not.
TEST(AppOrigin, BlobsOfTheAppPage) {
  struct Case {
    std::string_view uri;
    bool app;
  } cases[] = {
      {"blob:velmorant://app/0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {"blob:velmorant://app/x", true},
      {"blob:velmorant://app/", false},
      {"blob:velmorant://app", false},
      {"blob:velmorant://app.x/1", false},
      {"blob:velmorant://app@x/1", false},
      {"blob:null/1", false},
      {"blob:https://example.com/1", false},
      {"BLOB:velmorant://app/1", false},
      {"velmorant://app/1", false},
      {"data:application/json,{}", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_app_blob_uri(c.uri), c.app) << c.uri;
}

// The name is what follows the last slash or backslash, without control characters:
// a\nb\x7f\x01.json becomes ab.json, while the UTF-8 bytes of an accented letter stay. If nothing,
// . or .. is left, as for /tmp/, the name is download.
TEST(DownloadName, KeepsToOneFileName) {
  struct Case {
    std::string_view suggested;
    std::string_view name;
  } cases[] = {
      {"my_wallet_-1765870000000.velmorant-wallet-backup.json", "my_wallet_-1765870000000.velmorant-wallet-backup.json"},
      {"../../etc/passwd", "passwd"},
      {"..\\x.json", "x.json"},
      {"/tmp/", "download"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"a\nb\x7f\x01.json", "ab.json"},
      {"caf\xC3\xA9.json", "caf\xC3\xA9.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(download_file_name(c.suggested), c.name) << c.suggested;
}

TEST(Envelope, ValuesAndFailures) {
  EXPECT_EQ(ok_envelope("null"), R"({"ok":true,"value":null})");
  // The value is taken as finished JSON and put in unchanged, whereas an error is plain text that
  // gets quoted and escaped.
  EXPECT_EQ(ok_envelope(R"({"a":[1,"x"]})"), R"({"ok":true,"value":{"a":[1,"x"]}})");
  EXPECT_EQ(error_envelope("vault authentication failed"), R"({"ok":false,"error":"vault authentication failed"})");
  EXPECT_EQ(error_envelope("say \"hi\"\n\\"), R"({"ok":false,"error":"say \"hi\"\n\\"})");
  EXPECT_EQ(json_string("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
  // The byte 0xff can't occur in UTF-8, so it is replaced by U+FFFD, bytes ef bf bd, and the
  // output stays valid JSON.
  EXPECT_EQ(json_string("bad \xff byte"), "\"bad \xef\xbf\xbd byte\"");
  EXPECT_EQ(command_not_found("unlock_Wallet"), "Command unlock_Wallet not found");
}

TEST(Envelope, EventScriptCarriesThePayloadAsText) {
  // The payload, JSON already, is quoted once more and reaches __deliver as one string argument.
  // The && in front makes the script do nothing while the page has no host object.
  EXPECT_EQ(event_script("native-security-change", "\"LOCKED\""),
            R"(window.__VELMORANT_HOST__&&window.__VELMORANT_HOST__.__deliver("native-security-change","\"LOCKED\"");)");
  // A payload that tries to close the string stays inside it.
  std::string s = event_script("e", "\");alert(1);//");
  // The leading quote comes out as \", so the literal runs on to the end and alert(1) is never a
  // statement.
  EXPECT_NE(s.find(R"("\");alert(1);//")"), std::string::npos);
}

TEST(FrameworkCommands, GrantedToMainOnly) {
  auto granted = granted_framework_commands();
  EXPECT_EQ(granted.size(), 93u);
  EXPECT_TRUE(std::is_sorted(granted.begin(), granted.end()));
  // Sorting alone lets equal neighbours pass; a set of the same size rules out duplicates.
  EXPECT_EQ(std::set<std::string_view>(granted.begin(), granted.end()).size(), 93u);
  struct Case {
    const char* name;
    const char* window;
    bool permitted;
  } cases[] = {
      {"plugin:window|close", "main", true},
      {"plugin:event|listen", "main", true},
      {"plugin:event|unlisten", "main", true},
      {"plugin:app|version", "main", true},
      {"plugin:window|close", "other", false},
      {"plugin:window|set_title", "main", false},
      {"plugin:window|set_size", "main", false},
      {"plugin:updater|check", "main", false},
      {"plugin:updater|download_and_install", "main", false},
      {"plugin:Window|close", "main", false},
      {"plugin:window|close ", "main", false},
  };
  for (const Case& c : cases) EXPECT_EQ(framework_command_permitted(c.name, c.window), c.permitted) << c.name;
  std::size_t by_plugin[9] = {};
  const char* plugins[9] = {"app", "event", "image", "menu", "path", "resources", "tray", "webview", "window"};
  for (std::string_view n : granted) {
    for (int i = 0; i < 9; ++i) {
      if (n.starts_with(std::string("plugin:") + plugins[i] + "|")) ++by_plugin[i];
    }
  }
  // These add up to 93, the size of the whole list, and each name matches at most one prefix
  // because of the closing |, so no granted command lies outside the nine plugins.
  const std::size_t expected[9] = {8, 4, 5, 22, 8, 1, 12, 4, 29};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(by_plugin[i], expected[i]) << plugins[i];
  EXPECT_EQ(framework_command_refused("plugin:window|set_title", "main"),
            "plugin:window|set_title not allowed on window \"main\"");
  EXPECT_TRUE(is_framework_command("plugin:x|y"));
  EXPECT_FALSE(is_framework_command("unlock_wallet"));
}

TEST(HostScript, DefinesTheFlagAndTheHostObject) {
  const std::string token(64, 'a');
  const std::string page = host_object_script();
  EXPECT_NE(page.find("__VELMORANT_HOST__"), std::string::npos);
  EXPECT_NE(page.find("__VELMORANT_DESKTOP__"), std::string::npos);
  // The page's world never names the native channel nor holds the token.
  EXPECT_EQ(page.find("messageHandlers"), std::string::npos);
  EXPECT_EQ(page.find("token"), std::string::npos);
  // Both scripts carry the limit from the same constant, so the page and the forwarder agree on
  // the largest message.
  EXPECT_NE(page.find("const limit = " + std::to_string(kMaxInvokeMessageBytes) + ";"), std::string::npos);
  const std::string forwarder = forwarder_script(token);
  EXPECT_NE(forwarder.find("handlers.velmorant"), std::string::npos);
  EXPECT_NE(forwarder.find("const token = \"" + token + "\";"), std::string::npos);
  EXPECT_NE(forwarder.find("const limit = " + std::to_string(kMaxInvokeMessageBytes) + ";"), std::string::npos);
  EXPECT_NE(forwarder.find(error_envelope(message_too_large_text)), std::string::npos);
  for (const std::string& s : {page, forwarder}) EXPECT_EQ(s.find('@'), std::string::npos) << s.substr(0, 80);
  EXPECT_EQ(message_handler_name, "velmorant");
  EXPECT_NE(host_world_name, "");
}

TEST(HostScript, ChannelTokensAreFreshAndHexadecimal) {
  std::string a = new_channel_token(), b = new_channel_token();
  EXPECT_EQ(a.size(), 64u);
  // No character outside the lower-case hexadecimal digits; 64 of them spell 32 bytes.
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace velmorant::host
