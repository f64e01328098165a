/*
 * Finds a newer release and installs it. parse_updater_config reads the settings, and
 * Updater::make checks the endpoints and settles which program is to be replaced. check then asks
 * the endpoints in order, comparing each manifest's version with the current one, and yields an
 * Update holding the download URL and signature. download_and_install takes that Update, fetches
 * the package, verifies it with the configured public key and only then starts the installer. The
 * updater keeps no record between the calls; its methods are const and the Update carries what the
 * second step needs.
 */
#include "src/platform/update/updater.h"

#include "src/platform/update/http_client.h"
#include "src/platform/update/minisign.h"
#include "src/platform/update/update_manifest.h"

namespace platform {
namespace {

#if defined(_WIN32)
constexpr const char* kTargetOs = "windows";
#ifndef VQ_WINDOWS_INSTALLER_KIND
// Used only when the build does not define the kind itself. The value ends up in the manifest key,
// as in "windows-x86_64-nsis".
#define VQ_WINDOWS_INSTALLER_KIND "nsis"
#endif
constexpr const char* kInstallerKind = VQ_WINDOWS_INSTALLER_KIND;
#else
constexpr const char* kTargetOs = "linux";
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* kTargetArch = "aarch64";
#else
constexpr const char* kTargetArch = "x86_64";
#endif

// The kind of package that installs over `program`. On Linux an AppImage
// takes an AppImage, and a program installed as a folder takes the whole
// folder as a ZIP.
std::string installer_kind([[maybe_unused]] const std::filesystem::path& program) {
#if defined(_WIN32)
  return kInstallerKind;
#else
  // With an error code is_directory does not throw; a path that cannot be examined counts as no
  // directory and gives "appimage".
  std::error_code error;
  return std::filesystem::is_directory(program, error) ? "folder" : "appimage";
#endif
}

// A release description is small; anything bigger is not one.
constexpr std::size_t kMaxManifestBytes = 4u * 1024 * 1024;

Error invalid(std::string message) {
  return fail(Error::Code::InvalidInput, std::move(message));
}

// The search resumes after the inserted text, so a value that contains `from` cannot cause an
// endless loop. `from` must not be empty.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// On 64-bit x86 Linux with version 1.4.0, "{{target}}/{{arch}}/{{current_version}}" becomes
// "linux/x86_64/1.4.0". Unknown placeholders stay in the URL.
std::string fill_placeholders(std::string url, const SemVer& current, const std::string& kind) {
  const std::pair<std::string, std::string> values[] = {
      {"current_version", current.to_string()},
      {"target", kTargetOs},
      {"arch", kTargetArch},
      {"bundle_type", kind},
  };
  for (const auto& [name, value] : values) {
    replace_all(url, "{{" + name + "}}", value);
    // The braces may arrive percent-encoded, with hex digits in either case, so both spellings are
    // replaced too.
    replace_all(url, "%7B%7B" + name + "%7D%7D", value);
    replace_all(url, "%7b%7b" + name + "%7d%7d", value);
  }
  return url;
}

std::optional<InstallMode> install_mode_from(const std::string& text) {
  if (text == "passive") return InstallMode::Passive;
  if (text == "basicUi") return InstallMode::BasicUi;
  if (text == "quiet") return InstallMode::Quiet;
  return std::nullopt;
}

}  // namespace

Result<UpdaterConfig> parse_updater_config(const nlohmann::json& settings) {
  if (!settings.is_object()) return invalid("the updater settings are not an object");
  UpdaterConfig config;
  // Missing endpoints are accepted here; Updater::make is what refuses an empty list.
  if (auto it = settings.find("endpoints"); it != settings.end()) {
    if (!it->is_array()) return invalid("invalid type for `endpoints`: expected an array");
    for (const auto& endpoint : *it) {
      if (!endpoint.is_string()) return invalid("invalid type for `endpoints`: expected strings");
      config.endpoints.push_back(endpoint.get<std::string>());
    }
  }
  auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) return invalid("missing field `pubkey`");
  config.pubkey = pubkey->get<std::string>();
  // A missing `windows` member, or one that is not an object, leaves the default install mode.
  // Inside the object, an `installMode` that is not one of the known strings is an error.
  if (auto windows = settings.find("windows"); windows != settings.end() && windows->is_object()) {
    if (auto mode = windows->find("installMode"); mode != windows->end()) {
      auto parsed = mode->is_string() ? install_mode_from(mode->get<std::string>()) : std::nullopt;
      if (!parsed) return invalid("invalid value for `installMode`");
      config.install_mode = *parsed;
    }
  }
  return config;
}

