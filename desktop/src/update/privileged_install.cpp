#include "update/privileged_install.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "update/minisign.hpp"
#include "update/semver.hpp"

extern char** environ;

namespace velmorant::update {
namespace fs = std::filesystem;
namespace {

bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Writes the package to a new private file (mode 0600) in the temporary directory.
UpdateResult<fs::path> write_private_copy(ByteView package) {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string templ = (dir / "velmorant-update-XXXXXX").string();
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) return update_failure(std::string("cannot store the update package: ") + std::strerror(errno));
  std::size_t done = 0;
  while (done < package.size()) {
    const ssize_t n = ::write(fd, package.data() + done, package.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string message = std::string("cannot store the update package: ") + std::strerror(errno);
      ::close(fd);
      ::unlink(templ.c_str());
      return update_failure(message);
    }
    done += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  return fs::path(templ);
}

struct Spawned {
  int status = 0;
  std::string output;
};

// Runs the program with the arguments (no shell) and collects what it writes to stderr,
// at most 4096 bytes.
UpdateResult<Spawned> spawn_and_wait(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return update_failure(std::string("cannot start pkexec: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return update_failure("cannot start " + args[0] + ": " + std::strerror(spawned));
  }
  Spawned result;
  char buffer[1024];
  while (true) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (result.output.size() < 4096) result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return update_failure(std::string("cannot wait for pkexec: ") + std::strerror(errno));
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return result;
}

std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::size_t nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

}  // namespace

PrivilegedInstall pkexec_install(PkexecOptions options) {
  return [options](ByteView package, const std::string& signature, const std::string& version,
                   const InstallLocation& location) -> UpdateResult<void> {
    const fs::path helper = location.install_dir / install_helper_name;
    struct stat st{};
    if (::lstat(helper.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return update_failure("installing into " + location.install_dir.string() +
                            " needs administrator rights, and the install helper is missing");
    }
    if (package.size() > options.max_package) return update_failure("update package is too large");
    auto file = write_private_copy(package);
    if (!file) return std::unexpected(file.error());
    auto ran = spawn_and_wait({options.pkexec.string(), helper.string(), file->string(), signature, version,
                               location.executable.filename().string()});
    std::error_code ec;
    fs::remove(*file, ec);
    if (!ran) return std::unexpected(ran.error());
    switch (ran->status) {
      case 0:
        return {};
      case 126:
        return update_failure("administrator rights were refused; nothing was installed");
      case 127:
        return update_failure("administrator rights could not be obtained; nothing was installed");
      default: {
        const std::string line = last_line(ran->output);
        return update_failure(line.empty() ? "the install helper failed with status " + std::to_string(ran->status)
                                           : line);
      }
    }
  };
}

UpdateResult<void> run_install_helper(std::span<const std::string> args, const fs::path& self,
                                      std::string_view pubkey_base64, std::string_view installed_version,
                                      const PackageLimits& limits) {
  if (args.size() != 4) return update_failure("usage: velmorant-update-install PACKAGE SIGNATURE VERSION PROGRAM");
  const std::string& package_file = args[0];
  const std::string& signature_text = args[1];
  const std::string& version = args[2];
  const std::string& program = args[3];
  if (!plain_file_name(program)) return update_failure("the program name is not a plain file name");

  auto key = parse_minisign_public_key_base64(pubkey_base64);
  if (!key) return std::unexpected(key.error());
  auto offered = parse_semver(version);
  auto installed = parse_semver(installed_version);
  if (!offered || !installed) return update_failure("the update version is not a semantic version");
  if (compare(*offered, *installed) != std::strong_ordering::greater) {
    return update_failure("the update is not newer than the installed version");
  }

  InstallLocation location;
  location.install_dir = self.parent_path();
  location.executable = location.install_dir / program;
  struct stat st{};
  if (::lstat(location.executable.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return update_failure("the program " + program + " is not installed beside the helper");
  }

  std::ifstream in(package_file, std::ios::binary);
  if (!in) return update_failure("cannot read the update package");
  const Bytes package((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto signature = parse_minisign_signature_base64(signature_text);
  if (!signature) return std::unexpected(signature.error());
  if (auto verified = verify_minisign(*key, *signature, package, version); !verified) return verified;
  return install_package(package, location, limits);
}

}  // namespace velmorant::update
