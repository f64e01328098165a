#pragma once

#include <filesystem>

#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// Whether the user named the root (QUILLANTHORPE_ROOT or the locator file) or
// it is one of the defaults; only a default root is set up by the engine.
enum class RootOrigin { Explicit, Default };

// The data root as resolved at start-up: kept as it was found (never made
// absolute or normalised) and fixed for the life of the process.
struct RootState {
  std::filesystem::path root;
  RootOrigin origin = RootOrigin::Explicit;
};

struct ResolvedRoot {
  std::filesystem::path root;
  RootOrigin origin = RootOrigin::Default;
};

// The first source that names a root: QUILLANTHORPE_ROOT, the locator file,
// the default base when it holds config.toml, else <USERPROFILE>/Quillanthorpe.
// Unreadable sources are skipped; it always gives a root.
ResolvedRoot resolve_data_root(const platform::System& system);

}  // namespace velmo_quillanthorpe
