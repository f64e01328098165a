#include "src/platform/update/installer/zip_unpack.h"

#include <zip.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace platform {
namespace {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipClose>;

struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

struct ZipErrorText {
  zip_error_t error;
  ZipErrorText() { zip_error_init(&error); }
  ~ZipErrorText() { zip_error_fini(&error); }
  std::string text() { return zip_error_strerror(&error); }
};

Error zip_failure(const std::string& what) {
  return fail(Error::Code::InvalidInput, "could not unpack the update archive: " + what);
}

// The entry's path below the folder, or none when the name is absolute, holds
// a drive or backslash, or has a ".." part.
std::optional<std::filesystem::path> safe_relative_path(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos)
    return std::nullopt;
  std::filesystem::path relative(name);
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  return relative.lexically_normal();
}

// The entry's file mode when the archive was made on a Unix system. Written
// as numbers: not every system's headers name the Unix file types.
constexpr zip_uint32_t kFileTypeMask = 0170000;
constexpr zip_uint32_t kSymbolicLink = 0120000;
constexpr zip_uint32_t kAnyExecute = 0111;

std::optional<zip_uint32_t> unix_mode(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0 ||
      system != ZIP_OPSYS_UNIX)
    return std::nullopt;
  return attributes >> 16;
}

}  // namespace

Result<std::vector<std::filesystem::path>> unpack_zip(std::span<const std::uint8_t> archive,
                                                      const std::filesystem::path& folder,
                                                      std::uint64_t max_total_bytes) {
  ZipErrorText error;
  ZipSource source(zip_source_buffer_create(archive.data(), archive.size(), 0, &error.error));
  if (!source) return zip_failure(error.text());
  ZipArchive zip(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error.error));
  if (!zip) return zip_failure(error.text());
  source.release();  // the archive owns the source now

  struct Entry {
    zip_uint64_t index;
    std::filesystem::path relative;
    bool directory;
    bool executable;
  };
  std::vector<Entry> entries;
  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) return zip_failure(zip_strerror(zip.get()));
    std::string_view view(name);
    auto relative = safe_relative_path(view);
    if (!relative) return zip_failure("the entry `" + std::string(view) + "` leaves its folder");
    const auto mode = unix_mode(zip.get(), static_cast<zip_uint64_t>(i));
    // A link could point anywhere; an update is made of plain files.
    if (mode && (*mode & kFileTypeMask) == kSymbolicLink)
      return zip_failure("the entry `" + std::string(view) + "` is a link");
    entries.push_back({static_cast<zip_uint64_t>(i), *relative, view.back() == '/',
                       mode && (*mode & kAnyExecute) != 0});
  }

  std::vector<std::filesystem::path> written;
  std::uint64_t total = 0;
  std::vector<char> buffer(64 * 1024);
  for (const auto& entry : entries) {
    std::filesystem::path target = folder / entry.relative;
    std::error_code ec;
    std::filesystem::create_directories(entry.directory ? target : target.parent_path(), ec);
    if (ec) return fail(Error::Code::Io, ec.message());
    if (entry.directory) continue;

    ZipFile file(zip_fopen_index(zip.get(), entry.index, 0));
    if (!file) return zip_failure(zip_strerror(zip.get()));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return fail(Error::Code::Io, "could not write " + target.string());
    while (true) {
      zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
      if (n < 0) return zip_failure(zip_file_strerror(file.get()));
      if (n == 0) break;
      total += static_cast<std::uint64_t>(n);
      if (total > max_total_bytes) return zip_failure("the unpacked files are too large");
      out.write(buffer.data(), n);
    }
    out.close();
    if (!out) return fail(Error::Code::Io, "could not write " + target.string());
    if (entry.executable) {
      using std::filesystem::perms;
      std::filesystem::permissions(target,
                                   perms::owner_exec | perms::group_exec | perms::others_exec,
                                   std::filesystem::perm_options::add, ec);
      if (ec) return fail(Error::Code::Io, "could not make " + target.string() + " a program");
    }
    written.push_back(target);
  }
  return written;
}

}  // namespace platform
