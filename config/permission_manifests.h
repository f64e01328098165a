#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo_quillanthorpe {

// Values a component reads when it runs an operation; each component decides
// what a value means.
struct AccessScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<AccessScope> scope;
};

// A permission or permission set by identifier; `manifest` empty means the
// manifest that holds the reference.
struct PermissionRef {
  std::string manifest;
  std::string identifier;
};

struct PermissionManifest {
  // The set with the identifier "default", when the component has one.
  std::optional<std::vector<PermissionRef>> default_set;
  std::map<std::string, Permission> permissions;
};

// Manifest key to manifest, sorted by key.
using PermissionManifests = std::map<std::string, PermissionManifest>;

// The key of the program's own manifest, which covers its own commands.
inline constexpr std::string_view OWN_MANIFEST_KEY = "__app__";

// The addresses the URL opener may open: mailto, tel, http and https ones.
AccessScope OpenerUrlScope();

// The program's own manifest and those of the application shell's components.
PermissionManifests build_permission_manifests();

// The component a manifest key stands for: "window" for "core:window".
std::string_view component_of(std::string_view manifest_key);

}  // namespace velmo_quillanthorpe
