// The program the update's end-to-end test installs, built in two versions
// (VQ_PROBE_VERSION). It stands in for the Windows window program: it makes
// the program's own build-time context, builds the application on the fake
// back end with the program's plugins and dispatcher, and calls the page
// commands through the access check as window `main` on the engine's page
// would. Arguments, done in order (others are only recorded):
//   check     check_update
//   install   install_update (which ends the process when the installer starts)
//   engine    finds the engine files under its folder and starts the engine
//             on the data root VQ_PROBE_ROOT
// Each start, with its version and arguments, and each outcome is a line in
// the file VQ_PROBE_RECORD; when all are done it sets the named event
// VQ_PROBE_DONE. The update server and its
// key (VQ_PROBE_ENDPOINT, VQ_PROBE_PUBKEY) stand in for the build-time
// settings, which name the maker's server.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/asset_table.h"
#include "config/engine_port.h"
#include "config/shell/context.h"
#include "src/main/engine/files.h"
#include "src/main/engine/supervisor.h"
#include "src/main/run_app.h"
#include "src/main/shell_host.h"
#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/fake/app.h"
#include "src/platform/system.h"
#include "src/platform/windows/wide_text.h"

namespace velmo_quillanthorpe {
namespace {

std::string env(const char* name) {
  const auto value = platform::make_system()->environment_variable(name);
  return value.value_or("");
}

void record(const std::string& line) {
  std::ofstream out(std::filesystem::path(platform::windows::widen(env("VQ_PROBE_RECORD"))),
                    std::ios::app);
  out << line << "\n";
}

std::unique_ptr<platform::App> build_app() {
  ShellContext context;
  const AssetTable assets = embedded_asset_table();
  run_on_context_thread([&] { context_thread_body(context, assets); });
  platform::Builder builder = assemble_app();
  builder.access_check(make_access_check(context.access, std::string(platform::SHELL_ORIGIN)));

  platform::AppContext app_context = make_app_context(context);
  app_context.version = VQ_PROBE_VERSION;
  auto& updater = app_context.plugin_config.at("updater");
  updater["endpoints"] = {env("VQ_PROBE_ENDPOINT")};
  updater["pubkey"] = env("VQ_PROBE_PUBKEY");

  platform::FakeBackend backend;
  auto app = std::move(builder).build(backend, std::move(app_context));
  if (!app) {
    record("build failed: " + app.error().message);
    std::exit(2);
  }
  auto* fake = static_cast<platform::FakeApp*>(app->get());
  fake->script.resource_dir = platform::make_system()->program_folder();
  return std::move(*app);
}

// A page command from window `main` showing the engine's page.
void call(platform::App& app, const std::string& command) {
  auto& fake = static_cast<platform::FakeApp&>(app);
  const std::string origin(kEngineOrigin);
  auto answer =
      fake.invoke(command, nlohmann::json::object(), {"main", "main", origin + "/app/", origin});
  fake.run_tasks();
  if (answer->rejected) {
    record(command + " rejected: " + *answer->rejected);
  } else {
    record(command + " resolved: " + answer->resolved_text);
  }
}

void start_bundled_engine(platform::App& app) {
  AppShellHost host(app);
  auto system = platform::make_system();
  const auto paths = find_engine_files(host, *system);
  if (!paths) {
    record("engine: no engine files");
    return;
  }
  const std::filesystem::path root = platform::windows::widen(env("VQ_PROBE_ROOT"));
  const bool started = start_engine(host, *system, *paths, root, ENGINE_PORT);
  record(started ? "engine: running" : "engine: not started");
}

int run(const std::vector<std::string>& args) {
  std::string start = std::string("start ") + VQ_PROBE_VERSION;
  for (const auto& arg : args) start += " [" + arg + "]";
  record(start);
  auto app = build_app();
  for (const auto& arg : args) {
    if (arg == "engine") start_bundled_engine(*app);
    if (arg == "check") call(*app, "check_update");
    if (arg == "install") call(*app, "install_update");
  }
  record("done");
  const std::wstring event = platform::windows::widen(env("VQ_PROBE_DONE"));
  if (HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, event.c_str())) {
    SetEvent(done);
    CloseHandle(done);
  }
  return 0;
}

}  // namespace
}  // namespace velmo_quillanthorpe

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::windows::narrow(argv[i]));
  return velmo_quillanthorpe::run(args);
}
