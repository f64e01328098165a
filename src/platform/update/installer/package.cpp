#include "src/platform/update/installer/package.h"

#include <algorithm>
#include <fstream>

#include "src/platform/temp_folder.h"
#include "src/platform/update/installer/zip_unpack.h"

namespace platform {
namespace {

constexpr std::uint64_t kMaxUnpackedBytes = 2ull * 1024 * 1024 * 1024;

Error bad_format() {
  return fail(Error::Code::InvalidInput, "invalid updater binary format");
}

}  // namespace

Result<InstallerFile> extract_installer(std::span<const std::uint8_t> package,
                                        std::span<const PackageKind> direct_kinds,
                                        const InstallerChooser& choose) {
  PackageKind kind = detect_package_kind(package);
  if (std::find(direct_kinds.begin(), direct_kinds.end(), kind) != direct_kinds.end())
    return InstallerFile{kind, {package.begin(), package.end()}};
  if (kind != PackageKind::Zip) return bad_format();

  auto folder = TempFolder::create("vq-update-");
  if (!folder) return folder.error();
  auto files = unpack_zip(package, folder->path(), kMaxUnpackedBytes);
  if (!files) return files.error();
  for (const auto& file : *files) {
    auto chosen = choose(file);
    if (!chosen) continue;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return fail(Error::Code::Io, "could not read " + file.string() + ": " + ec.message());
    std::vector<std::uint8_t> bytes(size);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
      return fail(Error::Code::Io, "could not read " + file.string());
    return InstallerFile{*chosen, std::move(bytes)};
  }
  return bad_format();
}

}  // namespace platform
