// The two update commands against a loopback HTTPS server of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>

#include "common/codec.hpp"
#include "common/json.hpp"
#include "support/https_server.hpp"
#include "support/tools.hpp"
#include "update/trusted_update.hpp"

namespace velmorant::update {
namespace {

namespace fs = std::filesystem;
using testing::PackageEntry;
using Kind = PackageEntry::Kind;

// Only the characters are copied: a literal passed as a string_view has no terminating null, so a
// response body ends with its last visible character.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Gives each test a fresh install directory, key pair, HTTPS server and environment in which an
// update to 1.0.74 would succeed once it is offered. A test then spoils one part and looks at
// three places for the effect: the text from install(), the bytes of the installed program, and
// the installing_ flag.
class TrustedUpdate : public ::testing::Test {
 protected:
  // The install directory sits one level down, in "app", so that a test can list its parent and
  // see whether an installation left anything beside it. The key comes first because the settings
  // need its public half.
  void SetUp() override {
    key_ = testing::make_minisign_key(dir_.path(), "release");
    fs::create_directory(dir_.path() / "app");
    location_.install_dir = dir_.path() / "app" / "velmorant";
    location_.executable = location_.install_dir / "velmorant_desktop";
    location_.arguments = {"--started-again"};
    fs::create_directory(location_.install_dir);
    testing::write_file(location_.executable, "old program");
    // Without this marker, install_trusted_update refuses the directory before it contacts the
    // server.
    testing::write_file(location_.install_dir / std::string(install_marker_name), install_marker_text);

    env_.settings.endpoints = {server_.url("/updates/latest.json")};
    env_.settings.pubkey = key_.public_base64();
    env_.current_version = "1.0.73";
    env_.platform = PlatformTarget{"linux", "x86_64", "tar"};
    env_.location = location_;
    // The server's certificate comes from an authority made for the test, so HTTPS requests fail
    // verification unless this file is given as trusted.
    env_.trust.ca_file = server_.ca_file().string();
    // Records the executable instead of starting it and reports success, so the test process lives
    // on after an installation and can count the restarts.
    env_.restart = [this](const InstallLocation& where) -> UpdateResult<void> {
      restarted_with_.push_back(where.executable);
      return {};
    };
    // The new program has other text than the installed "old program", which is how program()
    // tells whether a replacement took place. Mode 0755 makes it executable.
    package_ = testing::make_package({{Kind::File, "velmorant_desktop", "new program", 0755},
                                      {Kind::File, "notes.txt", "1.0.74"}});
    server_.set("/pkg/velmorant.tar.gz", testing::Route{.body = package_});
  }
  void TearDown() override { installing_.store(false); }

  // The default trusted comment carries the timestamp and the version as fields parted by a tab.
  // The version there has to agree with the one offered in the manifest, so a test that offers
  // something newer than 1.0.74 for installation must pass its own comment.
  std::string sign(ByteView data, const std::string& comment = "timestamp:1797400000\tversion:1.0.74",
                   bool legacy = false) {
    return testing::minisign_sign(key_, data, dir_.path(), comment, legacy);
  }
  // Serves a manifest offering `version` for linux-x86_64.
  void offer(const std::string& version, const std::string& signature, const std::string& url_path = "/pkg/velmorant.tar.gz",
             std::optional<std::string> notes = "Fixes.") {
    // The signature is written as given and is not checked against the package, which lets tests
    // offer wrong ones. Each call sets the same manifest route again, so the latest offer is the
    // one served.
    json::Value entry = json::Value::object();
    entry["url"] = server_.url(url_path);
    entry["signature"] = signature;
    json::Value manifest = json::Value::object();
    manifest["version"] = version;
    // With nullopt the member is left out of the manifest altogether, which is a different input
    // from a notes member holding null.
    if (notes) manifest["notes"] = *notes;
    manifest["pub_date"] = "2026-12-16T06:00:00Z";
    manifest["platforms"] = json::Value::object();
    manifest["platforms"]["linux-x86_64"] = entry;
    manifest["platforms"]["darwin-x86_64"] = entry;
    server_.set("/updates/latest.json", testing::Route{.body = bytes_of(json::write(manifest))});
  }
  std::string program() const {
    const Bytes b = testing::read_file(location_.executable);
    return std::string(b.begin(), b.end());
  }
  // Folds the result into one string: "restart" for success, otherwise the error text. Tests can
  // then compare a whole outcome in one expectation. Calls share installing_, so a flag left set
  // by one call makes the next one fail.
  std::string install() {
    auto r = install_trusted_update(env_, installing_);
    return r ? std::string("restart") : r.error();
  }

