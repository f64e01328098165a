/*
 * Chooses where WebKit downloads are saved and tells the page how each one ended. The signal
 * handlers share no globals: the requested name and a failure flag are kept on the download object
 * itself. The destination handler stores the name first, and the failed and finished handlers read
 * it back for the page. The flag keeps a download that has failed from being reported again.
 */
#include "src/platform/gtk/downloads.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "src/platform/download_notice.h"
#include "src/platform/download_path.h"

namespace platform {

// Listens in the capture phase on the window, so it normally runs before the page's own click
// handlers and before the link is followed. The nearest link in the event path decides, also
// inside open shadow trees. Control characters are removed from its name: "a", a line feed and
// "b.txt" become "ab.txt".
const char* const kDownloadNameScript = R"js((function () {
  window.addEventListener('click', function (event) {
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node.nodeType !== 1 || (node.localName !== 'a' && node.localName !== 'area')) continue;
      if (!node.hasAttribute('download')) return;
      var name = node.getAttribute('download');
      var clean = name.replace(/[\u0000-\u001f\u007f]/g, '');
      if (clean !== name) node.setAttribute('download', clean);
      return;
    }
  }, true);
})();
)js";

namespace {

// What the page asked the file to be called, kept on the download.
constexpr const char* kRequestedName = "vq-requested-name";
// Marks a download whose failure has been told, so that later signals for it stay silent.
constexpr const char* kFailed = "vq-failed";

// The link itself is examined, not its target, so a dangling symbolic link also counts as taken.
bool path_taken(const std::filesystem::path& path) {
  std::error_code error;
  // A path that cannot be looked at counts as taken: nothing is written over it.
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

// The text belongs to the download and must not be freed. It is empty when no destination was ever
// asked for.
const char* requested_name(WebKitDownload* download) {
  const char* name =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kRequestedName));
  return name ? name : "";
}

void tell_page(WebKitDownload* download, const DownloadOutcome& outcome) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;  // the window has gone
  const std::string script = download_notice_script(outcome);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

// WebKit's own choice is the home folder when no download folder is set.
gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  // Stored before anything can fail, so that each report below can name the file. The download
  // frees the copy.
  g_object_set_data_full(G_OBJECT(download), kRequestedName, g_strdup(suggested ? suggested : ""),
                         g_free);
  // An exception must not pass through the C frames of GLib that call this handler.
  try {
    DownloadFolderSources sources;
    if (const char* xdg = g_getenv("XDG_DOWNLOAD_DIR")) sources.xdg_download_dir = xdg;
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
      sources.user_dirs_download = dir;
    }
    sources.home = g_get_home_dir();
    std::filesystem::path folder = download_folder(sources);
    // Succeeds for a folder that already exists and creates missing parents otherwise; a failure
    // takes the same path as finding no free name.
    auto path = g_mkdir_with_parents(folder.c_str(), 0755) == 0
                    ? unused_download_path(folder, download_file_name(suggested ? suggested : ""),
                                           path_taken)
                    : std::nullopt;
    char* uri = path ? g_filename_to_uri(path->c_str(), nullptr, nullptr) : nullptr;
    if (!uri) {
      // Set before the cancel, because cancelling raises "failed" as well and the page would get a
      // second, less exact message.
      g_object_set_data(G_OBJECT(download), kFailed, GINT_TO_POINTER(1));
      tell_page(download, {requested_name(download), std::nullopt,
                           "The download folder " + folder.string() + " cannot be used"});
      webkit_download_cancel(download);
      return TRUE;
    }
    // A file may appear between the path_taken check and the write; the download then fails
    // instead of replacing it.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
  } catch (...) {
    // The flag is still unset here, so on_failed does the telling when the cancel raises its
    // signal.
    webkit_download_cancel(download);
  }
  // TRUE tells WebKit that the destination was handled, so its default choice is not applied.
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  // WebKit reports "finished" after "failed" too; only the first is told.
  if (g_object_get_data(G_OBJECT(download), kFailed)) return;
  g_object_set_data(G_OBJECT(download), kFailed, GINT_TO_POINTER(1));
  tell_page(download, {requested_name(download), std::nullopt,
                       error && error->message ? error->message : "The download failed"});
}

void on_finished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kFailed)) return;
  const char* uri = webkit_download_get_destination(download);
  char* file = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  if (!file) return;
  tell_page(download, {requested_name(download), std::string(file), {}});
  g_free(file);
}

}  // namespace

// Has to be called before WebKit asks for the destination, or the download goes to the default
// place and its name is not recorded.
void place_download(WebKitDownload* download) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace platform
