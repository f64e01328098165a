#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "src/platform/system.h"

// Process creation for the Linux system services.
namespace platform::linux_process {

Result<CapturedRun> run_captured(const ProcessCommand& command);
Result<int> run_discarding_output(const ProcessCommand& command);
Result<void> start_detached(const ProcessCommand& command,
                            const std::optional<std::filesystem::path>& log);
// Starts the program with our standard output and error (its input as the
// command says) in our session, and does not wait for it.
Result<void> start(const ProcessCommand& command);
std::optional<std::filesystem::path> find_on_search_path(std::string_view name);

}  // namespace platform::linux_process
