/*
 * Builds the program, script and environment shared by the engine's init and serve runs. The
 * inherited environment is copied, stripped of each spelling of the root variable and given one
 * fresh entry, so the child sees a single root.
 */
#include "src/main/engine/command.h"

#include <algorithm>
#include <cctype>

#include "src/platform/utf8_path.h"

namespace velmo_quillanthorpe {
namespace {

constexpr std::string_view kRootVariable = "QUILLANTHORPE_ROOT";

bool names_root_variable(std::string_view entry) {
  // Windows keeps per-drive entries such as "=C:=C:\"; their name starts with "=".
  const std::size_t equals = entry.find('=', 1);
  // "=C:=C:\" gives the name "=C:"; an entry without "=" is taken whole.
  const std::string_view name = entry.substr(0, equals);
  // Only the entry's side is upper-cased, so kRootVariable must stay in capitals.
  return std::ranges::equal(name, kRootVariable, [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

platform::ProcessCommand engine_command(const EnginePaths& paths, const std::filesystem::path& root,
                                        const platform::System& system) {
  std::vector<std::string> environment = system.environment();
  std::erase_if(environment, names_root_variable);
  environment.push_back(std::string(kRootVariable) + "=" + platform::path_to_utf8(root));
  return {.program = paths.node,
          .args = {platform::path_to_utf8(paths.script)},
          .environment = std::move(environment),
          .input = platform::StandardInput::Null};
}

}  // namespace velmo_quillanthorpe
