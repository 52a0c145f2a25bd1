// Downloads that the page starts (a link with a download name, such as a card's PNG): saved
// without a dialog into the user's download folder under a safe, free name; a finished one gets
// a notice with its name and folder, a failure a message dialog with the file's name and the
// reason.
#include <glib/gstdio.h>

#include <cerrno>

#include <string>

#include "shell/download_claim.h"
#include "shell/download_names.h"
#include "shell/shell.h"

namespace quorvel::shell {
namespace {

constexpr const char* kSavedName = "quorvel-saved-name";
constexpr const char* kClaimedPath = "quorvel-claimed-path";
constexpr const char* kFailed = "quorvel-failed";

// The user's download folder (xdg-user-dirs), else ~/Downloads.
std::string download_folder() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special != nullptr && *special != '\0') return special;
  gchar* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  std::string folder(fallback);
  g_free(fallback);
  return folder;
}

void show_failure(Shell& shell, const std::string& name, const std::string& reason) {
  if (shell.closed || shell.window == nullptr) return;
  GtkWidget* dialog =
      gtk_message_dialog_new(shell.window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                             GTK_BUTTONS_OK, "无法保存下载的文件“%s”", name.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), shell.context.package_info.name.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

std::string saved_name(WebKitDownload* download) {
  const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kSavedName));
  return name != nullptr ? name : std::string(kFallbackDownloadName);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  std::string name = download_base_name(suggested != nullptr ? suggested : "");
  g_object_set_data_full(G_OBJECT(download), kSavedName, g_strdup(name.c_str()), g_free);
  std::string folder = download_folder();
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    webkit_download_cancel(download);
    show_failure(shell, name, std::string(g_strerror(errno)) + ": " + folder);
    return TRUE;
  }
  const DownloadClaim claim = claim_download_name(folder, name);
  if (claim.name.empty()) {
    webkit_download_cancel(download);
    show_failure(shell, name, claim.error);
    return TRUE;
  }
  const std::string& free = claim.name;
  g_object_set_data_full(G_OBJECT(download), kSavedName, g_strdup(free.c_str()), g_free);
  gchar* path = g_build_filename(folder.c_str(), free.c_str(), nullptr);
  g_object_set_data_full(G_OBJECT(download), kClaimedPath, g_strdup(path), g_free);
  gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  // The claimed empty file is ours: the web view renames its finished file over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  if (uri != nullptr) webkit_download_set_destination(download, uri);
  g_free(uri);
  g_free(path);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
  g_object_set_data(G_OBJECT(download), kFailed, GINT_TO_POINTER(1));
  const auto* claimed =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kClaimedPath));
  if (claimed != nullptr) release_download_claim(claimed);
  // A cancel of our own was already reported where it was decided.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    return;
  show_failure(*static_cast<Shell*>(data), saved_name(download),
               error != nullptr ? error->message : "");
}

// Also after a failure, which has had its own message.
void on_finished(WebKitDownload* download, gpointer data) {
  if (g_object_get_data(G_OBJECT(download), kFailed) != nullptr) return;
  const auto* claimed =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kClaimedPath));
  if (claimed != nullptr) show_download_notice(*static_cast<Shell*>(data), claimed);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), data);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), data);
}

}  // namespace

void save_page_downloads(Shell& shell) {
  g_signal_connect(shell.web_context, "download-started", G_CALLBACK(on_download_started), &shell);
}

}  // namespace quorvel::shell
