#include "src/platform/system.h"

#include "src/platform/utf8_path.h"

namespace platform {

std::optional<std::string> System::environment_bytes(std::string_view name) const {
  for (const std::string& entry : environment()) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> System::known_folder(KnownFolder folder) const {
  switch (folder) {
    case KnownFolder::LocalAppData:
      if (auto value = environment_variable("LOCALAPPDATA")) return path_from_utf8(*value);
#ifndef _WIN32
      // The XDG base-directory rules: an empty XDG_DATA_HOME counts as unset.
      if (auto value = environment_variable("XDG_DATA_HOME"); value && !value->empty())
        return path_from_utf8(*value);
      if (auto home = environment_variable("HOME"))
        return path_from_utf8(*home) / ".local" / "share";
#endif
      return std::nullopt;
    case KnownFolder::UserProfile:
      if (auto value = environment_variable("USERPROFILE")) return path_from_utf8(*value);
#ifndef _WIN32
      if (auto home = environment_variable("HOME")) return path_from_utf8(*home);
#endif
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform
