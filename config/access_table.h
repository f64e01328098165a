#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/constant_text.h"
#include "config/engine_port.h"
#include "config/permission_manifests.h"
#include "src/platform/app.h"
#include "src/platform/result.h"
#include "src/platform/url/pattern.h"

namespace velmo_quillanthorpe {

inline constexpr std::string_view kAnyPath = "/*";
// The engine's pages, which may call the shell like the built-in ones.
inline constexpr std::string_view REMOTE_URL_PATTERN = kJoined<kEngineOrigin, kAnyPath>;

// One allowed way to call one command key.
struct CommandGrant {
  std::optional<std::size_t> scope;   // index into AccessTable::command_scopes
  std::vector<std::string> windows;   // window-label glob patterns
  std::vector<std::string> webviews;  // webview-label glob patterns
  // None for pages of the shell's own scheme; else the addresses admitted.
  std::optional<platform::UrlPattern> remote;
};

// The resolved capability table: which command keys a page may call, from
// which windows and page origins. Program commands are keyed by their bare
// names, component operations as "plugin:<component>|<operation>".
struct AccessTable {
  std::map<std::string, std::vector<CommandGrant>> allowed;
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<std::size_t, AccessScope> command_scopes;
  std::map<std::string, AccessScope> global_scopes;  // component name to scope
  bool has_own_manifest = false;
};

// REMOTE_URL_PATTERN compiled.
platform::Result<platform::UrlPattern> parse_remote_url_pattern();

// The program's one capability, resolved against the manifests: window `main`,
// its local pages and the engine's pages, the program's four commands and the
// default sets of the shell core and the URL opener.
AccessTable build_access_table(const PermissionManifests& manifests);

// A page call as the bridge sees it: the key it sent, who called, and the
// calling document's real address and origin ("null" when opaque).
struct CommandCall {
  std::string_view key;
  std::string_view window_label;
  std::string_view webview_label;
  std::string_view page_url;
  std::string_view page_origin;
};

// What a call that passed carries on to its handler.
struct CommandAccess {
  std::vector<const CommandGrant*> grants;
  const AccessScope* global_scope = nullptr;
};

// The grants that admit the call, or the refusal "Command <key> not allowed by
// ACL". Pages on `shell_origin` count as local, all others as remote. A
// document whose origin is opaque (a sandboxed frame) or unknown is refused
// every key, whatever its address.
platform::Result<CommandAccess> check_command_access(const AccessTable& table,
                                                     const CommandCall& call,
                                                     std::string_view shell_origin);

// The bridge's access hook over the table: a passed call carries its
// component's global scope.
platform::AccessCheck make_access_check(std::shared_ptr<const AccessTable> table,
                                        std::string shell_origin);

}  // namespace velmo_quillanthorpe
