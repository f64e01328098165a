#pragma once

#include <memory>

#include "src/platform/asset_provider.h"

namespace platform {

// Serves `assets` under SHELL_SCHEME to every view of the default web
// context, as a secure scheme. Only the first call registers.
void register_shell_scheme(std::shared_ptr<AssetProvider> assets);

}  // namespace platform
