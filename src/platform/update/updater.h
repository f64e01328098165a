#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/result.h"
#include "src/platform/update/installer/start.h"
#include "src/platform/update/rfc3339.h"
#include "src/platform/update/semver.h"

namespace platform {

// The updater's settings as the build-time configuration holds them: the JSON
// object {"endpoints": [...], "pubkey": "...", "windows": {"installMode": ...}}.
struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
  InstallMode install_mode = InstallMode::Passive;
};

Result<UpdaterConfig> parse_updater_config(const nlohmann::json& settings);

// What the caller can change about how an updater reaches the system.
struct UpdaterHooks {
  InstallHooks install;
  // The program file an update replaces (Linux); the running program when
  // unset.
  std::optional<std::filesystem::path> program;
  std::size_t max_download_bytes = 512u * 1024 * 1024;
};

// An update the server offers.
struct Update {
  SemVer version;
  SemVer current;
  std::optional<std::string> notes;
  std::optional<OffsetDateTime> date;
  std::string download_url;
  std::string signature;
};

// Checks the update server for a release above the running version, and
// downloads, verifies and starts it. Holds no state between calls beyond its
// settings; every call asks the server anew.
class Updater {
 public:
  static Result<Updater> make(UpdaterConfig config, SemVer current, UpdaterHooks hooks);

  // None when the server offers nothing newer.
  Result<std::optional<Update>> check() const;

  // Downloads the update, checks its signature and starts the installer,
  // which ends the process. Returns only on failure (or when the exit hook
  // returns).
  Result<void> download_and_install(const Update& update) const;

 private:
  Updater(UpdaterConfig config, SemVer current, UpdaterHooks hooks, std::filesystem::path program);
  Result<std::optional<Update>> check_endpoint(const std::string& endpoint) const;

  UpdaterConfig m_config;
  SemVer m_current;
  UpdaterHooks m_hooks;
  std::filesystem::path m_program;
};

}  // namespace platform
