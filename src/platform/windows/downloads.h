#pragma once

#include <functional>
#include <string>

#include "src/platform/windows/webview2.h"

namespace platform {

class WindowsApp;

// Places a download that a window's page started: into the user's Downloads
// folder under the name the runtime offers, control characters dropped, never
// over a file that is there, and without the runtime's own list of downloads
// (the page tells the user). Then hands `tell_page` the script that tells the
// page where the file landed, or why it did not (download_notice.h). Main
// thread.
void place_download(WindowsApp& app, windows::ICoreWebView2DownloadStartingEventArgs& download,
                    std::function<void(const std::string& script)> tell_page);

}  // namespace platform
