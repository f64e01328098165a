#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A semantic version: major.minor.patch, an optional pre-release and optional
// build metadata. Ordered by the numbers, then the pre-release (a version with
// one ranks below the same version without), then the build metadata.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;

  std::string to_string() const;
  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
  friend bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }
};

// Strict parse: no leading "v", no blanks, no leading zeros in numbers.
// None when the text is not a semantic version; `why` then says what is wrong.
std::optional<SemVer> parse_semver(std::string_view text, std::string* why = nullptr);

}  // namespace platform
