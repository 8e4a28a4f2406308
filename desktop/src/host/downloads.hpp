#pragma once
// Downloads the app's own page starts (a backup file it built as a blob): each is saved where
// the user chooses in a save dialog that proposes the page's file name and opens in the user's
// documents folder (else the home folder). Every other download is cancelled. Main thread only.
#include <filesystem>
#include <functional>
#include <string>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace velmorant::host {

struct DownloadTarget {
  // Only downloads of this view whose address is a blob of the app origin are kept.
  WebKitWebView* view = nullptr;
  // The save dialog's parent window, asked for when the dialog opens (may be null).
  std::function<GtkWindow*()> parent;
  // Test builds only: when set, files go straight into this folder under the page's file name
  // (an existing file is never replaced) and no dialog opens.
  std::filesystem::path direct_dir;
  // Told the full path of each file once it is completely written (never for a cancelled or
  // failed download), so the page can say where the file went.
  std::function<void(const std::string& path)> saved;
};

// Handles every download of the context from now on; the target lives as long as the context.
void attach_downloads(WebKitWebContext* context, DownloadTarget target);

}  // namespace velmorant::host
