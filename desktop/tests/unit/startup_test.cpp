#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/startup.hpp"
#include "host/core/data_dir.hpp"
#include "host/core/instance_lock.hpp"
#include "support/test_assets.hpp"

namespace velmorant::desktop {
namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{{"/index.html", "<p>x</p>"}});
  return a;
}

std::filesystem::path temp_root(const char* tag) {
  auto root = std::filesystem::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "run");
  return root;
}

TEST(Startup, ASecondCopySaysSoAndStops) {
  auto root = temp_root("velmorant-second-");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  auto first = host::acquire_instance_lock(root / "run" / "systems.quorvast.velmorant.lock");
  ASSERT_TRUE(first.has_value());
  char name[] = "velmorant_desktop";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStderr();
  int status = run(assets().table(), 1, argv);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "Velmorant is already running for this user\n");
  std::filesystem::remove_all(root);
}

TEST(Startup, NoDisplayStopsWithTheShellFailureText) {
  auto root = temp_root("velmorant-nodisplay-");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  char name[] = "velmorant_desktop";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStderr();
  int status = run(assets().table(), 1, argv);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("Velmorant desktop shell failed: cannot open a display"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(root / "data" / "systems.quorvast.velmorant" / "velmorant-vault.json"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace velmorant::desktop
