#include "src/main/update_commands.h"

#include "src/main/program_files.h"
#include "src/main/update_log.h"

namespace velmo_quillanthorpe {

UpdaterInputs updater_inputs(platform::App& app) {
  const auto& context = app.context();
  UpdaterInputs inputs;
  if (auto it = context.plugin_config.find("updater"); it != context.plugin_config.end())
    inputs.settings = it->second;
  // The build-time version always parses; a broken build would show here as
  // "0.0.0", which every release outranks.
  inputs.running_version = platform::parse_semver(context.version).value_or(platform::SemVer{});
  inputs.hooks.install.before_exit = [&app] { app.cleanup_before_exit(); };
  inputs.hooks.install.after_failed_start = [&app] { app.resume_after_cleanup(); };
  inputs.hooks.install.folder_launcher = kLauncherFile;
  for (std::string_view file : kProgramFolderFiles)
    inputs.hooks.install.folder_must_hold.emplace_back(file);
  return inputs;
}

platform::Result<platform::Updater> build_updater(const UpdaterInputs& inputs) {
  auto config = platform::parse_updater_config(inputs.settings);
  if (!config) return config.error();
  return platform::Updater::make(std::move(*config), inputs.running_version, inputs.hooks);
}

nlohmann::ordered_json update_info(const platform::Update& update) {
  nlohmann::ordered_json info;
  info["version"] = update.version.to_string();
  info["current"] = update.current.to_string();
  info["notes"] = update.notes ? nlohmann::ordered_json(*update.notes) : nullptr;
  info["date"] = update.date
                     ? nlohmann::ordered_json(platform::format_offset_date_time(*update.date))
                     : nullptr;
  return info;
}

platform::Result<nlohmann::ordered_json> check_update(const UpdaterInputs& inputs,
                                                      const platform::System& system) {
  auto failed = [&system](const platform::Error& error) -> platform::Error {
    append_update_log(system, "check failed: " + error.message);
    return error;
  };
  auto updater = build_updater(inputs);
  if (!updater) return failed(updater.error());
  auto update = updater->check();
  if (!update) return failed(update.error());
  if (!*update) {
    append_update_log(system, "check: up to date");
    return nlohmann::ordered_json(nullptr);
  }
  const auto& found = **update;
  append_update_log(system, "check: " + found.version.to_string() + " available (running " +
                                found.current.to_string() + ")");
  return update_info(found);
}

platform::Result<void> install_update(const UpdaterInputs& inputs, const platform::System& system) {
  auto updater = build_updater(inputs);
  if (!updater) return updater.error();
  auto update = updater->check();
  if (!update) return update.error();
  if (!*update) return platform::fail(platform::Error::Code::NotFound, "No update is available.");
  const auto& found = **update;
  append_update_log(system,
                    "install: " + found.version.to_string() + " started from the app's button");
  auto installed = updater->download_and_install(found);
  if (!installed) append_update_log(system, "install failed: " + installed.error().message);
  return installed;
}

platform::Result<nlohmann::ordered_json> check_update(platform::App& app,
                                                      const platform::System& system) {
  return check_update(updater_inputs(app), system);
}

std::string install_update_and_restart(platform::App& app, const platform::System& system) {
  auto installed = install_update(updater_inputs(app), system);
  if (installed) app.restart();
  return installed.error().message;
}

}  // namespace velmo_quillanthorpe
