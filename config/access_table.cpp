/*
 * Resolves the fixed capability list into a table keyed by command, then decides for one page call
 * at a time whether that table admits it. build_access_table expands each reference to plain
 * permissions, turns their commands into grants and gathers component scopes. check_command_access
 * only reads the table: it rejects callers without a usable origin, applies denials, then collects
 * matching grants. make_access_check binds table and shell origin into the hook, so the table must
 * be complete before it is handed over.
 */
#include "config/access_table.h"

#include "src/platform/app.h"
#include "src/platform/fatal.h"
#include "src/platform/glob_match.h"

namespace velmo_quillanthorpe {
namespace {

const PermissionRef kCapabilityPermissions[] = {
    {std::string(OWN_MANIFEST_KEY), "allow-check-update"},
    {std::string(OWN_MANIFEST_KEY), "allow-engine-token"},
    {std::string(OWN_MANIFEST_KEY), "allow-install-update"},
    {std::string(OWN_MANIFEST_KEY), "allow-set-tray-activity"},
    {"core", "default"},
    {"opener", "default"},
};

// Borrows both the key and the permission from the manifests, so it must not outlive them;
// build_access_table keeps these only while it runs.
struct ResolvedPermission {
  std::string_view manifest_key;
  const Permission* permission;
};

// A reference expanded to the permissions it stands for; a set stands for its
// members, recursively.
void expand(const PermissionManifests& manifests, std::string_view from, const PermissionRef& ref,
            std::vector<ResolvedPermission>& out) {
  // A member that names no manifest belongs to the one whose set lists it, so the recursion below
  // passes that manifest's key as `from`.
  const std::string key = ref.manifest.empty() ? std::string(from) : ref.manifest;
  const auto manifest = manifests.find(key);
  if (manifest == manifests.end()) platform::fatal_stop("unknown permission manifest " + key);
  // The name "default" means the set only where the manifest has one; otherwise it is looked up
  // below like any other permission.
  if (ref.identifier == "default" && manifest->second.default_set) {
    for (const PermissionRef& member : *manifest->second.default_set)
      expand(manifests, manifest->first, member, out);
    return;
  }
  const auto permission = manifest->second.permissions.find(ref.identifier);
  if (permission == manifest->second.permissions.end())
    platform::fatal_stop("unknown permission " + key + ":" + ref.identifier);
  out.push_back({manifest->first, &permission->second});
}

std::string command_key(std::string_view manifest_key, std::string_view command) {
  if (manifest_key == OWN_MANIFEST_KEY) return std::string(command);
  return platform::plugin_command_key(component_of(manifest_key), command);
}

// The two grants of one command: the shell's own pages, then the engine's.
std::vector<CommandGrant> main_window_grants() {
  auto remote = parse_remote_url_pattern();
  if (!remote) platform::fatal_stop("remote URL pattern: " + remote.error().message);
  // Webview patterns stay empty, so these grants match by window label alone; the missing URL
  // pattern in the first restricts it to local pages.
  return {CommandGrant{std::nullopt, {"main"}, {}, std::nullopt},
          CommandGrant{std::nullopt, {"main"}, {}, std::move(remote).value()}};
}

// How an opaque origin is serialised.
constexpr std::string_view kOpaqueOrigin = "null";

bool glob_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const std::string& pattern : patterns)
    if (platform::glob_match(pattern, label)) return true;
  return false;
}

// True when the address lies on the origin: the origin itself, then the end or
// the start of a path, query or fragment.
bool lies_on(std::string_view url, std::string_view origin) {
  // Every string starts with an empty one, so an empty origin has to be turned away first.
  if (origin.empty() || !url.starts_with(origin)) return false;
  const std::string_view rest = url.substr(origin.size());
  // An origin ending in port 80 is also a prefix of an address on port 8080, but there the rest
  // starts with 8 and fails.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// The two kinds exclude each other: a local page is never admitted by a remote grant, even if its
// address fits the pattern.
bool context_matches(const CommandGrant& grant, bool local, std::string_view url) {
  if (!grant.remote) return local;
  return !local && grant.remote->test(url);
}

bool grant_matches(const CommandGrant& grant, const CommandCall& call, bool local) {
  return context_matches(grant, local, call.page_url) &&
         (glob_matches(grant.webviews, call.webview_label) ||
          glob_matches(grant.windows, call.window_label));
}

}  // namespace

