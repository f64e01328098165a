#pragma once

#include <string_view>

namespace velmo_quillanthorpe {

// The product's names, in a header of their own so the launcher needs nothing
// else of the configuration.

// The name the user reads: titles, the tray, messages, the package.
inline constexpr std::string_view kProductName = "Velmo Quillanthorpe";

// The folder of the program's own files under the user's local app data
// (the engine's log, the data-root locator, the installed engine).
inline constexpr std::string_view kProgramFolderName = "VelmoQuillanthorpe";

// Reverse-domain application identifier; names the single-instance lock.
inline constexpr std::string_view kIdentifier = "app.quillanthorpe.desk";

}  // namespace velmo_quillanthorpe
