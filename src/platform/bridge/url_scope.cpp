/*
 * Matches URLs against the "url" patterns of a grant's allow and deny lists, where "*" stands for
 * any run of characters, slashes included. Both lists go through one scan that skips malformed
 * entries, and a deny match overrides an allow match.
 */
#include "src/platform/bridge/url_scope.h"

namespace platform {
namespace {

bool any_entry_matches(const nlohmann::json& entries, std::string_view url) {
  if (!entries.is_array()) return false;
  for (const auto& entry : entries) {
    if (!entry.is_object()) continue;
    auto it = entry.find("url");
    if (it != entry.end() && it->is_string() && glob_match(it->get<std::string>(), url)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy match with one back-track point: the last "*" seen.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing; `resume` marks where the text it covers ends.
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and the rest of the pattern starts
      // over: for "a*bc" and "abbc" the star ends up covering the first "b".
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Text is used up here, so only stars may remain in the pattern.
  return p == pattern.size();
}

bool url_in_scope(std::string_view url, const AccessGrant& grant) {
  return any_entry_matches(grant.scope_allow, url) && !any_entry_matches(grant.scope_deny, url);
}

}  // namespace platform
