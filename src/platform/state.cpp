#include "src/platform/state.h"

#include <cxxabi.h>

#include <cstdlib>

namespace platform {

std::string demangled_type_name(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status != 0 || name == nullptr) return type.name();
  std::string text(name);
  std::free(name);
  return text;
}

std::string missing_state_text(std::string_view type) {
  return "state lookup before manage: no managed value of type " + std::string(type);
}

std::string missing_command_state_text(std::string_view type, std::string_view field,
                                       std::string_view command) {
  return "no managed value of type " + std::string(type) + " for argument `" + std::string(field) +
         "` of command `" + std::string(command) + "`";
}

}  // namespace platform
