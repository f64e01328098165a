#pragma once

#include <string>

#include "src/platform/update/semver.h"

namespace velmo_quillanthorpe {

// The package description; `version` is the running version the updater
// compares against.
struct ShellPackage {
  std::string name;
  platform::SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

ShellPackage make_shell_package();

}  // namespace velmo_quillanthorpe
