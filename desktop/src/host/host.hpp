#pragma once
// Our webview host: one GTK window with one WebKit view showing the embedded front end on the
// app origin, the command channel with replies, events to the page, hooks for the window and
// page loads, and the state registry. Everything GTK/WebKit runs on the main thread; the App
// handle may be used from any thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/asset_table.hpp"
#include "host/invocation.hpp"
#include "host/state_registry.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace velmorant::host {

struct WindowConfig {
  std::string label = "main";
  std::string title;
  std::string url;  // an app-origin URI
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool decorated = true;
  bool maximized = false;
  bool fullscreen = false;
  bool center = false;
  // Painted by the window and the view until the page paints its own (from the first frame).
  struct Rgb {
    std::uint8_t red = 255, green = 255, blue = 255;
  } background;
};

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, straight alpha
};

struct HostConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // the program's name (g_get_prgname, the window's WM_CLASS name)
  std::string data_folder;   // names the application data directory (the identifier when empty)
  std::string window_class;  // the window's WM_CLASS class (GDK's default when empty)
  WindowConfig window;
  std::string content_security_policy;  // sent with every app-origin response
  const AssetTable* assets = nullptr;
  IconPixels icon;
  // Where the page keeps its storage between runs; empty: nothing kept.
  std::filesystem::path page_storage_dir;
  // Test builds only: the window may be driven by WebKitWebDriver.
  bool automation = false;
  // Tests only: navigation to URIs with one of these prefixes is allowed too.
  std::vector<std::string> test_foreign_prefixes;
  // Test builds only: downloads the page starts go straight into this folder (no save dialog).
  std::filesystem::path test_download_dir;
};

enum class WindowEvent { CloseRequested, Destroyed, Resized, Focused, Unfocused, ScaleFactorChanged };
enum class PageLoadEvent { Started, Finished };

namespace detail {
struct AppShared;
}

// Handle on the running application; cheap to copy; every member is safe from any thread.
class App {
 public:
  explicit App(std::shared_ptr<detail::AppShared> shared) : shared_(std::move(shared)) {}

  // An application with no window: state and data directory work, events go nowhere. For
  // tests and tools; needs no display.
  static App detached(HostConfig config);

  const HostConfig& config() const;
  StateRegistry& state() const;

  // The per-user application data directory (computed, never created).
  std::expected<std::filesystem::path, std::string> app_data_dir() const;

  // Pushes an event to every app-origin page; payload_json is one JSON value. Delivery happens
  // on the main loop; answers false when it could not be queued.
  bool emit(std::string_view event, std::string_view payload_json) const;

  // Runs fn on the main loop. Answers false when it could not be queued.
  bool post(std::function<void()> fn) const;

  // Sets the page zoom of the named window's view (1.0 = 100 %); queued to the main loop.
  bool set_zoom(std::string_view window_label, double factor) const;

  // Brings the window to the user (another start of the program asked for it); queued to the
  // main loop.
  bool present() const;

 private:
  std::shared_ptr<detail::AppShared> shared_;
};

using SetupHook = std::function<std::expected<void, std::string>(App& app)>;
using PageLoadHook = std::function<void(const App& app, std::string_view window_label, PageLoadEvent event)>;
using WindowEventHook = std::function<void(const App& app, std::string_view window_label, WindowEvent event)>;

struct Hooks {
  PageLoadHook page_load;
  WindowEventHook window_event;
  InvokeHandler invoke;
};

// The window and its view. Main thread only; GTK must be initialised.
class Host {
 public:
  static std::unique_ptr<Host> create(HostConfig config, Hooks hooks);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  App app() const;
  GtkWindow* window() const;
  WebKitWebView* webview() const;
  // Loads the configured URL.
  void load_start_page();
  // Gives the window the configured icon in the sizes window managers use. Scaling them takes
  // longer than the rest of the window's set-up, so it runs once the start page is loading.
  void set_window_icons();
  // Hooks are called only once enabled (after setup succeeded).
  void enable_hooks(bool on);

  struct Impl;

 private:
  explicit Host(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Start-up of the host: window, page, setup hook, then the main loop until the window closes.
class Builder {
 public:
  Builder& setup(SetupHook hook);
  Builder& on_page_load(PageLoadHook hook);
  Builder& on_window_event(WindowEventHook hook);
  Builder& invoke_handler(InvokeHandler handler);

  // Returns when the main loop ends. Fails when GTK cannot start (no display) or when the
  // setup hook fails ("Failed to setup app: error encountered during setup hook: <text>").
  std::expected<void, std::string> run(HostConfig config);

 private:
  SetupHook setup_;
  Hooks hooks_;
};

}  // namespace velmorant::host
