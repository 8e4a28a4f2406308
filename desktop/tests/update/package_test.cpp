/*
 * Builds small tar packages in memory, feeds them to unpack_package and install_package, and
 * checks both the result and what is on disk afterwards. The Package tests cover unpacking alone:
 * accepted entries, permissions and limits. The Install tests start from a prepared old
 * installation and check that a package either replaces the whole directory or leaves it as it
 * was. The last test covers how the running program's location is recorded.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/tools.hpp"
#include "update/install.hpp"
#include "update/package.hpp"

namespace velmorant::update {
namespace {

namespace fs = std::filesystem;
using testing::PackageEntry;
using Kind = PackageEntry::Kind;

std::string content_of(const fs::path& p) {
  const Bytes b = testing::read_file(p);
  return std::string(b.begin(), b.end());
}

// No entry exists for share or share/deep, so unpacking has to create missing parents itself. The
// link share/deep/up climbs two levels to the package root and then goes down to lib/data.txt, so
// it stays inside and is allowed.
TEST(Package, UnpacksFilesDirectoriesAndInnerLinks) {
  testing::TempDir dir;
  const Bytes package = testing::make_package({
      {Kind::Directory, "./", "", 0755},
      {Kind::File, "./velmorant_desktop", "#!/bin/sh\necho new\n", 04755},
      {Kind::Directory, "lib", "", 0700},
      {Kind::File, "lib/data.txt", "data", 0666},
      {Kind::File, "share/deep/nested.txt", "nested", 0644},
      {Kind::Symlink, "lib/current", "data.txt"},
      {Kind::Symlink, "share/deep/up", "../../lib/data.txt"},
  });
  ASSERT_TRUE(unpack_package(package, dir.path(), PackageLimits{})) ;
  EXPECT_EQ(content_of(dir.path() / "velmorant_desktop"), "#!/bin/sh\necho new\n");
  EXPECT_EQ(content_of(dir.path() / "lib/current"), "data");
  EXPECT_EQ(content_of(dir.path() / "share/deep/up"), "data");
  EXPECT_EQ(content_of(dir.path() / "share/deep/nested.txt"), "nested");
  struct stat st{};
  ASSERT_EQ(::stat((dir.path() / "velmorant_desktop").c_str(), &st), 0);
  // The mask removes the file type from st_mode and keeps the permission, set-id and sticky bits:
  // 04755 must come out as 0755, and 0666 as 0644 below.
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "set-id bits and group/other write are dropped";
  ASSERT_EQ(::stat((dir.path() / "lib/data.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(Package, RefusesEntriesThatLeaveTheDirectory) {
  struct Case {
    const char* what;
    std::vector<PackageEntry> entries;
  };
  // Link targets count from the link's own directory: ../../x in lib/up goes from lib to the root
  // and then one above it. Read as text, here/.. is the root, but following here first makes it
  // the parent of the destination. Writing d/x through the link d is refused although sub lies
  // inside, and a repeated name is refused rather than letting the second entry win.
  const std::vector<Case> cases = {
      {"absolute path", {{Kind::File, "/tmp/velmorant-escape", "x"}}},
      {"dot-dot", {{Kind::File, "../escape", "x"}}},
      {"inner dot-dot", {{Kind::File, "lib/../../escape", "x"}}},
      {"absolute link", {{Kind::Symlink, "passwd", "/etc/passwd"}}},
      {"link above the root", {{Kind::Symlink, "up", ".."}}},
      {"nested link above the root", {{Kind::Symlink, "lib/up", "../../x"}}},
      {"link through a link", {{Kind::Symlink, "here", "."}, {Kind::Symlink, "out", "here/.."}}},
      {"write through a link", {{Kind::Directory, "sub", ""}, {Kind::Symlink, "d", "sub"}, {Kind::File, "d/x", "x"}}},
      {"hard link", {{Kind::File, "a", "x"}, {Kind::Hardlink, "b", "a"}}},
      {"pipe", {{Kind::Fifo, "fifo", ""}}},
      {"same file twice", {{Kind::File, "a", "x"}, {Kind::File, "a", "y"}}},
  };
  for (const Case& c : cases) {
    // The destination sits one level down in a fresh outer directory, so an entry that climbs out
    // by one step would show up as outer/escape or outer/x, where the checks look.
    testing::TempDir outer;
    const fs::path dest = outer.path() / "dest";
    fs::create_directory(dest);
    auto r = unpack_package(testing::make_package(c.entries), dest, PackageLimits{});
    EXPECT_FALSE(r) << c.what;
    EXPECT_FALSE(fs::exists(outer.path() / "escape")) << c.what;
    EXPECT_FALSE(fs::exists(outer.path() / "x")) << c.what;
  }
  EXPECT_FALSE(fs::exists("/tmp/velmorant-escape"));
}

TEST(Package, RefusesWhatIsNotAGzipTarWithinBounds) {
  testing::TempDir dir;
  const std::vector<PackageEntry> one{{Kind::File, "a", std::string(1000, 'a')}};
  EXPECT_FALSE(unpack_package(testing::make_package(one, /*gzip=*/false), dir.path(), PackageLimits{}));
  EXPECT_FALSE(unpack_package(as_bytes("not an archive at all"), dir.path(), PackageLimits{}));
  Bytes cut = testing::make_package(one);
  // Half of the compressed bytes still starts like a gzip stream, so the damage is met only while
  // reading.
  cut.resize(cut.size() / 2);
  testing::TempDir dir2;
  EXPECT_FALSE(unpack_package(cut, dir2.path(), PackageLimits{}));
  testing::TempDir dir3;
  // The single file holds 1000 bytes, one more than this limit allows.
  EXPECT_FALSE(unpack_package(testing::make_package(one), dir3.path(), PackageLimits{.max_unpacked_bytes = 999}));
  testing::TempDir dir4;
  EXPECT_FALSE(unpack_package(testing::make_package({{Kind::File, "a", "x"}, {Kind::File, "b", "y"}}), dir4.path(),
                              PackageLimits{.max_entries = 1}));
}

