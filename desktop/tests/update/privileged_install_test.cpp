/*
 * Exercises both sides of an install that needs administrator rights. run_install_helper is called
 * directly with the arguments the helper would receive, while pkexec_install is given shell
 * scripts in place of pkexec, so no rights are raised. The fixture prepares a marked old
 * installation, a signing key made by the minisign program and a package with a new program and
 * helper. Whether the program file reads old or new then shows if an install took place.
 */
#include <gtest/gtest.h>

#include "support/tools.hpp"
#include "update/privileged_install.hpp"

namespace velmorant::update {
namespace {

namespace fs = std::filesystem;
using testing::PackageEntry;
using Kind = PackageEntry::Kind;

class PrivilegedInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = testing::make_minisign_key(dir_.path(), "release");
    location_.install_dir = dir_.path() / "velmorant";
    location_.executable = location_.install_dir / "velmorant_desktop";
    fs::create_directory(location_.install_dir);
    testing::write_file(location_.executable, "old program");
    testing::write_file(location_.install_dir / std::string(install_marker_name), install_marker_text);
    // Only the path is set here. The first test needs no file there, since run_install_helper
    // takes the install directory from the path; the pkexec tests put a file in place first.
    helper_ = location_.install_dir / std::string(install_helper_name);
    package_ = testing::make_package({{Kind::File, "velmorant_desktop", "new program", 0755},
                                      {Kind::File, std::string(install_helper_name), "new helper", 0755}});
  }
  std::string program() const {
    const Bytes b = testing::read_file(location_.executable);
    return std::string(b.begin(), b.end());
  }
  // The comment becomes the signature's trusted comment, which minisign signs as well; it carries
  // the version that the helper compares.
  std::string sign(ByteView data, const std::string& comment) {
    return testing::minisign_sign(key_, data, dir_.path(), comment, false);
  }
  // A stand-in for pkexec: a script that runs the given shell text.
  fs::path fake_pkexec(const std::string& body) {
    // Each call overwrites the same script, so a returned path must be used before the next call.
    // The permissions are set because write_file makes a file without execute permission.
    const fs::path path = dir_.path() / "pkexec";
    testing::write_file(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  testing::TempDir dir_;
  testing::MinisignKey key_;
  InstallLocation location_;
  fs::path helper_;
  Bytes package_;
};

TEST_F(PrivilegedInstall, TheHelperChecksTheSignatureAgainAndInstallsIntoItsOwnDirectory) {
  const fs::path file = dir_.path() / "package.tar.gz";
  testing::write_file(file, as_text(package_));
  const std::string pubkey = key_.public_base64();
  const std::string good = sign(package_, "timestamp:1\tversion:1.0.74");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string installed_version;
    bool ok;
  };
  // The arguments are package file, signature, version and program name, in that order. The signed
  // version is 1.0.74, so asking for 1.0.75 fails, and so does 1.0.74 over an installed 1.0.74.
  // The good case must stay last: it replaces the program, and the cases before it expect the old
  // one.
  const std::vector<Case> cases = {
      {"wrong version", {file.string(), good, "1.0.75", "velmorant_desktop"}, "1.0.73", false},
      {"not newer", {file.string(), good, "1.0.74", "velmorant_desktop"}, "1.0.74", false},
      {"program path", {file.string(), good, "1.0.74", "../velmorant_desktop"}, "1.0.73", false},
      {"unknown program", {file.string(), good, "1.0.74", "other"}, "1.0.73", false},
      {"other signature", {file.string(), sign(as_bytes("other bytes"), "version:1.0.74"), "1.0.74", "velmorant_desktop"}, "1.0.73", false},
      {"missing file", {(dir_.path() / "none").string(), good, "1.0.74", "velmorant_desktop"}, "1.0.73", false},
      {"too few arguments", {file.string(), good, "1.0.74"}, "1.0.73", false},
      {"good", {file.string(), good, "1.0.74", "velmorant_desktop"}, "1.0.73", true},
  };
  for (const Case& c : cases) {
    auto r = run_install_helper(c.args, helper_, pubkey, c.installed_version);
    EXPECT_EQ(r.has_value(), c.ok) << c.what << (r ? "" : ": " + r.error().message);
    EXPECT_EQ(program(), c.ok ? "new program" : "old program") << c.what;
  }
}

TEST_F(PrivilegedInstall, ARefusalChangesNothingAndSaysSo) {
  testing::write_file(helper_, "helper");
  const std::string signature = sign(package_, "version:1.0.74");
  // pkexec itself exits with 126 when the user dismisses the prompt and with 127 when
  // authorization can't be obtained. These scripts exit without running the helper, so plain text
  // is enough for helper_.
  auto refused = pkexec_install(PkexecOptions{.pkexec = fake_pkexec("exit 126")})(package_, signature, "1.0.74", location_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "administrator rights were refused; nothing was installed");
  auto unavailable = pkexec_install(PkexecOptions{.pkexec = fake_pkexec("exit 127")})(package_, signature, "1.0.74", location_);
  ASSERT_FALSE(unavailable);
  EXPECT_EQ(unavailable.error().message, "administrator rights could not be obtained; nothing was installed");
  EXPECT_EQ(program(), "old program");
  auto missing = pkexec_install(PkexecOptions{.pkexec = dir_.path() / "no-such-pkexec"})(package_, signature, "1.0.74", location_);
  EXPECT_FALSE(missing);
}

TEST_F(PrivilegedInstall, TheHelperIsRunWithTheInstallArguments) {
  // The real helper binary, placed in the install directory; the stand-in pkexec just runs it.
  fs::copy_file(VELMORANT_INSTALL_HELPER, helper_);
  const std::string signature = sign(package_, "version:1.0.74");
  const fs::path seen = dir_.path() / "arguments";
  // The script writes one argument per line and then becomes the helper through exec, so the
  // helper's output and exit status reach pkexec_install as they would through pkexec.
  auto r = pkexec_install(PkexecOptions{.pkexec = fake_pkexec("printf '%s\\n' \"$@\" > " + testing::quote(seen) +
                                                              "; exec \"$@\"")})(package_, signature, "1.0.74", location_);
  const Bytes args = testing::read_file(seen);
  const std::string text(args.begin(), args.end());
  EXPECT_EQ(text.substr(0, text.find('\n')), helper_.string());
  EXPECT_NE(text.find("\n" + signature + "\n1.0.74\nvelmorant_desktop\n"), std::string::npos) << text;
  // This build's helper carries the build's key (none in test builds), so it refuses, and its
  // one-line reason comes back as the failure text.
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("public key"), std::string::npos) << r.error().message;
  EXPECT_EQ(program(), "old program");
  // The private copy of the package (the helper's first argument) is gone.
  const std::size_t first = text.find('\n') + 1;
  // The second line is the path of the package copy. Its name is checked first because a wrongly
  // cut path would not exist either, and the last check would then prove nothing.
  const fs::path copy = text.substr(first, text.find('\n', first) - first);
  EXPECT_TRUE(copy.filename().string().starts_with("velmorant-update-")) << copy;
  EXPECT_FALSE(fs::exists(copy));
}

}  // namespace
}  // namespace velmorant::update
