#pragma once

#include <cstdint>
#include <span>

namespace platform {

enum class PackageKind {
  Zip,         // an archive that holds the installer
  Executable,  // a Windows executable installer ("MZ")
  MsiPackage,  // a Windows Installer package (OLE compound file)
  Elf,         // a Linux executable, such as an AppImage
  Unknown,
};

// Tells the kind of a downloaded update from its first bytes.
PackageKind detect_package_kind(std::span<const std::uint8_t> bytes);

}  // namespace platform
