#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmo_quillanthorpe::assets {

// One file of the web folder: its URL path ("/" + relative path with "/"
// between folder names) and its bytes.
struct WebFile {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// Every regular file under `folder`, sorted by key. Throws
// std::filesystem::filesystem_error or std::runtime_error when a file cannot be read.
std::vector<WebFile> read_web_folder(const std::filesystem::path& folder);

}  // namespace velmo_quillanthorpe::assets
