#pragma once

#include <filesystem>

namespace test_support {

// Makes a script the desktop's default handler for web addresses and
// folders, for
// programs whose XDG_DATA_HOME is `home`/data and XDG_CONFIG_HOME is
// `home`/config: it writes each address it is asked to open as one line to
// the file it gives back.
std::filesystem::path install_url_recorder(const std::filesystem::path& home);

}  // namespace test_support
