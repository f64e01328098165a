#pragma once

#include <filesystem>

#include "src/main/engine/files.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// `node script` with our environment plus QUILLANTHORPE_ROOT set to the root,
// replacing an inherited variable of that name in any letter case, and
// standard input null. The caller appends the subcommand and its arguments.
platform::ProcessCommand engine_command(const EnginePaths& paths, const std::filesystem::path& root,
                                        const platform::System& system);

}  // namespace velmo_quillanthorpe
