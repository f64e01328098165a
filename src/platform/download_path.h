#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the user keeps downloads, from what the desktop says, first that is
// an absolute path: the XDG_DOWNLOAD_DIR variable, the folder of the user's
// folder settings (unless it is the home folder itself, which is what GLib
// reports when no download folder is set), else "Downloads" in the home folder.
struct DownloadFolderSources {
  std::optional<std::string> xdg_download_dir;
  std::optional<std::string> user_dirs_download;
  std::string home;
};
std::filesystem::path download_folder(const DownloadFolderSources& sources);

// The page's suggested name made into one plain file name: only the part after
// the last slash or backslash, control characters dropped, and "download"
// when nothing usable is left (empty, "." or "..").
std::string download_file_name(std::string_view suggested);

// `name` in `folder`, or, when `exists` says that is taken, "stem (2).ext",
// "stem (3).ext" and so on; no existing file is ever chosen. Null when even
// the thousandth name is taken.
std::optional<std::filesystem::path> unused_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace platform