TEST(Package, SparseFilesKeepTheirLength) {
  testing::TempDir dir;
  const fs::path src = dir.path() / "src";
  fs::create_directory(src);
  testing::write_file(src / "sparse", "x");
  // One data byte is followed by 1048575 bytes that were never written. tar --sparse stores the
  // data regions and the full length, so unpacking must restore that length and not stop after the
  // last stored byte.
  fs::resize_file(src / "sparse", 1u << 20);  // ends in a hole
  const fs::path tarball = dir.path() / "sparse.tar.gz";
  std::string out;
  ASSERT_TRUE(testing::run("tar --sparse -C " + testing::quote(src) + " -czf " + testing::quote(tarball) + " sparse", &out)) << out;
  const fs::path dest = dir.path() / "dest";
  fs::create_directory(dest);
  auto r = unpack_package(testing::read_file(tarball), dest, PackageLimits{});
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(fs::file_size(dest / "sparse"), 1u << 20);
  EXPECT_EQ(content_of(dest / "sparse").substr(0, 2), std::string("x\0", 2));
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    location_.install_dir = root_.path() / "velmorant";
    location_.executable = location_.install_dir / "velmorant_desktop";
    // Mode 0751 differs from the 0755 a new directory gets under the common umask 022, so the swap
    // test can tell a kept mode from a default one.
    fs::create_directory(location_.install_dir);
    ::chmod(location_.install_dir.c_str(), 0751);
    testing::write_file(location_.executable, "old program");
    testing::write_file(location_.install_dir / "old-only.txt", "old");
    testing::write_file(location_.install_dir / std::string(install_marker_name), install_marker_text);
  }
  // The fixture puts only the install directory in root_, so another name in this list is
  // something an install left behind.
  std::vector<std::string> siblings() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_.path())) names.push_back(e.path().filename().string());
    return names;
  }

  testing::TempDir root_;
  InstallLocation location_;
};

TEST_F(Install, SwapsTheDirectoryAndRemovesTheOldOne) {
  const Bytes package = testing::make_package({
      {Kind::File, "velmorant_desktop", "new program", 0755},
      {Kind::File, "lib/new.txt", "new"},
  });
  auto r = install_package(package, location_, PackageLimits{});
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(content_of(location_.executable), "new program");
  EXPECT_EQ(content_of(location_.install_dir / "lib/new.txt"), "new");
  EXPECT_FALSE(fs::exists(location_.install_dir / "old-only.txt"));
  EXPECT_EQ(siblings(), std::vector<std::string>{"velmorant"}) << "no staging or old copy is left";
  struct stat st{};
  ASSERT_EQ(::stat(location_.install_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u) << "the directory keeps its permissions";
}

TEST_F(Install, APackageWithoutTheProgramChangesNothing) {
  // In turn: no program, a program without execute permission, a directory under the program's
  // name, and a good program followed by a link that unpacking refuses. The cases share one
  // installation, so each also depends on the previous ones having changed nothing.
  for (const std::vector<PackageEntry>& entries : std::vector<std::vector<PackageEntry>>{
           {{Kind::File, "other_program", "x", 0755}},
           {{Kind::File, "velmorant_desktop", "not executable", 0644}},
           {{Kind::Directory, "velmorant_desktop", "", 0755}},
           {{Kind::File, "velmorant_desktop", "x", 0755}, {Kind::Symlink, "bad", "/etc"}},
       }) {
    EXPECT_FALSE(install_package(testing::make_package(entries), location_, PackageLimits{}));
    EXPECT_EQ(content_of(location_.executable), "old program");
    EXPECT_TRUE(fs::exists(location_.install_dir / "old-only.txt"));
    EXPECT_EQ(siblings(), std::vector<std::string>{"velmorant"});
  }
}

TEST_F(Install, AnUnmarkedDirectoryIsLeftAsItWas) {
  fs::remove(location_.install_dir / std::string(install_marker_name));
  const Bytes package = testing::make_package({{Kind::File, "velmorant_desktop", "new program", 0755}});
  auto r = install_package(package, location_, PackageLimits{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "this copy of Velmorant was not installed by its installer; update it the way it was installed");
  EXPECT_EQ(content_of(location_.executable), "old program");
  EXPECT_EQ(content_of(location_.install_dir / "old-only.txt"), "old");
  EXPECT_EQ(siblings(), std::vector<std::string>{"velmorant"});
}

TEST(InstallLocation, RecordsTheRunningProgram) {
  // The executable path can't come from argv[0], since prog is not the expected file name; the
  // test binary must be called updater_tests. The recorded arguments leave argv[0] out.
  const char* argv[] = {"prog", "--flag", "value"};
  auto location = record_install_location(3, argv);
  ASSERT_TRUE(location);
  EXPECT_TRUE(location->executable.is_absolute());
  EXPECT_EQ(location->executable.parent_path(), location->install_dir);
  EXPECT_EQ(location->executable.filename(), "updater_tests");
  EXPECT_EQ(location->arguments, (std::vector<std::string>{"--flag", "value"}));
}

}  // namespace
}  // namespace velmorant::update
