/*
 * Locates the Node.js program and the engine script, trying the bundle in the resource folder
 * first and the per-user install second.
 */
#include "src/main/engine/files.h"

#include "config/product.h"
#include "src/platform/utf8_path.h"
#include "src/platform/utf8_repair.h"

namespace velmo_quillanthorpe {
namespace {

#ifdef _WIN32
constexpr const char* kBundledNode = "node.exe";
#else
constexpr const char* kBundledNode = "node";
#endif

}  // namespace

std::string without_verbatim_prefix(std::string folder) {
  constexpr std::string_view kVerbatim = R"(\\?\)";
  // Index 5 follows the four prefix characters and the drive letter: "\\?\C:" has ":" there, while
  // "\\?\UNC\" has "N" and stays whole.
  if (folder.starts_with(kVerbatim) && folder.size() >= 6 && folder[5] == ':')
    folder.erase(0, kVerbatim.size());
  return folder;
}

std::optional<EnginePaths> find_engine_files(const ShellHost& host,
                                             const platform::System& system) {
  if (const auto resources = host.resource_dir()) {
    const std::filesystem::path folder = platform::path_from_utf8(without_verbatim_prefix(
        platform::replace_invalid_utf8(platform::path_to_utf8(*resources))));
    EnginePaths bundled{folder / "bundle" / "node" / kBundledNode,
                        folder / "bundle" / "engine" / "quillanthorpe.mjs"};
    // Both must exist; half a bundle falls through to the installed script.
    if (system.exists(bundled.node) && system.exists(bundled.script)) return bundled;
  }
  if (const auto local = system.known_folder(platform::KnownFolder::LocalAppData)) {
    auto script = *local / "Programs" / kProgramFolderName / "quillanthorpe.mjs";
    // Only the script is checked, so a missing "node" shows up when the command is run.
    if (system.exists(script)) return EnginePaths{"node", std::move(script)};
  }
  return std::nullopt;
}

}  // namespace velmo_quillanthorpe