Updater::Updater(UpdaterConfig config, SemVer current, UpdaterHooks hooks,
                 std::filesystem::path program)
    : m_config(std::move(config)),
      m_current(std::move(current)),
      m_hooks(std::move(hooks)),
      m_program(std::move(program)) {}

Result<Updater> Updater::make(UpdaterConfig config, SemVer current, UpdaterHooks hooks) {
  if (config.endpoints.empty()) return invalid("Updater does not have any endpoints set.");
  // Every endpoint is checked up front, before its placeholders are filled, so one bad address
  // prevents the updater from being created.
  for (const auto& endpoint : config.endpoints) {
    if (!is_https_or_loopback(endpoint))
      return invalid("The updater endpoint `" + endpoint + "` must use https");
  }
  std::filesystem::path program;
  // A program given in the hooks takes precedence, and installed_program_path is then not called.
  if (hooks.program) {
    program = *hooks.program;
  } else {
    auto own = installed_program_path();
    if (!own) return own.error();
    program = std::move(*own);
  }
  return Updater(std::move(config), std::move(current), std::move(hooks), std::move(program));
}

Result<std::optional<Update>> Updater::check() const {
  std::optional<Error> remembered;
  for (const auto& endpoint : m_config.endpoints) {
    auto found = check_endpoint(fill_placeholders(endpoint, m_current, installer_kind(m_program)));
    // "No update" is a success as well, so the first endpoint that gives a valid answer ends the
    // search, even if a later one offers a newer version.
    if (found) return found;
    // A later error replaces an earlier one, and Unsupported is not kept. If the first endpoint
    // sends a broken manifest and the second answers 404, the caller sees the manifest error.
    if (found.error().code != Error::Code::Unsupported) remembered = found.error();
  }
  if (remembered) return *remembered;
  return invalid("Could not fetch a valid release JSON from the remote");
}

// A manifest, no update, or an error; Unsupported means the endpoint gave
// nothing (a status outside 2xx) and the next one may be tried.
Result<std::optional<Update>> Updater::check_endpoint(const std::string& url) const {
  auto response =
      http_get(url, {.accept = "application/json", .max_body_bytes = kMaxManifestBytes});
  if (!response) return response.error();
  // 204 must be handled before the range check below, which would let it through to the JSON
  // parser with no content.
  if (response->status == 204) return std::optional<Update>();
  if (response->status < 200 || response->status > 299)
    return fail(Error::Code::Unsupported, status_text(response->status));

  auto manifest = parse_release_manifest(
      {reinterpret_cast<const char*>(response->body.data()), response->body.size()});
  if (!manifest) return manifest.error();
  // An equal or older version is no update, so an offered 1.2.0-beta is ignored by 1.2.0. This
  // comes before select_download, so a missing platform entry matters only for a newer release.
  if (manifest->version <= m_current) return std::optional<Update>();
  auto download =
      select_download(*manifest, platform_keys(kTargetOs, kTargetArch, installer_kind(m_program)));
  if (!download) return download.error();
  return std::optional<Update>(Update{manifest->version, m_current, manifest->notes,
                                      manifest->pub_date, download->url, download->signature});
}

Result<void> Updater::download_and_install(const Update& update) const {
  // The URL comes from the manifest, where it was checked only for being a URL, so the https rule
  // is applied here.
  if (!is_https_or_loopback(update.download_url))
    return invalid("The download URL `" + update.download_url + "` must use https");
  auto response = http_get(update.download_url, {.accept = "application/octet-stream",
                                                 .max_body_bytes = m_hooks.max_download_bytes});
  if (!response) return response.error();
  if (response->status < 200 || response->status > 299) {
    return fail(Error::Code::Network,
                "Download request failed with status: " + status_text(response->status));
  }
  // The signature covers the package as received, and the same buffer goes on to the installer.
  // This check must stay ahead of start_installer, which expects a package already verified.
  if (auto verified = verify_minisign(m_config.pubkey, update.signature, response->body); !verified)
    return verified;
  return start_installer(response->body, m_config.install_mode, m_program, m_hooks.install);
}

}  // namespace platform