  // Declaration order matters here: server_ is constructed from dir_.path(), so dir_ must come
  // first. Destruction runs in reverse, so the server is gone before its directory is.
  testing::TempDir dir_;
  testing::HttpsServer server_{dir_.path()};
  testing::MinisignKey key_;
  InstallLocation location_;
  UpdaterEnvironment env_;
  Bytes package_;
  std::vector<fs::path> restarted_with_;
  // Handed to install_trusted_update in place of the process-wide flag, so that a finished
  // installation, which leaves it set, does not block later tests.
  std::atomic<bool> installing_{false};
};

// Status 204 is a successful check with an empty offer, not an error. The outer result must
// therefore hold a value while the optional inside it is empty; install() turns that same state
// into an error text.
TEST_F(TrustedUpdate, NoContentMeansNoUpdate) {
  server_.set("/updates/latest.json", testing::Route{.status = 204, .reason = "No Content"});
  auto checked = check_trusted_update(env_);
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_FALSE(*checked);
  EXPECT_EQ(to_json(*checked), "null");
  EXPECT_EQ(install(), "No newer trusted update is available");
  EXPECT_FALSE(installing_.load());
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].path, "/updates/latest.json");
  EXPECT_EQ(requests[0].accept, "application/json");
  // The version and both platform parts come from env_, not from the machine running the test, so
  // the text is the same everywhere.
  EXPECT_EQ(requests[0].user_agent, "velmorant-updater/1.0.73 (linux; x86_64)");
}

// The signature is valid for the package in each round, so the version is what decides.
// 1.0.73-rc.1 belongs here because a pre-release comes before its release, and the running version
// is 1.0.73.
TEST_F(TrustedUpdate, EqualOrLowerVersionsAreNotOffered) {
  for (const char* version : {"1.0.73", "1.0.72", "1.0.73-rc.1", "0.9.99"}) {
    offer(version, sign(package_));
    auto checked = check_trusted_update(env_);
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_FALSE(*checked) << version;
  }
  // The last round's offer, 0.9.99, is still being served, so installing has to make the same
  // version comparison as checking.
  EXPECT_EQ(install(), "No newer trusted update is available");
  EXPECT_TRUE(restarted_with_.empty());
}

TEST_F(TrustedUpdate, ANewerVersionIsDescribed) {
  offer("1.0.74", sign(package_));
  auto checked = check_trusted_update(env_);
  ASSERT_TRUE(checked) << checked.error();
  ASSERT_TRUE(*checked);
  EXPECT_EQ(to_json(*checked), R"({"version":"1.0.74","notes":"Fixes."})");

  offer("1.0.74", sign(package_), "/pkg/velmorant.tar.gz", std::nullopt);
  checked = check_trusted_update(env_);
  ASSERT_TRUE(checked && *checked);
  EXPECT_EQ(to_json(*checked), R"({"version":"1.0.74","notes":null})");

  // Top-level url and signature without platforms.
  json::Value manifest = json::Value::object();
  // A build part makes no difference to being newer than 1.0.73, and it must come back in the
  // reported version unchanged.
  manifest["version"] = "1.0.74+build.2";
  manifest["url"] = server_.url("/pkg/velmorant.tar.gz");
  manifest["signature"] = sign(package_, "");
  server_.set("/updates/latest.json", testing::Route{.body = bytes_of(json::write(manifest))});
  checked = check_trusted_update(env_);
  ASSERT_TRUE(checked && *checked) << (checked ? "" : checked.error());
  EXPECT_EQ((*checked)->version, "1.0.74+build.2");
}

