#pragma once

#include <filesystem>

namespace velmo_quillanthorpe {

// <root>/.quillanthorpe/capture_paused.json, which the engine reads.
std::filesystem::path capture_paused_path(const std::filesystem::path& root);

// True when anything is at the marker's path (links followed).
bool is_capture_paused(const std::filesystem::path& root);

// Removes the marker when it is there, else writes it (its folder made as
// needed); file errors are ignored.
void flip_capture_marker(const std::filesystem::path& root);

}  // namespace velmo_quillanthorpe
