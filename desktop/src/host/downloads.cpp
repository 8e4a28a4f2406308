#include "host/downloads.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "host/core/app_origin.hpp"
#include "host/core/download_name.hpp"

namespace velmorant::host {
namespace {

// Where the save dialog opens: the user's documents folder when it exists, else the home folder
// (never the program's working folder).
std::string start_folder() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents != nullptr && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

constexpr const char* failed_key = "velmorant-download-failed";

void on_download_failed(WebKitDownload* download, GError*, gpointer) {
  g_object_set_data(G_OBJECT(download), failed_key, GINT_TO_POINTER(1));
}

// "finished" follows a failure and a cancellation too: only a download that did not fail and has
// a destination was saved.
void on_download_finished(WebKitDownload* download, gpointer data) {
  const auto* target = static_cast<const DownloadTarget*>(data);
  if (!target->saved || g_object_get_data(G_OBJECT(download), failed_key) != nullptr) return;
  const char* uri = webkit_download_get_destination(download);
  gchar* file = uri != nullptr ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  if (file == nullptr) return;
  const std::string path = file;
  g_free(file);
  target->saved(path);
}

std::string destination_uri(const std::filesystem::path& file) {
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  std::string out = uri != nullptr ? uri : "";
  g_free(uri);
  return out;
}

// The user's answer to the save dialog: the download goes ahead to the chosen file (which the
// dialog has already confirmed replacing) or is cancelled.
void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  gchar* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  if (file != nullptr) {
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, destination_uri(file).c_str());
    g_free(file);
  } else {
    webkit_download_cancel(download);
  }
  g_object_unref(download);
  g_object_unref(dialog);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto* target = static_cast<const DownloadTarget*>(data);
  const std::string name = download_file_name(suggested != nullptr ? suggested : "");
  if (!target->direct_dir.empty()) {
    const std::filesystem::path file = target->direct_dir / name;
    std::error_code ec;
    if (std::filesystem::exists(file, ec) || ec) {
      webkit_download_cancel(download);  // never replaced
    } else {
      webkit_download_set_allow_overwrite(download, FALSE);
      webkit_download_set_destination(download, destination_uri(file).c_str());
    }
    return TRUE;
  }
  GtkWindow* parent = target->parent ? target->parent() : nullptr;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  gtk_file_chooser_set_current_folder(chooser, start_folder().c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The download waits for its destination until the dialog answers.
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  const auto* target = static_cast<const DownloadTarget*>(data);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  if (webkit_download_get_web_view(download) != target->view || uri == nullptr || !is_app_blob_uri(uri)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), data);
}

}  // namespace

void attach_downloads(WebKitWebContext* context, DownloadTarget target) {
  g_signal_connect_data(context, "download-started", G_CALLBACK(on_download_started),
                        new DownloadTarget(std::move(target)),
                        [](gpointer data, GClosure*) { delete static_cast<DownloadTarget*>(data); },
                        GConnectFlags{});
}

}  // namespace velmorant::host
