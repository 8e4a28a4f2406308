#pragma once
// Helpers of the updater tests: temporary directories, files, the minisign and openssl
// programs, and packages built in memory.
#include <filesystem>
#include <string>
#include <vector>

#include "common/bytes.hpp"

namespace velmorant::update::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs a command through the shell; true when it exited with 0. Its output goes to out.
bool run(const std::string& command, std::string* out = nullptr);
std::string quote(const std::string& text);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);

// A key pair made with the minisign program, without a password.
struct MinisignKey {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string public_base64() const;  // the build setting's form
};
MinisignKey make_minisign_key(const std::filesystem::path& dir, const std::string& name);

// Signs the bytes with the minisign program; the base64 of the signature file.
std::string minisign_sign(const MinisignKey& key, ByteView data, const std::filesystem::path& scratch,
                          const std::string& trusted_comment, bool legacy);

// One entry of a package made in memory (pax tar, gzip).
struct PackageEntry {
  enum class Kind { File, Directory, Symlink, Hardlink, Fifo } kind = Kind::File;
  std::string name;
  std::string content;  // file bytes, or the link target
  unsigned mode = 0644;
};
Bytes make_package(const std::vector<PackageEntry>& entries, bool gzip = true);

}  // namespace velmorant::update::testing
