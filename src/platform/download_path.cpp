/*
 * Picks the folder and the file name under which a download is saved. The folder comes from the
 * desktop's settings, the name is reduced to a single path component, and the two are joined with
 * a number added until the caller's `exists` test reports the path as free.
 */
#include "src/platform/download_path.h"

#include "src/platform/utf8_path.h"

namespace platform {
namespace {

constexpr int kMaxCopies = 1000;

bool usable_folder(const std::optional<std::string>& value) {
  return value && !value->empty() && std::filesystem::path(*value).is_absolute();
}

// Lets "/home/user/" and "/home/user" compare equal; as paths they differ, because the first ends
// in an empty file name.
std::filesystem::path without_trailing_slash(const std::string& text) {
  std::filesystem::path path(text);
  return path.has_filename() ? path : path.parent_path();
}

}  // namespace

std::filesystem::path download_folder(const DownloadFolderSources& sources) {
  if (usable_folder(sources.xdg_download_dir)) return *sources.xdg_download_dir;
  if (usable_folder(sources.user_dirs_download) &&
      without_trailing_slash(*sources.user_dirs_download) != without_trailing_slash(sources.home)) {
    return *sources.user_dirs_download;
  }
  return std::filesystem::path(sources.home) / "Downloads";
}

std::string download_file_name(std::string_view suggested) {
  auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and get
    // dropped as control characters.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name.push_back(c);
  }
  // Tested after the filtering, since dropping characters can itself leave an empty name or "..".
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::optional<std::filesystem::path> unused_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  std::filesystem::path first = folder / path_from_utf8(name);
  if (!exists(first)) return first;
  // "report.csv" becomes "report (2).csv"; a name starting with its only dot has no extension.
  auto dot = name.rfind('.');
  // Only the last dot splits the name: "a.tar.gz" becomes "a.tar (2).gz", and ".profile" becomes
  // ".profile (2)".
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string stem = name.substr(0, dot);
  std::string extension = name.substr(dot);
  // The plain name counts as the first copy, so numbering starts at 2 and at most 1000 names are
  // tried.
  for (int copy = 2; copy <= kMaxCopies; ++copy) {
    std::filesystem::path candidate =
        folder / path_from_utf8(stem + " (" + std::to_string(copy) + ")" + extension);
    if (!exists(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace platform
