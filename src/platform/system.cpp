#include "src/platform/system.h"

namespace platform {

std::optional<std::string> System::environment_bytes(std::string_view name) const {
  for (const std::string& entry : environment()) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

namespace {

// The path that UTF-8 text names; a plain string would be read in the
// system's ANSI code page on Windows.
std::filesystem::path utf8_path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::optional<std::filesystem::path> System::known_folder(KnownFolder folder) const {
  switch (folder) {
    case KnownFolder::LocalAppData:
      if (auto value = environment_variable("LOCALAPPDATA")) return utf8_path(*value);
#ifndef _WIN32
      // The XDG base-directory rules: an empty XDG_DATA_HOME counts as unset.
      if (auto value = environment_variable("XDG_DATA_HOME"); value && !value->empty())
        return utf8_path(*value);
      if (auto home = environment_variable("HOME")) return utf8_path(*home) / ".local" / "share";
#endif
      return std::nullopt;
    case KnownFolder::UserProfile:
      if (auto value = environment_variable("USERPROFILE")) return utf8_path(*value);
#ifndef _WIN32
      if (auto home = environment_variable("HOME")) return utf8_path(*home);
#endif
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform
