#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmo_quillanthorpe {

// The engine's local token from <root>/.quillanthorpe/local_token, read anew on
// every call and trimmed of white space at both ends. None when the file is
// missing, unreadable, not UTF-8 or blank.
std::optional<std::string> read_local_token(const std::filesystem::path& root);

}  // namespace velmo_quillanthorpe
