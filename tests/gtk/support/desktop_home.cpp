#include "gtk/support/desktop_home.h"

#include <stdlib.h>

#include "gtk/support/helper_processes.h"

namespace test_support {

DesktopHome::DesktopHome() {
  std::filesystem::create_directories(path() / "run");
  std::filesystem::permissions(path() / "run", std::filesystem::perms::owner_all);
}

DesktopHome::~DesktopHome() {
  end_helper_processes();
}

std::vector<std::string> DesktopHome::environment() const {
  const std::string home = path().string();
  return {"XDG_RUNTIME_DIR=" + home + "/run", "XDG_CACHE_HOME=" + home + "/cache",
          "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config"};
}

void DesktopHome::use_in_this_process() const {
  for (const std::string& entry : environment()) {
    const std::size_t equals = entry.find('=');
    if (entry.compare(0, equals, "XDG_RUNTIME_DIR") == 0) continue;  // the session bus lives there
    ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
}

}  // namespace test_support
