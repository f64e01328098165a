/*
 * Decides whether the opener may open a URL by scanning the grant's allow list, then its deny
 * list, with the same helper. A list that is not an array matches nothing, so such an allow list
 * refuses every URL.
 */
#include "src/platform/bridge/opener_scope.h"

#include "src/platform/glob_match.h"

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

bool url_in_scope(std::string_view url, const AccessGrant& grant) {
  return any_entry_matches(grant.scope_allow, url) && !any_entry_matches(grant.scope_deny, url);
}

}  // namespace platform
