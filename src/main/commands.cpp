#include "src/main/commands.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string_view>

#include "config/engine_port.h"
#include "src/main/command_args.h"
#include "src/main/data_root.h"
#include "src/main/engine/supervisor.h"
#include "src/main/local_token.h"
#include "src/main/main_window.h"
#include "src/main/startup_steps.h"
#include "src/main/tray.h"
#include "src/main/update_commands.h"
#include "src/platform/app.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

namespace {

struct PageCommand {
  std::string_view name;
  void (*handler)(platform::PendingCommand);
};

constexpr std::array<PageCommand, 4> kPageCommands{{
    {"check_update", spawn_check_update},
    {"engine_token", engine_token},
    {"install_update", spawn_install_update},
    {"set_tray_activity", set_tray_activity},
}};

}  // namespace

bool invoke_handler(platform::PendingCommand command) {
  const std::string_view name = command.name();
  const auto found = std::find_if(kPageCommands.begin(), kPageCommands.end(),
                                  [name](const PageCommand& known) { return known.name == name; });
  if (found == kPageCommands.end()) return false;
  found->handler(std::move(command));
  return true;
}

void engine_token(platform::PendingCommand command) {
  engine_token(std::move(command), platform::make_system());
}

void engine_token(platform::PendingCommand command, std::shared_ptr<platform::System> system) {
  platform::App& app = command.app();
  const RootState* root = app.try_state<RootState>();
  if (!root) {
    command.reject(platform::missing_command_state_text(platform::type_name<RootState>(), "root",
                                                        "engine_token"));
    return;
  }
  // A page that asks again may find the engine gone: it is started as at
  // start-up, and the answer waits for that.
  auto call = std::make_shared<platform::PendingCommand>(std::move(command));
  revive_engine(app, system, [call, system, &app, root = root->root] {
    // The page asking is no proof that the engine is ours: the token goes
    // only to a listener of this user on the engine's port.
    switch (system->loopback_listener_owner(ENGINE_PORT)) {
      case platform::ListenerOwner::ThisUser:
        break;
      case platform::ListenerOwner::OtherUser:
        call->reject(foreign_listener_text(ENGINE_PORT, ForeignListenerFound::Later));
        tell_about_foreign_listener(app);
        return;
      case platform::ListenerOwner::Unknown:
        call->resolve(nullptr);
        return;
    }
    const auto token = read_local_token(root);
    call->resolve(token ? nlohmann::ordered_json(*token) : nlohmann::ordered_json(nullptr));
  });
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

void spawn_command(platform::PendingCommand command,
                   std::function<void(platform::PendingCommand)> body) {
  platform::App& app = command.app();
  auto reply = command.reply();
  auto owned = std::make_shared<platform::PendingCommand>(std::move(command));
  app.spawn([owned, reply, body = std::move(body)]() {
    // The last guard of the worker: whatever escapes the body becomes the
    // call's rejection (ignored when the body has answered already) instead
    // of ending the program.
    try {
      body(std::move(*owned));
    } catch (const std::exception& error) {
      reply->reject(std::string("The command failed: ") + error.what());
    } catch (...) {
      reply->reject("The command failed.");
    }
  });
}

void spawn_check_update(platform::PendingCommand command) {
  spawn_command(std::move(command), [](platform::PendingCommand call) {
    auto result = check_update(call.app(), *platform::make_system());
    if (result)
      call.resolve(std::move(*result));
    else
      call.reject(result.error().message);
  });
}

void spawn_install_update(platform::PendingCommand command) {
  spawn_command(std::move(command), [](platform::PendingCommand call) {
    call.reject(install_update_and_restart(call.app(), *platform::make_system()));
  });
}

}  // namespace velmo_quillanthorpe
