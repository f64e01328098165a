/*
 * Parses, prints and orders semantic versions. parse_semver cuts the text from the back, first the
 * build metadata, then the pre-release, and requires exactly three numbers in what is left. Both
 * lists are stored as dot-separated parts, which to_string joins again and the comparison walks
 * pair by pair.
 */
#include "src/platform/update/semver.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

// An empty string does not count as digits, here or in is_identifier, so empty parts such as the
// one in "1.0.0-a..b" are rejected.
bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars reports a value too large for 64 bits through `ec`, so an oversized number fails
  // instead of wrapping round.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Returns at least one part, and keeps empty ones: "" gives one empty string and "1..2" gives
// three parts. The callers depend on that to notice misplaced dots.
std::vector<std::string> split_dots(std::string_view s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    parts.emplace_back(s.substr(start, dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Identifiers compare numerically when both are numbers, numbers rank below
// words, words compare as bytes; a shorter list that is a prefix ranks lower.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool a_num = is_digits(a[i]);
    bool b_num = is_digits(b[i]);
    if (a_num && b_num) {
      // Pre-release numbers are parsed without leading zeros, so more digits mean a larger number:
      // "10" ranks above "9". Comparing text also allows numbers that would not fit an integer.
      if (a[i].size() != b[i].size()) return a[i].size() <=> b[i].size();
      if (auto c = a[i].compare(b[i]); c != 0) return c <=> 0;
    } else if (a_num != b_num) {
      return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a[i].compare(b[i]); c != 0) {
      return c <=> 0;
    }
  }
  // All shared positions are equal here, so "alpha" ranks below "alpha.1".
  return a.size() <=> b.size();
}

std::string join_dots(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '.';
    out += p;
  }
  return out;
}

}  // namespace

std::string SemVer::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + join_dots(pre_release);
  if (!build.empty()) out += "+" + join_dots(build);
  return out;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // This case has to come before the list comparison, which would rank an empty list lowest and so
  // put 1.0.0 below 1.0.0-beta.
  if (a.pre_release.empty() != b.pre_release.empty())
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (auto c = compare_identifiers(a.pre_release, b.pre_release); c != 0) return c;
  // Build metadata takes part in the order, so 1.0.0+2 is newer than 1.0.0+1 and the two are not
  // equal.
  return compare_identifiers(a.build, b.build);
}

std::optional<SemVer> parse_semver(std::string_view text, std::string* why) {
  auto fail = [why](const char* reason) -> std::optional<SemVer> {
    if (why) *why = reason;
    return std::nullopt;
  };
  SemVer v;
  std::string_view rest = text;
  // The '+' must be looked for before the '-', because build metadata may hold hyphens:
  // "1.0.0+a-b" has no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = split_dots(rest.substr(plus + 1));
    rest = rest.substr(0, plus);
    if (!std::all_of(v.build.begin(), v.build.end(), [](auto& p) { return is_identifier(p); }))
      return fail("invalid build metadata");
  }
  // Only the first hyphen separates; later ones belong to the identifiers, so "1.0.0-rc-1.2" gives
  // "rc-1" and "2".
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre_release = split_dots(rest.substr(dash + 1));
    rest = rest.substr(0, dash);
    for (const auto& p : v.pre_release) {
      if (!is_identifier(p)) return fail("invalid pre-release");
      // A lone "0" is valid, and so is "0a", since it is not a number.
      if (is_digits(p) && p.size() > 1 && p[0] == '0')
        return fail("pre-release number with a leading zero");
    }
  }
  auto numbers = split_dots(rest);
  if (numbers.size() != 3) return fail("expected major.minor.patch");
  auto major = parse_number(numbers[0]);
  auto minor = parse_number(numbers[1]);
  auto patch = parse_number(numbers[2]);
  if (!major || !minor || !patch) return fail("invalid version number");
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

}  // namespace platform
