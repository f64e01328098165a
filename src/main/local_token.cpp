#include "src/main/local_token.h"

#include <cstdio>
#include <memory>

#include "src/platform/unicode_text.h"

namespace velmo_quillanthorpe {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or none when it cannot be opened or read (a folder in its
// place included).
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string content;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
  if (std::ferror(file.get())) return std::nullopt;
  return content;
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
