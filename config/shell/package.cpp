#include "config/shell/package.h"

#include "config/product.h"
#include "src/platform/fatal.h"

namespace velmo_quillanthorpe {

ShellPackage make_shell_package() {
  ShellPackage package;
  package.name = kProductName;
  auto version = platform::parse_semver("0.2.0");
  if (!version) platform::fatal_stop("the package version 0.2.0 is not a semantic version");
  package.version = *version;
  package.description = "The project logbook every AI reads first";
  package.package_name = "velmo-quillanthorpe";
  return package;
}

}  // namespace velmo_quillanthorpe
