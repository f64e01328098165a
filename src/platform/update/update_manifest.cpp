/*
 * Turns the update server's JSON into a ReleaseManifest and picks the download for a platform from
 * it. parse_release_manifest reads the members through optional_string, which keeps an absent
 * value apart from one of the wrong type, and returns at the first error. select_download later
 * tries the caller's keys, normally those from platform_keys, against the parsed result.
 */
#include "src/platform/update/update_manifest.h"

#include <nlohmann/json.hpp>

#include "src/platform/update/http_client.h"

namespace platform {
namespace {

using nlohmann::json;

Error invalid(std::string message) {
  return fail(Error::Code::InvalidInput, std::move(message));
}

// Has three outcomes: an error for a wrong type, an empty optional for a missing or null member,
// and the text. Callers therefore test twice, first the Result and then the optional inside it.
Result<std::optional<std::string>> optional_string(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string())
    return invalid(std::string("invalid type for `") + key + "`: expected a string");
  return std::optional<std::string>(it->get<std::string>());
}

Result<ReleaseDownload> parse_download(const std::string& key, const json& entry) {
  if (!entry.is_object())
    return invalid("invalid type for platform `" + key + "`: expected an object");
  auto url = optional_string(entry, "url");
  if (!url) return url.error();
  auto signature = optional_string(entry, "signature");
  if (!signature) return signature.error();
  // Both members are required here, unlike the top-level pair, whose absence is reported only when
  // select_download needs them.
  if (!*url) return invalid("missing field `url` for platform `" + key + "`");
  if (!*signature) return invalid("missing field `signature` for platform `" + key + "`");
  return ReleaseDownload{**url, **signature};
}

// An absent URL passes; only a present one is checked.
Result<void> check_url(const std::optional<std::string>& url) {
  if (url && !is_valid_url(*url))
    return invalid("invalid value for `url`: " + *url + " is not a URL");
  return {};
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(std::string_view json_text) {
  json doc;
  try {
    doc = json::parse(json_text);
  } catch (const json::exception& e) {
    // Not only syntax: a number out of range (1e999) is an error of its own.
    return invalid(e.what());
  }
  if (!doc.is_object()) return invalid("the release JSON is not an object");

  ReleaseManifest manifest;
  auto version_text = optional_string(doc, "version");
  if (!version_text) return version_text.error();
  // `name` is consulted only when `version` is missing or null. An empty `version` string counts
  // as present and fails in the parser.
  if (!*version_text) {
    version_text = optional_string(doc, "name");
    if (!version_text) return version_text.error();
  }
  if (!*version_text) return invalid("missing field `version`");
  // A view into `version_text`, which must stay unchanged until the version is parsed.
  std::string_view version = **version_text;
  while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
  std::string why;
  auto parsed = parse_semver(version, &why);
  if (!parsed) return invalid("invalid value for `version`: " + why);
  manifest.version = std::move(*parsed);

  auto notes = optional_string(doc, "notes");
  if (!notes) return notes.error();
  manifest.notes = std::move(*notes);

  auto date = optional_string(doc, "pub_date");
  if (!date) return date.error();
  if (*date) {
    auto when = parse_rfc3339(**date, &why);
    if (!when) return invalid("invalid value for `pub_date`: " + why);
    manifest.pub_date = *when;
  }

  // A null `platforms` is treated like a missing one and leaves the optional empty.
  if (auto it = doc.find("platforms"); it != doc.end() && !it->is_null()) {
    if (!it->is_object()) return invalid("invalid type for `platforms`: expected an object");
    std::map<std::string, ReleaseDownload> platforms;
    for (const auto& [key, entry] : it->items()) {
      auto download = parse_download(key, entry);
      if (!download) return download.error();
      // One bad entry fails the whole manifest, even when it belongs to a platform other than the
      // running one.
      if (auto ok = check_url(download->url); !ok) return ok.error();
      platforms.emplace(key, std::move(*download));
    }
    manifest.platforms = std::move(platforms);
  }
  auto url = optional_string(doc, "url");
  if (!url) return url.error();
  if (auto ok = check_url(*url); !ok) return ok.error();
  manifest.url = std::move(*url);
  auto signature = optional_string(doc, "signature");
  if (!signature) return signature.error();
  manifest.signature = std::move(*signature);
  return manifest;
}

std::vector<std::string> platform_keys(std::string_view os, std::string_view arch,
                                       std::string_view kind) {
  std::string base = std::string(os) + "-" + std::string(arch);
  // Without a kind there is a single key, which also selects the shorter error text in
  // select_download.
  if (kind.empty()) return {base};
  return {base + "-" + std::string(kind), base};
}

Result<ReleaseDownload> select_download(const ReleaseManifest& manifest,
                                        const std::vector<std::string>& keys) {
  // The top-level pair is used only when `platforms` is absent. An empty `platforms` object still
  // counts as present, so the lookup below fails instead of falling back.
  if (!manifest.platforms) {
    if (!manifest.url) return invalid("the `url` field was not set on the updater response");
    if (!manifest.signature)
      return invalid("the `signature` field was not set on the updater response");
    return ReleaseDownload{*manifest.url, *manifest.signature};
  }
  // The order of `keys` decides: with "linux-x86_64-appimage" before "linux-x86_64", the more
  // specific entry wins when both exist.
  for (const auto& key : keys) {
    if (auto it = manifest.platforms->find(key); it != manifest.platforms->end()) return it->second;
  }
  if (keys.size() == 1) {
    return invalid("the platform `" + keys.front() +
                   "` was not found in the response `platforms` object");
  }
  std::string listed = "[";
  // Builds a quoted list such as ["linux-x86_64-folder", "linux-x86_64"].
  for (std::size_t i = 0; i < keys.size(); ++i) listed += (i ? ", \"" : "\"") + keys[i] + "\"";
  listed += "]";
  return invalid("None of the fallback platforms `" + listed +
                 "` were found in the response `platforms` object");
}

}  // namespace platform
