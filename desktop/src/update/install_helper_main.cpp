// velmorant-update-install: run by pkexec to install a signed update into the directory this
// helper lives in. Exit status 0 on success; otherwise one line on stderr says why.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "update/privileged_install.hpp"
#include "update_helper_config.hpp"

int main(int argc, char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "cannot tell where the install helper is\n");
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  auto result = velmorant::update::run_install_helper(args, self, velmorant::update::helper_config::pubkey,
                                                      velmorant::update::helper_config::version);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().message.c_str());
    return 1;
  }
  return 0;
}
