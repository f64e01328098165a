#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How a window tells its page what became of a file the page saved (a link
// to one of its object addresses): a DOM event of this name on the page's
// window, its detail {name, file, path} once the file is there or
// {name, error} when it could not be saved. `name` is the name the page asked
// for, so that it can tell its saves apart.
inline constexpr std::string_view kDownloadEvent = "shelldownload";

struct DownloadOutcome {
  std::string requested_name;
  std::optional<std::string> path;  // where the file landed
  std::string error;                // why it did not, when there is no path
};

// The script that, run in the page's own world, sends the event.
std::string download_notice_script(const DownloadOutcome& outcome);

}  // namespace platform
