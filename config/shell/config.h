#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmo_quillanthorpe {

// The updater's settings, stored under "updater" in ShellConfig::plugins.
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  // Base64 of the two-line minisign public-key file that signs the installers.
  std::string pubkey;
  std::string windows_install_mode;

  // {"endpoints": [...], "pubkey": "...", "windows": {"installMode": "..."}}, in that order.
  nlohmann::ordered_json to_json() const;
};

// The program's build-time configuration. Settings not listed keep the
// platform's defaults: no declared window or tray, no content-security policy.
struct ShellConfig {
  std::string product_name;
  std::string version;
  // Reverse-domain application identifier; names the single-instance lock.
  std::string identifier;
  // The built web interface, relative to the shell's source folder.
  std::filesystem::path web_folder;
  std::vector<std::string> bundle_icons;
  std::map<std::string, nlohmann::ordered_json> plugins;
};

// The minisign public key (config/updater.pub, base64-encoded).
extern const char* const kUpdaterPublicKey;

UpdaterSettings make_updater_settings();
ShellConfig make_shell_config();

}  // namespace velmo_quillanthorpe
