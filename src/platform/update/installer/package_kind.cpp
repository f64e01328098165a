#include "src/platform/update/installer/package_kind.h"

#include <algorithm>
#include <initializer_list>

namespace platform {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

PackageKind detect_package_kind(std::span<const std::uint8_t> bytes) {
  // Local file header, empty archive, spanned archive; and the spanned form
  // whose "PK00" marker comes before its first local header.
  if (starts_with(bytes, {'P', 'K', 3, 4}) || starts_with(bytes, {'P', 'K', 5, 6}) ||
      starts_with(bytes, {'P', 'K', 7, 8}) ||
      starts_with(bytes, {'P', 'K', '0', '0', 'P', 'K', 3, 4}))
    return PackageKind::Zip;
  if (starts_with(bytes, {'M', 'Z'})) return PackageKind::Executable;
  if (starts_with(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
    return PackageKind::MsiPackage;
  if (starts_with(bytes, {0x7F, 'E', 'L', 'F'})) return PackageKind::Elf;
  return PackageKind::Unknown;
}

}  // namespace platform
