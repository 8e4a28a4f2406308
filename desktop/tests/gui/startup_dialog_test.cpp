// The dialog that tells why a start stopped (run under a display; CI uses xvfb-run): its title,
// its text and its one button; a real start refused at the one-instance lock or in the window's
// set-up shows it, keeps the reason on standard error and ends when it is closed; a second copy
// shows none.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "host/core/data_dir.hpp"
#include "host/core/instance_lock.hpp"
#include "host/startup_dialog.hpp"
#include "support/scoped_env.hpp"
#include "support/test_assets.hpp"

namespace velmorant {
namespace {

const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{{"/index.html", "<p>x</p>"}});
  return a;
}

using ::velmorant::test::ScopedEnv;

std::string text_of(GtkMessageDialog* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

void count_buttons(GtkWidget* widget, gpointer count) {
  if (GTK_IS_BUTTON(widget)) ++*static_cast<int*>(count);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), count_buttons, count);
}

int buttons_of(GtkWidget* dialog) {
  int count = 0;
  gtk_container_forall(GTK_CONTAINER(dialog), count_buttons, &count);
  return count;
}

bool any_selectable_label(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget) && gtk_label_get_selectable(GTK_LABEL(widget))) return true;
  if (!GTK_IS_CONTAINER(widget)) return false;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  bool found = false;
  for (GList* c = children; c != nullptr && !found; c = c->next) found = any_selectable_label(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

TEST(StartupDialog, TitledWithTheProgramTheReasonAndOneCloseButton) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  const std::string reason =
      "Velmorant desktop shell failed: cannot take the one-instance lock: /home/u/.local/share/"
      "systems.quorvast.velmorant/instance.lock: not a lock file of this user";
  GtkWidget* dialog = host::startup_failure_dialog("Velmorant", reason);
  ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(dialog));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Velmorant");
  EXPECT_EQ(text_of(GTK_MESSAGE_DIALOG(dialog)), reason);
  GtkMessageType type{};
  g_object_get(dialog, "message-type", &type, nullptr);
  EXPECT_EQ(type, GTK_MESSAGE_ERROR);
  EXPECT_EQ(buttons_of(dialog), 1);
  GtkWidget* close = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), close) << "the button has the focus, the text is not selected";
  EXPECT_TRUE(any_selectable_label(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))))
      << "the reason can be copied";
  gtk_widget_destroy(dialog);

  // A path that is not UTF-8 still shows (as valid text).
  dialog = host::startup_failure_dialog("Velmorant", std::string("cannot use /tmp/\xff\xfe: denied"));
  const std::string shown = text_of(GTK_MESSAGE_DIALOG(dialog));
  EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr)) << shown;
  EXPECT_TRUE(shown.starts_with("cannot use /tmp/")) << shown;
  EXPECT_TRUE(shown.ends_with(": denied")) << shown;
  gtk_widget_destroy(dialog);
}

// What a start showed: every message dialog it opened (closed at once with its button).
struct Watch {
  std::vector<std::string> titles;
  std::vector<std::string> texts;
  int buttons = 0;
};

gboolean close_dialogs(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
    watch->titles.emplace_back(gtk_window_get_title(GTK_WINDOW(w->data)));
    watch->texts.push_back(text_of(GTK_MESSAGE_DIALOG(w->data)));
    watch->buttons = buttons_of(GTK_WIDGET(w->data));
    gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CLOSE);
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

struct Started {
  int status;
  std::string err;
  Watch watch;
};

// Starts the program in this process, as a user would, with a watch on the default main context
// that closes any message dialog the start opens (so nothing can wait here for a user).
Started start_watched() {
  char name[] = "velmorant_desktop";
  char* argv[] = {name, nullptr};
  Started started{};
  const guint source = g_timeout_add(50, close_dialogs, &started.watch);
  const mode_t saved_umask = ::umask(022);
  testing::internal::CaptureStderr();
  started.status = desktop::run(assets().table(), 1, argv);
  started.err = testing::internal::GetCapturedStderr();
  ::umask(saved_umask);
  g_source_remove(source);
  return started;
}

std::filesystem::path temp_root(const char* tag) {
  auto root = std::filesystem::temp_directory_path() / (std::string(tag) + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "run");
  return root;
}

// Something else at the lock's name (here a folder): the start stops, says why on standard
// error and in the dialog, and ends with status 1 once the dialog is closed.
TEST(StartupDialog, ARefusedStartShowsTheReasonUntilClosed) {
  auto root = temp_root("velmorant-dialog-");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  const auto data_dir = root / "data" / "systems.quorvast.velmorant";
  std::filesystem::create_directories(host::instance_lock_path(data_dir));

  const auto before = std::chrono::steady_clock::now();
  const Started started = start_watched();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
  EXPECT_EQ(started.status, 1);
  ASSERT_EQ(started.watch.texts.size(), 1u) << started.err;
  const std::string& text = started.watch.texts[0];
  EXPECT_TRUE(text.starts_with("Velmorant desktop shell failed: cannot take the one-instance lock: ")) << text;
  EXPECT_EQ(started.err, text + "\n") << "standard error keeps the same reason";
  EXPECT_EQ(started.watch.titles[0], "Velmorant");
  EXPECT_EQ(started.watch.buttons, 1);
  std::filesystem::remove_all(root);
}

// A start that the window's set-up refuses (here no data folder can be named: neither
// XDG_DATA_HOME nor HOME is an absolute path) shows its reason in the dialog too, not only on
// standard error, and ends with status 1 once the dialog is closed.
TEST(StartupDialog, AStartRefusedInTheSetUpShowsTheReasonToo) {
  auto root = temp_root("velmorant-dialog-setup-");
  ScopedEnv data("XDG_DATA_HOME", "relative/data");
  ScopedEnv home("HOME", "relative/home");
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());

  const Started started = start_watched();
  EXPECT_EQ(started.status, 1);
  ASSERT_EQ(started.watch.texts.size(), 1u) << started.err;
  const std::string& text = started.watch.texts[0];
  EXPECT_EQ(text,
            "Velmorant desktop shell failed: Failed to setup app: error encountered during setup hook: unable to "
            "determine the application data directory: no home directory");
  EXPECT_NE(started.err.find(text + "\n"), std::string::npos) << "standard error keeps the same reason";
  EXPECT_EQ(started.watch.titles[0], "Velmorant");
  EXPECT_EQ(started.watch.buttons, 1);
  EXPECT_FALSE(std::filesystem::exists("relative")) << "nothing is made under a relative path";
  std::filesystem::remove_all(root);
}

// A second copy is no failure: it asks the first to show its window and shows no dialog.
TEST(StartupDialog, ASecondCopyShowsNone) {
  auto root = temp_root("velmorant-dialog-second-");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "run").c_str());
  auto first = host::acquire_instance_lock(host::instance_lock_path(root / "data" / "systems.quorvast.velmorant"));
  ASSERT_TRUE(first.has_value()) << first.error().detail;

  const Started started = start_watched();
  EXPECT_EQ(started.status, 1);
  EXPECT_EQ(started.err, "Velmorant is already running for this user\n");
  EXPECT_TRUE(started.watch.texts.empty());
  EXPECT_EQ(first->take_present_requests(), 1u);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace velmorant
