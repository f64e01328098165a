#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/system.h"

namespace platform::testing_windows {

// This test program, started again as a helper: `--helper <mode> <args...>`.
ProcessCommand helper(std::vector<std::string> args);
// Runs a helper mode; gives the helper's exit code.
int run_helper(const std::vector<std::string>& args);

// A name no other test process uses (for mutexes, window classes, folders).
std::string unique_name(std::string_view base);

// A fresh folder under the temporary folder, removed at the end of its scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Ends the processes whose program lies in `folder`: an engine outlives the
// program that started it, and a test stops what it started.
void stop_programs_in(const std::filesystem::path& folder);

// Whether a process this one started still runs.
bool has_running_child();

std::string read_whole(const std::filesystem::path& file);
// UTF-8 text as a path, the way the shell forms its paths.
std::filesystem::path utf8_path(std::string_view text);
std::string path_text(const std::filesystem::path& path);

}  // namespace platform::testing_windows
