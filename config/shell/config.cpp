#include "config/shell/config.h"

#include "config/product.h"

namespace velmo_quillanthorpe {

// base64 of updater.pub beside this file; the secret half is not in the repository.
const char* const kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMzlERjgwQzgwMjk0NDczMgpS"
    "V1F5UjVRQ3lJRGZPYnE5eXE4TlppcHNMeDR2T0FnQXZMVFFXRGxWS0lJZzJ2WGs3eXRSa1B1bwo=";

nlohmann::ordered_json UpdaterSettings::to_json() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["endpoints"] = endpoints;
  json["pubkey"] = pubkey;
  json["windows"] = {{"installMode", windows_install_mode}};
  return json;
}

UpdaterSettings make_updater_settings() {
  return UpdaterSettings{
      {"https://updates.quillanthorpe.app/download/latest.json"},
      kUpdaterPublicKey,
      "passive",
  };
}

ShellConfig make_shell_config() {
  ShellConfig config;
  config.product_name = kProductName;
  config.version = "0.2.0";
  config.identifier = std::string(kIdentifier);
  config.web_folder = "../dist";
  config.bundle_icons = {"icons/icon.ico"};
  config.plugins.emplace("updater", make_updater_settings().to_json());
  return config;
}

}  // namespace velmo_quillanthorpe
