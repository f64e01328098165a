#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "src/platform/result.h"
#include "src/platform/update/installer/package_kind.h"

namespace platform {

struct InstallerFile {
  PackageKind kind;
  std::vector<std::uint8_t> bytes;
};

// Tells whether an unpacked file is an installer this platform runs.
using InstallerChooser = std::function<std::optional<PackageKind>(const std::filesystem::path&)>;

// The installer inside a verified update: the package itself when its kind is
// one of `direct_kinds`, else, for a ZIP, the first unpacked file that
// `choose` accepts. Anything else fails with "invalid updater binary format".
Result<InstallerFile> extract_installer(std::span<const std::uint8_t> package,
                                        std::span<const PackageKind> direct_kinds,
                                        const InstallerChooser& choose);

}  // namespace platform
