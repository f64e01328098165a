#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/result.h"
#include "src/platform/update/rfc3339.h"
#include "src/platform/update/semver.h"

namespace platform {

// Where one platform's installer lies and its minisign signature (base64).
struct ReleaseDownload {
  std::string url;
  std::string signature;
};

// The release description the update server answers with.
struct ReleaseManifest {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<OffsetDateTime> pub_date;
  std::optional<std::map<std::string, ReleaseDownload>> platforms;
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

// Reads `version` (or `name`, leading "v"s removed), `notes`, `pub_date`,
// `platforms` or the top-level `url` and `signature`; other members are ignored.
Result<ReleaseManifest> parse_release_manifest(std::string_view json_text);

// The keys to look up, best first: "<os>-<arch>-<kind>", then "<os>-<arch>".
std::vector<std::string> platform_keys(std::string_view os, std::string_view arch,
                                       std::string_view kind);

// The download for the first of `keys` present in `platforms`, or the
// top-level values when the manifest has no `platforms`.
Result<ReleaseDownload> select_download(const ReleaseManifest& manifest,
                                        const std::vector<std::string>& keys);

}  // namespace platform
