#pragma once

#include <memory>

#include "src/platform/app.h"

namespace platform {

// Collects what a program hands the platform (its plugins, the access check,
// the command dispatcher, the setup hook) into an AppSpec, and builds the
// application on a back end.
class Builder {
 public:
  // The defaults include a fresh invoke key.
  Builder();

  // Plugins run in registration order. A name the shell keeps for itself is a
  // fatal stop "valid plugin".
  Builder& plugin(Plugin plugin);
  Builder& access_check(AccessCheck check);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);

  const AppSpec& spec() const { return m_spec; }
  Result<std::unique_ptr<App>> build(Backend& backend, AppContext context) &&;

 private:
  AppSpec m_spec;
};

}  // namespace platform
