#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "src/platform/system.h"

// Process creation for the Windows system services. Every child is made with
// CREATE_NO_WINDOW, so a console program opens no console window.
namespace platform::windows {

Result<CapturedRun> run_captured(const ProcessCommand& command);
Result<int> run_discarding_output(const ProcessCommand& command);
Result<void> start_detached(const ProcessCommand& command,
                            const std::optional<std::filesystem::path>& log);

// The program in the folders of PATH: the name as it is when it has an
// extension, else with ".exe" or ".com". The current folder is not searched.
std::optional<std::filesystem::path> find_on_search_path(std::string_view name);

}  // namespace platform::windows
