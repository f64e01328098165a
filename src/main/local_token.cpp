#include "src/main/local_token.h"

#include <fstream>
#include <iterator>

#include "src/platform/unicode_text.h"

namespace velmo_quillanthorpe {
namespace {

// The whole file, or none when it is not a regular file (a folder, a pipe or
// a device in its place) or cannot be opened or read.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  try {
    std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return content;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> read_local_token(const std::filesystem::path& root) {
  const auto content = read_file(root / ".quillanthorpe" / "local_token");
  if (!content || !platform::is_valid_utf8(*content)) return std::nullopt;
  const std::string_view token = platform::trim_white_space(*content);
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

}  // namespace velmo_quillanthorpe
