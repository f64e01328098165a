#include "tools/assets/files.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace velmo_quillanthorpe::assets {
namespace {

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in || in.peek() != std::ifstream::traits_type::eof()) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return bytes;
}

}  // namespace

std::vector<WebFile> read_web_folder(const std::filesystem::path& folder) {
  std::vector<WebFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const auto relative = entry.path().lexically_relative(folder);
    files.push_back({"/" + relative.generic_string(), read_bytes(entry.path())});
  }
  std::sort(files.begin(), files.end(),
            [](const WebFile& a, const WebFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace velmo_quillanthorpe::assets