platform::Result<platform::UrlPattern> parse_remote_url_pattern() {
  return platform::UrlPattern::parse(REMOTE_URL_PATTERN);
}

AccessTable build_access_table(const PermissionManifests& manifests) {
  std::vector<ResolvedPermission> permissions;
  for (const PermissionRef& ref : kCapabilityPermissions)
    expand(manifests, ref.manifest, ref, permissions);

  AccessTable table;
  for (const auto& [manifest_key, permission] : permissions) {
    for (const std::string& command : permission->allowed_commands) {
      // Two permissions naming the same command add their grants to one list instead of replacing
      // it.
      auto& grants = table.allowed[command_key(manifest_key, command)];
      for (CommandGrant& grant : main_window_grants()) grants.push_back(std::move(grant));
    }
    for (const std::string& command : permission->denied_commands) {
      auto& grants = table.denied[command_key(manifest_key, command)];
      for (CommandGrant& grant : main_window_grants()) grants.push_back(std::move(grant));
    }
    // Only a permission without commands feeds the component-wide scope; several of them for one
    // component are appended.
    if (permission->allowed_commands.empty() && permission->denied_commands.empty() &&
        permission->scope) {
      AccessScope& scope = table.global_scopes[std::string(component_of(manifest_key))];
      scope.allow.insert(scope.allow.end(), permission->scope->allow.begin(),
                         permission->scope->allow.end());
      scope.deny.insert(scope.deny.end(), permission->scope->deny.begin(),
                        permission->scope->deny.end());
    }
  }
  table.has_own_manifest = manifests.contains(std::string(OWN_MANIFEST_KEY));
  return table;
}

platform::Result<CommandAccess> check_command_access(const AccessTable& table,
                                                     const CommandCall& call,
                                                     std::string_view shell_origin) {
  const auto refused = [&] {
    return platform::fail(platform::Error::Code::Refused,
                          "Command " + std::string(call.key) + " not allowed by ACL");
  };
  // A sandboxed frame keeps the address it was loaded from, but none of its
  // origin's rights.
  if (call.page_origin.empty() || call.page_origin == kOpaqueOrigin) return refused();
  const bool local = lies_on(call.page_url, shell_origin);
  // Without the program's own manifest its commands are not checked for the
  // shell's own pages. Program command names never hold a ':', component keys
  // always do.
  if (!table.has_own_manifest && local && call.key.find(':') == std::string_view::npos)
    return CommandAccess{};

  // Denials come before grants and ignore window and webview labels, so one that fits the page's
  // context refuses the key however many grants it has.
  if (const auto denied = table.denied.find(std::string(call.key)); denied != table.denied.end())
    for (const CommandGrant& entry : denied->second)
      if (context_matches(entry, local, call.page_url)) return refused();

  CommandAccess access;
  if (const auto allowed = table.allowed.find(std::string(call.key));
      allowed != table.allowed.end())
    for (const CommandGrant& grant : allowed->second)
      if (grant_matches(grant, call, local)) access.grants.push_back(&grant);
  if (access.grants.empty()) return refused();

  // The empty operation leaves a prefix ending in the separator, such as "plugin:opener|", so a
  // component whose name merely begins with another's is not mistaken for it.
  for (const auto& [component, scope] : table.global_scopes)
    if (call.key.starts_with(platform::plugin_command_key(component, "")))
      access.global_scope = &scope;
  return access;
}

// The closure shares ownership of the table, which keeps it alive as long as a copy of the hook
// exists.
platform::AccessCheck make_access_check(std::shared_ptr<const AccessTable> table,
                                        std::string shell_origin) {
  return [table = std::move(table), shell_origin = std::move(shell_origin)](
             const platform::AccessRequest& request) -> platform::Result<platform::AccessGrant> {
    auto access = check_command_access(
        *table,
        {request.command, request.caller.window_label, request.caller.webview_label,
         request.caller.frame_url, request.caller.frame_origin},
        shell_origin);
    if (!access) return access.error();
    platform::AccessGrant grant;
    if (access->global_scope) {
      grant.scope_allow = access->global_scope->allow;
      grant.scope_deny = access->global_scope->deny;
    }
    return grant;
  };
}

}  // namespace velmo_quillanthorpe
