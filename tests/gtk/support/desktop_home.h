#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/support/temp_dir.h"

namespace test_support {

// A home of the test's own for the desktop libraries: the per-user data,
// configuration and cache folders (where WebKit keeps its storage) in a new
// temporary folder. When it goes, the processes that may still write there
// are ended first (end_helper_processes), then the folder is removed.
class DesktopHome {
 public:
  DesktopHome();
  ~DesktopHome();
  DesktopHome(const DesktopHome&) = delete;
  DesktopHome& operator=(const DesktopHome&) = delete;

  const std::filesystem::path& path() const { return m_folder.path(); }
  // The XDG_* entries for a program the test starts.
  std::vector<std::string> environment() const;
  // Points this process's own XDG_* variables here, for the views it makes
  // itself; before GTK and WebKit start.
  void use_in_this_process() const;

 private:
  TempDir m_folder{"vq-home-"};
};

}  // namespace test_support
