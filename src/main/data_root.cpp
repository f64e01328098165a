/*
 * Settles the data folder by trying an ordered chain of sources; the first hit returns at once, so
 * later ones are not consulted. A root from the variable or the locator comes back as Explicit and
 * a fallback as Default, which supervise_engine uses to decide whether to run init on it.
 */
#include "src/main/data_root.h"

#include "config/product.h"
#include "src/main/locator.h"
#include "src/platform/unicode_text.h"
#include "src/platform/utf8_path.h"

namespace velmo_quillanthorpe {
namespace {

// Used when QUILLANTHORPE_DEFAULT_ROOT is unset: the shared data drive on
// Windows, the site data folder on Linux.
#ifdef _WIN32
constexpr const char* kDefaultBase = "S:\\Quillanthorpe";
#else
constexpr const char* kDefaultBase = "/srv/Quillanthorpe";
#endif

std::optional<std::filesystem::path> locator_path(const platform::System& system) {
  // This variable replaces the usual location outright: when it is set but its file cannot be
  // read, the LocalAppData locator is not tried.
  if (auto path = system.environment_variable("QUILLANTHORPE_LOCATOR"))
    return platform::path_from_utf8(*path);
  if (auto base = system.known_folder(platform::KnownFolder::LocalAppData))
    return *base / kProgramFolderName / "locator.toml";
  return std::nullopt;
}

std::optional<std::string> root_from_locator(const platform::System& system) {
  const auto path = locator_path(system);
  if (!path) return std::nullopt;
  const auto text = system.read_file(*path);
  if (!text || !platform::is_valid_utf8(*text)) return std::nullopt;
  return parse_locator(*text);
}

}  // namespace

ResolvedRoot resolve_data_root(const platform::System& system) {
  if (auto root = system.environment_variable("QUILLANTHORPE_ROOT"))
    return {platform::path_from_utf8(*root), RootOrigin::Explicit};
  if (auto root = root_from_locator(system))
    return {platform::path_from_utf8(*root), RootOrigin::Explicit};
  const std::filesystem::path base = platform::path_from_utf8(
      system.environment_variable("QUILLANTHORPE_DEFAULT_ROOT").value_or(kDefaultBase));
  // The test is for config.toml, not the folder, so an empty base falls through to the profile.
  if (system.exists(base / "config.toml")) return {base, RootOrigin::Default};
  const auto profile = system.known_folder(platform::KnownFolder::UserProfile);
  // Without a profile folder this is ./Quillanthorpe, relative to the working directory.
  return {profile.value_or(".") / "Quillanthorpe", RootOrigin::Default};
}

}  // namespace velmo_quillanthorpe
