#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "src/main/shell_host.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// The Node.js program and the engine script it runs.
struct EnginePaths {
  std::filesystem::path node;
  std::filesystem::path script;
};

// A folder in verbatim drive form ("\\?\C:\...") loses the "\\?\"; every
// other text, the verbatim UNC form included, comes back unchanged.
std::string without_verbatim_prefix(std::string folder);

// The bundled engine beside the program, else the script installed under
// %LOCALAPPDATA%/Programs/VelmoQuillanthorpe run by "node" from the search
// path; none when neither is there.
std::optional<EnginePaths> find_engine_files(const ShellHost& host, const platform::System& system);

}  // namespace velmo_quillanthorpe
