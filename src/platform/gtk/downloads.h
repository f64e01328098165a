#pragma once

#include "src/platform/gtk/compat.h"

namespace platform {

// A script for every frame, in the bridge's world: as a link with a download
// name is followed, control characters (a line feed, say) are taken out of
// the name. WebKit cannot send such a name along and would show the file in
// the window instead of saving it.
extern const char* const kDownloadNameScript;

// Places a download that a window's page started: into the user's download
// folder under the page's name, never over a file that is there; then tells
// the page where it landed, or why it did not (download_notice.h).
void place_download(WebKitDownload* download);

}  // namespace platform
