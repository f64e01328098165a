#include "src/main/commands.h"

#include <memory>

#include "src/main/command_args.h"
#include "src/main/data_root.h"
#include "src/main/local_token.h"
#include "src/main/tray.h"
#include "src/main/update_commands.h"
#include "src/platform/app.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {
namespace {

// Runs `body` with the call on a worker of the shared async run time. The
// call moves into the task, which answers it.
template <typename Body>
void spawn_with(platform::PendingCommand command, Body body) {
  platform::App& app = command.app();
  auto owned = std::make_shared<platform::PendingCommand>(std::move(command));
  app.spawn([owned, body]() { body(std::move(*owned)); });
}

}  // namespace

bool invoke_handler(platform::PendingCommand command) {
  const std::string_view name = command.name();
  switch (name.size()) {
    case 17:
      if (name == "set_tray_activity") {
        set_tray_activity(std::move(command));
        return true;
      }
      break;
    case 14:
      if (name == "install_update") {
        spawn_install_update(std::move(command));
        return true;
      }
      break;
    case 12:
      if (name == "engine_token") {
        engine_token(std::move(command));
        return true;
      }
      if (name == "check_update") {
        spawn_check_update(std::move(command));
        return true;
      }
      break;
  }
  return false;
}

void engine_token(platform::PendingCommand command) {
  const RootState* root = command.app().try_state<RootState>();
  if (!root) {
    command.reject(platform::missing_command_state_text(platform::type_name<RootState>(), "root",
                                                        "engine_token"));
    return;
  }
  const auto token = read_local_token(root->root);
  command.resolve(token ? nlohmann::ordered_json(*token) : nlohmann::ordered_json(nullptr));
}

void set_tray_activity(platform::PendingCommand command) {
  auto agents = read_string_list_arg(command.args(), "set_tray_activity", "agents");
  if (!agents) {
    command.reject(agents.error().message);
    return;
  }
  set_tray_activity(command.app(), *agents);
  command.resolve(nullptr);
}

void spawn_check_update(platform::PendingCommand command) {
  spawn_with(std::move(command), [](platform::PendingCommand call) {
    auto result = check_update(call.app(), *platform::make_system());
    if (result)
      call.resolve(std::move(*result));
    else
      call.reject(result.error().message);
  });
}

void spawn_install_update(platform::PendingCommand command) {
  spawn_with(std::move(command), [](platform::PendingCommand call) {
    call.reject(install_update(call.app(), *platform::make_system()));
  });
}

}  // namespace velmo_quillanthorpe
