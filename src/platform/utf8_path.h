#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Paths to and from the UTF-8 text the shell keeps. A plain std::string is
// read and written in the system's ANSI code page on Windows, which loses
// every character outside it; on Linux both are the bytes unchanged.
inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
