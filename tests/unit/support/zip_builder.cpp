#include "tests/unit/support/zip_builder.h"

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/unit/support/bytes.h"
#include "tests/unit/support/temp_dir.h"

namespace test_support {

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  TempDir dir;
  auto path = dir.path() / "archive.zip";
  int error = 0;
  // libzip takes UTF-8 names on every platform.
  const std::u8string name = path.u8string();
  zip_t* archive =
      zip_open(reinterpret_cast<const char*>(name.c_str()), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : entries) {
    // libzip keeps the buffer until zip_close; the entries outlive it.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed for " + name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  return read_file(path);
}

}  // namespace test_support