// The manifest is well formed and newer, but lists another platform. That must be an error naming
// the missing key, and installing must not report it as "no newer update", which would hide a
// broken release from the user.
TEST_F(TrustedUpdate, APlatformListWithoutThisPlatformFails) {
  server_.set("/updates/latest.json",
              testing::Route{.body = bytes_of(R"({"version":"1.0.74","platforms":{"darwin-x86_64":{"url":"https://127.0.0.1/x","signature":"x"}}})")});
  auto checked = check_trusted_update(env_);
  ASSERT_FALSE(checked);
  EXPECT_NE(checked.error().find("linux-x86_64"), std::string::npos) << checked.error();
  EXPECT_NE(install(), "No newer trusted update is available");
  EXPECT_FALSE(installing_.load());
}

// A 500 status and a body that is not JSON each move the check on to the next endpoint, so the
// third one supplies the offer. When the list ends without a usable answer the result is an error
// rather than an empty offer.
TEST_F(TrustedUpdate, EndpointsAreTriedInOrder) {
  server_.set("/broken.json", testing::Route{.status = 500, .reason = "Internal Server Error"});
  server_.set("/garbage.json", testing::Route{.body = bytes_of("{not json")});
  offer("1.0.74", sign(package_));
  env_.settings.endpoints = {server_.url("/broken.json"), server_.url("/garbage.json"), server_.url("/updates/latest.json")};
  auto checked = check_trusted_update(env_);
  ASSERT_TRUE(checked && *checked) << (checked ? "" : checked.error());
  env_.settings.endpoints = {server_.url("/broken.json"), server_.url("/garbage.json")};
  EXPECT_FALSE(check_trusted_update(env_));
}

// Each case starts again from a copy of env_, so one setting is wrong at a time: a plain http
// endpoint, no endpoint, an empty key, and a key that cannot be read.
TEST_F(TrustedUpdate, UnusableSettingsFail) {
  UpdaterEnvironment env = env_;
  env.settings.endpoints = {"http://127.0.0.1/updates/latest.json"};
  EXPECT_FALSE(check_trusted_update(env));
  env = env_;
  env.settings.endpoints.clear();
  EXPECT_FALSE(check_trusted_update(env));
  env = env_;
  env.settings.pubkey = "";
  EXPECT_FALSE(check_trusted_update(env));
  env = env_;
  // Four base64 characters decode to three bytes, too few for a minisign public key. This case
  // goes through the installing path, which must also give the flag back.
  env.settings.pubkey = "AAAA";
  EXPECT_EQ(install_trusted_update(env, installing_).error().empty(), false);
  EXPECT_FALSE(installing_.load());
  // Covers the four calls together: the settings are judged before a request is sent.
  EXPECT_TRUE(server_.requests().empty()) << "nothing is asked with unusable settings";
}

TEST_F(TrustedUpdate, ServersAreVerified) {
  offer("1.0.74", sign(package_));
  env_.trust.ca_file.reset();  // the system store does not know the test authority
  auto checked = check_trusted_update(env_);
  ASSERT_FALSE(checked);
  // The text is checked as well as the failure, so that an unrelated error, such as a refused
  // connection, does not pass for certificate verification.
  EXPECT_NE(checked.error().find("certificate"), std::string::npos) << checked.error();
}

// Covers a redirect of the package, then one of the manifest, and ends with an HTTPS redirect that
// must work, so that refusing redirects altogether would fail the test.
TEST_F(TrustedUpdate, RedirectsToPlainHttpAreRefused) {
  server_.set("/plain", testing::Route{.status = 302, .reason = "Found",
                                       .headers = {{"Location", "http://127.0.0.1:" + std::to_string(server_.port()) + "/pkg/velmorant.tar.gz"}}});
  offer("1.0.74", sign(package_), "/plain");
  const std::string text = install();
  // The redirect leads to the port of the HTTPS server, where a plain request would fail anyway.
  // Looking for "https" in the error shows that the address was refused for its scheme.
  EXPECT_NE(text.find("https"), std::string::npos) << text;
  EXPECT_FALSE(installing_.load());
  EXPECT_EQ(program(), "old program");

  server_.set("/updates/latest.json",
              testing::Route{.status = 301, .reason = "Moved Permanently",
                             .headers = {{"Location", "http://127.0.0.1:" + std::to_string(server_.port()) + "/plain.json"}}});
  // The target holds a readable manifest with a newer version, so its content gives no reason for
  // the check to fail.
  server_.set("/plain.json", testing::Route{.body = bytes_of(R"({"version":"1.0.74","url":"https://127.0.0.1/x","signature":"x"})")});
  EXPECT_FALSE(check_trusted_update(env_));

  // Redirects between HTTPS addresses are followed.
  server_.set("/moved", testing::Route{.status = 307, .reason = "Temporary Redirect",
                                       .headers = {{"Location", server_.url("/pkg/velmorant.tar.gz")}}});
  // Besides pointing at the moved package, this puts the manifest back on the route that answered
  // 301 a moment ago.
  offer("1.0.74", sign(package_), "/moved");
  EXPECT_EQ(install(), "restart");
}

// No route is set for this package path, so the server answers 404 and the error repeats the
// status and its reason. The second installation uses the same flag and would be turned away as
// already running if the failed download had left it set.
TEST_F(TrustedUpdate, DownloadStatusFailureClearsTheFlag) {
  offer("1.0.74", sign(package_), "/pkg/missing.tar.gz");
  EXPECT_EQ(install(), "Download request failed with status: 404 Not Found");
  EXPECT_FALSE(installing_.load());
  EXPECT_EQ(program(), "old program");

  offer("1.0.74", sign(package_));
  EXPECT_EQ(install(), "restart");
  EXPECT_EQ(program(), "new program");
}

TEST_F(TrustedUpdate, AGoodUpdateIsInstalledAndRestarted) {
  offer("1.0.74", sign(package_));
  EXPECT_EQ(install(), "restart");
  EXPECT_EQ(program(), "new program");
  EXPECT_TRUE(fs::exists(location_.install_dir / "notes.txt"));
  ASSERT_EQ(restarted_with_.size(), 1u);
  EXPECT_EQ(restarted_with_[0], location_.executable);
  EXPECT_TRUE(installing_.load()) << "the flag stays set while the program restarts";
  // Lists the parent of the install directory. The name "velmorant" alone means that no unpacked
  // copy, downloaded package or replaced old directory was left beside it.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(location_.install_dir.parent_path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"velmorant"});
  const auto requests = server_.requests();
  // One request for the manifest and one for the package: installing makes its own check and does
  // not depend on an earlier call to check_trusted_update.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/pkg/velmorant.tar.gz");
  EXPECT_EQ(requests[1].accept, "application/octet-stream");
}

// A copy run from a directory the installer did not mark (a build tree, ~/.local/bin beside
// other programs) is never replaced: refused before anything is downloaded, every file left
// byte for byte as it was.
TEST_F(TrustedUpdate, AnUnmarkedDirectoryIsRefusedBeforeAnyDownload) {
  offer("1.0.74", sign(package_));
  // SetUp made this a managed directory; taking the marker away leaves a working program in a
  // directory that the updater does not own.
  fs::remove(location_.install_dir / std::string(install_marker_name));
  using namespace std::string_literals;
  // The s suffix keeps the full length of the literal. Without it the string would end at the
  // embedded null, and the last two bytes would be missing from the comparison.
  const std::string foreign = "#!/bin/sh\necho another program\n\0\xff"s;
  testing::write_file(location_.install_dir / "other-tool", foreign);
  struct Marker {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const fs::path marker = location_.install_dir / std::string(install_marker_name);
  // Each entry puts one unacceptable thing at the marker's path, and the loop clears that path
  // afterwards. The marker has to be a regular file with the exact text: being present, or having
  // similar wording, is not enough.
  const std::vector<Marker> markers = {
      {"no marker", [](const fs::path&) {}},
      {"empty marker", [](const fs::path& m) { testing::write_file(m, ""); }},
      {"other text", [](const fs::path& m) { testing::write_file(m, "Velmorant install directory\n"); }},
      {"a directory", [](const fs::path& m) { fs::create_directory(m); }},
      {"a link to a good marker", [this](const fs::path& m) {
         // The target holds the right text, so reading through the link would give a match. The
         // case must be refused because the marker itself is a link.
         testing::write_file(dir_.path() / "marker", install_marker_text);
         fs::create_symlink(dir_.path() / "marker", m);
       }},
  };
  for (const Marker& m : markers) {
    m.make(marker);
    EXPECT_EQ(install(), "this copy of Velmorant was not installed by its installer; update it the way it was installed")
        << m.what;
    EXPECT_FALSE(installing_.load()) << m.what;
    // The server's list covers the rounds so far, so this also shows that the manifest was not
    // requested.
    EXPECT_TRUE(server_.requests().empty()) << m.what << ": nothing may be downloaded";
    EXPECT_EQ(program(), "old program") << m.what;
    const Bytes kept = testing::read_file(location_.install_dir / "other-tool");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), foreign) << m.what;
    std::error_code ec;
    // remove_all copes with a file, a directory and a link, and removes a link without touching
    // its target. When there is nothing there, it does nothing.
    fs::remove_all(marker, ec);
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(location_.install_dir)) left.push_back(e.path().filename());
  // A directory_iterator gives entries in no specified order, so the names are sorted before they
  // are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other-tool", "velmorant_desktop"}));
  EXPECT_TRUE(restarted_with_.empty());
  // The check still works: only installing is refused.
  EXPECT_TRUE(check_trusted_update(env_));
}

// The package holds no marker, so the one found afterwards was put there during installation. If
// it were missing, this update would succeed and the next one would be refused.
TEST_F(TrustedUpdate, TheNewDirectoryIsMarkedAgain) {
  offer("1.0.74", sign(package_));
  EXPECT_EQ(install(), "restart");
  EXPECT_TRUE(is_managed_install_dir(location_.install_dir));
  const Bytes marker = testing::read_file(location_.install_dir / std::string(install_marker_name));
  EXPECT_EQ(std::string(marker.begin(), marker.end()), install_marker_text);
}

// The marker the installer writes (desktop/install) is the one the updater looks for.
TEST(InstallMarker, TheInstalledFileIsTheUpdatersMarker) {
  // The bytes are compared exactly, so even a changed line ending in the installer's file would
  // fail here, before it could make installed copies impossible to update.
  const Bytes installed = testing::read_file(VELMORANT_INSTALL_MARKER_SOURCE);
  EXPECT_EQ(std::string(installed.begin(), installed.end()), install_marker_text);
  EXPECT_EQ(install_marker_name, ".velmorant-install");
}

// A trusted comment without a version is accepted, whereas one that names a different version is
// refused, as the "another version" case below shows.
TEST_F(TrustedUpdate, LegacySignaturesWithoutVersionAreAccepted) {
  offer("1.0.74", sign(package_, "timestamp:1797400000", /*legacy=*/true));
  EXPECT_EQ(install(), "restart");
  EXPECT_EQ(program(), "new program");
}

TEST_F(TrustedUpdate, BadSignaturesInstallNothing) {
  const testing::MinisignKey other = testing::make_minisign_key(dir_.path(), "other");
  Bytes tampered = package_;
  // Flips one bit in a copy. The server goes on sending the intact package, so a signature made
  // over this copy belongs to other bytes.
  tampered[tampered.size() / 2] ^= 0x01;
  struct Case {
    const char* what;
    std::string signature;
  };
  // The first three signatures are well formed and fail for different reasons: the wrong key, a
  // trusted comment naming 1.0.75 while 1.0.74 is offered, and other contents. The last cannot be
  // read as a signature at all.
  const std::vector<Case> cases = {
      {"another key", testing::minisign_sign(other, package_, dir_.path(), "version:1.0.74", false)},
      {"another version", sign(package_, "timestamp:1\tversion:1.0.75")},
      {"another package", sign(tampered)},
      {"not a signature", "bm90IGEgc2lnbmF0dXJl"},
  };
  for (const Case& c : cases) {
    offer("1.0.74", c.signature);
    const std::string text = install();
    EXPECT_NE(text, "restart") << c.what;
    // This matters to the next round too: with the flag still set, install() would fail as already
    // running and the following case would pass without its signature being looked at.
    EXPECT_FALSE(installing_.load()) << c.what;
    EXPECT_EQ(program(), "old program") << c.what;
  }
  EXPECT_TRUE(restarted_with_.empty());
}

// Holds the first installation in the middle of its download, so that the second call is certain
// to overlap with it.
TEST_F(TrustedUpdate, TwoInstallsAtOnceRunOne) {
  offer("1.0.74", sign(package_));
  testing::Route held{.body = package_};
  held.hold = true;
  server_.set("/pkg/velmorant.tar.gz", held);
  auto first = std::async(std::launch::async, [this] { return install(); });
  // Once the download is held, the first installation has already taken the flag. Without this
  // wait, either call could win and the next expectation would depend on timing.
  ASSERT_TRUE(server_.wait_until_held());
  EXPECT_EQ(install(), "An update is already being installed");
  EXPECT_TRUE(installing_.load()) << "the running installation keeps the flag";
  // Must come before first.get(), which waits for an installation that cannot finish while its
  // download is held.
  server_.release();
  EXPECT_EQ(first.get(), "restart");
  EXPECT_EQ(program(), "new program");
  EXPECT_EQ(restarted_with_.size(), 1u);
}

// The offer itself is good, so the empty location is the reason for the failure, and the flag must
// be free again afterwards.
TEST_F(TrustedUpdate, AnUnknownInstallLocationFailsClearly) {
  offer("1.0.74", sign(package_));
  env_.location = InstallLocation{};
  EXPECT_EQ(install(), "the program's install location is unknown");
  EXPECT_FALSE(installing_.load());
}

TEST_F(TrustedUpdate, BoundsAreEnforced) {
  offer("1.0.74", sign(package_));
  // One byte less than the package needs, so the limit is tested right at its edge rather than
  // with a far larger body.
  env_.package_limits.max_body = package_.size() - 1;
  const std::string text = install();
  EXPECT_NE(text.find("larger than"), std::string::npos) << text;
  EXPECT_FALSE(installing_.load());
  // A manifest made by offer() is far longer than 10 bytes, so this check has to fail on size.
  env_.manifest_limits.max_body = 10;
  EXPECT_FALSE(check_trusted_update(env_));
}

// The value of VELMORANT_UPDATE_PUBKEY for a key: the base64 of its public-key file with the
// key id written with all 16 digits.
std::string pubkey_setting(const testing::MinisignKey& key) {
  const Bytes file = testing::read_file(key.public_file);
  const std::string text(file.begin(), file.end());
  // The file has a comment line and then the key line. With line ends at 40 and 97, substr(41, 56)
  // takes the 56 characters between them. If the last line end were missing, the length would be
  // cut to what remains.
  const std::size_t eol = text.find('\n');
  const std::string key_line = text.substr(eol + 1, text.find('\n', eol + 1) - eol - 1);
  auto parsed = parse_minisign_public_key_base64(key.public_base64());
  if (!parsed) return {};
  std::uint64_t id = 0;
  // The id is stored with its lowest byte first, so the loop starts from index 7. Bytes 34 12
  // followed by six zeros become 0x1234, which is printed as 0000000000001234.
  for (int i = 7; i >= 0; --i) id = (id << 8) | parsed->key_id[static_cast<std::size_t>(i)];
  char comment[64];
  std::snprintf(comment, sizeof comment, "untrusted comment: minisign public key %016llX\n",
                static_cast<unsigned long long>(id));
  const std::string whole = comment + key_line + "\n";
  return codec::base64_encode(Bytes(whole.begin(), whole.end()));
}

// Runs the real release script and gives its output to the updater, so a disagreement about file
// names, manifest members, the signature or the archive format shows up here. The second half
// checks what the script must refuse.
TEST_F(TrustedUpdate, TheReleaseStepMakesWhatTheUpdaterInstalls) {
  const fs::path staging = dir_.path() / "staging";
  fs::create_directories(staging / "lib");
  // The released program carries the key its updates are signed with.
  const std::string released = "released program " + pubkey_setting(key_);
  testing::write_file(staging / "velmorant_desktop", released);
  fs::permissions(staging / "velmorant_desktop", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  testing::write_file(staging / "lib" / "data.txt", "data");
  // A relative link that stays inside the directory is allowed, and it must arrive as a link with
  // the same target, not as a copy of the file.
  fs::create_symlink("lib/data.txt", staging / "data-link");
  testing::write_file(dir_.path() / "notes.txt", "Release notes.\nSecond line.");
  const fs::path out = dir_.path() / "release";
  std::string log;
  ASSERT_TRUE(testing::run(std::string("SOURCE_DATE_EPOCH=1797400000 bash ") + VELMORANT_RELEASE_SCRIPT +
                               " --install-dir " + testing::quote(staging) + " --version 1.0.74 --secret-key " +
                               testing::quote(key_.secret_file) + " --public-key " + testing::quote(key_.public_file) +
                               " --base-url " + testing::quote(server_.url("/releases/1.0.74")) + " --out " +
                               testing::quote(out) + " --notes-file " + testing::quote(dir_.path() / "notes.txt") +
                               " --arch x86_64",
                           &log))
      << log;
  // These routes have to match the address the script builds from --base-url and its package name,
  // since the manifest it wrote sends the updater there.
  const std::string name = "velmorant-1.0.74-linux-x86_64.tar.gz";
  server_.set("/updates/latest.json", testing::Route{.body = testing::read_file(out / "latest.json")});
  server_.set("/releases/1.0.74/" + name, testing::Route{.body = testing::read_file(out / name)});

  auto checked = check_trusted_update(env_);
  ASSERT_TRUE(checked && *checked) << (checked ? "" : checked.error());
  EXPECT_EQ(to_json(*checked), R"({"version":"1.0.74","notes":"Release notes.\nSecond line."})");
  EXPECT_EQ(install(), "restart");
  EXPECT_EQ(program(), released);
  EXPECT_EQ(fs::read_symlink(location_.install_dir / "data-link"), "lib/data.txt");

  // The build setting it prints: 152 characters naming the same key, id with 16 digits.
  const Bytes setting_file = testing::read_file(out / "pubkey-setting.txt");
  // Leaves out the last byte, the line end that closes the file, because the setting itself is a
  // single line without one.
  const std::string setting(setting_file.begin(), setting_file.end() - 1);
  // A comment line of 56 bytes and a key line of 57, line ends included, make 113 bytes. Base64
  // turns each started group of three into four characters: 38 groups, 152 characters.
  EXPECT_EQ(setting.size(), 152u);
  EXPECT_EQ(setting, pubkey_setting(key_));
  auto from_setting = parse_minisign_public_key_base64(setting);
  auto from_file = parse_minisign_public_key_base64(key_.public_base64());
  ASSERT_TRUE(from_setting && from_file);
  // The text of the id in the comment line may differ between the two forms, so the parsed key and
  // id are compared instead of the strings.
  EXPECT_EQ(from_setting->key, from_file->key);
  EXPECT_EQ(from_setting->key_id, from_file->key_id);

  // No package without a usable update key, or for a program built without this key.
  const testing::MinisignKey other = testing::make_minisign_key(dir_.path(), "other");
  testing::write_file(dir_.path() / "empty.pub", "");
  testing::write_file(dir_.path() / "broken.pub", "untrusted comment: minisign public key 0\nnot base64\n");
  const fs::path unkeyed = dir_.path() / "unkeyed";
  fs::create_directories(unkeyed);
  testing::write_file(unkeyed / "velmorant_desktop", "program built without a key");
  fs::permissions(unkeyed / "velmorant_desktop", fs::perms::owner_all);
  struct Refused {
    const char* what;
    fs::path install_dir;
    std::string key_option;
    const char* says;
  };
  // Each entry names the message it expects, so a refusal for some other reason does not count. In
  // the last one the program does carry a key, but not the one given on the command line.
  const std::vector<Refused> refused = {
      {"no key", staging, "", "needs the update public key"},
      {"empty key file", staging, "--public-key " + testing::quote(dir_.path() / "empty.pub"), "unusable update public key"},
      {"malformed key", staging, "--public-key " + testing::quote(dir_.path() / "broken.pub"), "unusable update public key"},
      {"program without the key", unkeyed, "--public-key " + testing::quote(key_.public_file), "not built with this update key"},
      {"program with another key", staging, "--public-key " + testing::quote(other.public_file), "not built with this update key"},
  };
  for (const Refused& r : refused) {
    const fs::path refused_out = dir_.path() / "refused";
    std::string said;
    EXPECT_FALSE(testing::run("bash " + std::string(VELMORANT_RELEASE_SCRIPT) + " --install-dir " +
                                  testing::quote(r.install_dir) + " --version 1.0.75 --secret-key " +
                                  testing::quote(key_.secret_file) + " " + r.key_option +
                                  " --base-url https://example.invalid/u --out " + testing::quote(refused_out),
                              &said))
        << r.what;
    EXPECT_NE(said.find(r.says), std::string::npos) << r.what << ": " << said;
    // A refused release must not even create its output directory. The entries share this path, so
    // a directory left by one would also make the later ones fail.
    EXPECT_FALSE(fs::exists(refused_out)) << r.what;
  }

  // The release step refuses an install directory the updater would refuse.
  fs::create_symlink("/etc/passwd", staging / "outside");
  EXPECT_FALSE(testing::run("bash " + std::string(VELMORANT_RELEASE_SCRIPT) + " --install-dir " + testing::quote(staging) +
                            " --version 1.0.75 --secret-key " + testing::quote(key_.secret_file) + " --public-key " +
                            testing::quote(key_.public_file) + " --base-url https://example.invalid/u --out " +
                            testing::quote(out)));
}

// Two calls must return the same object, because the flag can keep two installations apart only if
// both callers hold the same one. The other tests use the fixture's flag, so this one is still
// clear.
TEST(TrustedUpdateFlag, IsOneProcessWideFlag) {
  EXPECT_EQ(&installing_flag(), &installing_flag());
  EXPECT_FALSE(installing_flag().load());
}

}  // namespace
}  // namespace velmorant::update
