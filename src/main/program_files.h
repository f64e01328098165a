#pragma once

#include <array>
#include <string_view>

namespace velmo_quillanthorpe {

// The program installed as a folder (Linux): the launcher the user starts,
// the window program it starts, and the engine and web files beside them.
inline constexpr std::string_view kLauncherFile = "velmo-quillanthorpe";
inline constexpr std::string_view kWindowProgramFile = "velmo-quillanthorpe-window";
// What every update of such a folder must hold, all of it replaced at once.
inline constexpr std::array<std::string_view, 4> kProgramFolderFiles = {
    kLauncherFile, kWindowProgramFile, "bundle/engine/quillanthorpe.mjs",
    "bundle/engine/dist/index.html"};

}  // namespace velmo_quillanthorpe
