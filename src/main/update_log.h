#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// A log file at or above this size is deleted before the next line.
inline constexpr std::uintmax_t kUpdateLogDeleteAt = 65'537;

// <local app data>/Velmo Quillanthorpe/update.log; none when no local app-data
// folder is known.
std::optional<std::filesystem::path> update_log_path(const platform::System& system);

// Appends "<seconds since 1970> <message>\n" to update.log. Best effort: every
// failure only loses the line.
void append_update_log(
    const platform::System& system, std::string_view message,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace velmo_quillanthorpe
