/*
 * Writes archives with libzip into a temporary folder and gives back the finished file's bytes.
 * Both public functions go through build and differ in whether Unix modes are recorded.
 */
#include "tests/unit/support/zip_builder.h"

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/unit/support/bytes.h"
#include "tests/unit/support/temp_dir.h"

namespace test_support {

namespace {

constexpr zip_uint32_t kFileTypeMask = 0170000;
constexpr zip_uint32_t kRegularFile = 0100000;

// A mode without a file type is a regular file's.
zip_uint32_t with_type(zip_uint32_t mode) {
  // 0755 becomes 0100755, while 0120777 already has type bits and stays as it is.
  return (mode & kFileTypeMask) ? mode : kRegularFile | mode;
}

std::string build(const std::vector<ZipFileEntry>& entries, bool unix_modes) {
  TempDir dir;
  auto path = dir.path() / "archive.zip";
  int error = 0;
  // libzip takes UTF-8 names on every platform.
  const std::u8string name = path.u8string();
  zip_t* archive =
      zip_open(reinterpret_cast<const char*>(name.c_str()), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& entry : entries) {
    // libzip keeps the buffer until zip_close; the entries outlive it.
    zip_source_t* source =
        zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index =
        source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    // The Unix mode sits in the upper 16 bits of the external attributes: 0100644 is 0x81A4 and is
    // stored as 0x81A40000.
    if (index < 0 || (unix_modes && zip_file_set_external_attributes(
                                        archive, static_cast<zip_uint64_t>(index), 0,
                                        ZIP_OPSYS_UNIX, with_type(entry.mode) << 16) != 0)) {
      // The archive owns a source once zip_file_add succeeds, so just the one that was not added
      // is freed here.
      if (index < 0) zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed for " + entry.name);
    }
  }
  // libzip writes the file in zip_close, so reading it earlier would find no finished archive.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  return read_file(path);
}

}  // namespace

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<ZipFileEntry> files;
  for (const auto& [name, content] : entries) files.push_back({name, content});
  return build(files, false);
}

std::string make_unix_zip(const std::vector<ZipFileEntry>& entries) {
  return build(entries, true);
}

}  // namespace test_support
