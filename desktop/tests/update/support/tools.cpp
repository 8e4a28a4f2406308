/*
 * Gives the updater tests temporary directories, shell commands, file access, minisign keys and
 * signatures, and packages built in memory. Keys and signatures come from the real minisign
 * program, started through run() with paths passed through quote(). Packages are written with
 * libarchive straight from a list of entries. Setup failures in these helpers mostly surface as
 * exceptions, while run() reports failure through its result.
 */
#include "support/tools.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/codec.hpp"

namespace velmorant::update::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "velmorant-updater-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so templ holds the real path afterwards.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Inside single quotes the shell treats nothing as special except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// True only if the command exits with status 0; another exit code or a signal makes the status
// nonzero. The output is handed over on failure too, so callers can put it in their message.
bool run(const std::string& command, std::string* out) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  std::array<char, 4096> buffer{};
  std::string text;
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  if (out != nullptr) *out = text;
  return status == 0;
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Encodes the whole public key file, not just the key line in it.
std::string MinisignKey::public_base64() const { return codec::base64_encode(read_file(public_file)); }

MinisignKey make_minisign_key(const fs::path& dir, const std::string& name) {
  MinisignKey key{dir / (name + ".pub"), dir / (name + ".key")};
  std::string out;
  // -W makes a key without a password, so no prompt appears here or when signing, and -f
  // overwrites existing files.
  if (!run("minisign -G -W -f -p " + quote(key.public_file) + " -s " + quote(key.secret_file), &out)) {
    throw std::runtime_error("minisign -G failed: " + out);
  }
  return key;
}

std::string minisign_sign(const MinisignKey& key, ByteView data, const fs::path& scratch,
                          const std::string& trusted_comment, bool legacy) {
  const fs::path file = scratch / "signed.bin";
  const fs::path sig = scratch / "signed.bin.minisig";
  write_file(file, as_text(data));
  std::string out;
  std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quote(key.secret_file) +
                        " -m " + quote(file) + " -x " + quote(sig);
  // Without -t minisign writes a trusted comment of its own, so an empty argument does not produce
  // an empty comment.
  if (!trusted_comment.empty()) command += " -t " + quote(trusted_comment);
  if (!run(command, &out)) throw std::runtime_error("minisign -S failed: " + out);
  return codec::base64_encode(read_file(sig));
}

Bytes make_package(const std::vector<PackageEntry>& entries, bool gzip) {
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  if (gzip) archive_write_add_filter_gzip(a);
  // The finished archive has to fit in these 8 MiB (8388608 bytes), since libarchive writes into
  // the buffer and does not grow it.
  std::vector<unsigned char> buffer(8u << 20);
  size_t used = 0;
  if (archive_write_open_memory(a, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
    throw std::runtime_error("archive_write_open_memory failed");
  }
  for (const PackageEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    // Names and link targets go in unchanged, so tests can build entries such as ../escape that
    // unpacking has to refuse.
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, e.mode);
    // content holds the bytes of a file but the target of a link; directories and pipes ignore it.
    // A hard link is a regular entry that names its target and carries no data.
    switch (e.kind) {
      case PackageEntry::Kind::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case PackageEntry::Kind::Directory:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case PackageEntry::Kind::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case PackageEntry::Kind::Hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case PackageEntry::Kind::Fifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    if (archive_write_header(a, entry) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    if (e.kind == PackageEntry::Kind::File && !e.content.empty()) {
      archive_write_data(a, e.content.data(), e.content.size());
    }
    archive_entry_free(entry);
  }
  // Closing flushes the compressor and the end of the archive, so used has its final value only
  // after this call.
  archive_write_close(a);
  archive_write_free(a);
  return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace velmorant::update::testing
