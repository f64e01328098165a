#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/platform/app.h"
#include "src/platform/bridge/builder.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// The program's main body on the main thread: assembles the application
// shell, has the build-time context made on its own thread, builds the
// application on `backend` and hands the thread to its event loop. Ends the
// process only through an exit request, a process exit or a fatal stop.
[[noreturn]] void run_app(platform::Backend& backend);

// The builder with its plugins, dispatcher and setup hook, in assembly order.
platform::Builder assemble_app();

// Runs `body` on a thread with an 8 MiB stack and waits for it. A thread that
// cannot be made, or a body that throws, is a fatal stop.
void run_on_context_thread(const std::function<void()>& body);

// The setup hook's entry: forwards to setup_app.
platform::Result<void> setup_app_shim(platform::App& app);
// The command dispatcher's entry: forwards to invoke_handler.
bool invoke_handler_shim(platform::PendingCommand command);
// Another launch handed over: window `main` and any open box come forward,
// and, unless start-up or another engine step is still running, the engine is
// started again in the background when it does not answer (revive_engine).
// Its arguments and folder are not looked at.
void on_second_instance(platform::App& app, std::vector<std::string> args, std::string cwd);
void answer_second_launch(platform::App& app, std::shared_ptr<platform::System> system);

}  // namespace velmo_quillanthorpe
