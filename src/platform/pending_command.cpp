#include "src/platform/pending_command.h"

namespace platform {

bool Reply::resolve(nlohmann::ordered_json value) {
  if (!claim()) return false;
  m_responder->resolve(std::move(value));
  return true;
}

bool Reply::reject(std::string message) {
  if (!claim()) return false;
  m_responder->reject(std::move(message));
  return true;
}

}  // namespace platform
