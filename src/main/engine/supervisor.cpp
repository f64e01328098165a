/*
 * Brings the engine up before the window needs it. supervise_engine leads: it finds the files,
 * probes the port, and only when nothing answers goes on to Git, init_data_root and start_engine.
 * Both engine runs take their command from engine_command, and failures reach the user as boxes
 * through the ShellHost. No state is kept between calls; whether the engine runs is asked of the
 * port each time.
 */
#include "src/main/engine/supervisor.h"

#include "config/product.h"
#include "src/main/engine/command.h"
#include "src/platform/unicode_text.h"
#include "src/platform/utf8_path.h"
#include "src/platform/utf8_repair.h"

namespace velmo_quillanthorpe {
namespace {

using namespace std::chrono_literals;

constexpr auto kProbeTimeout = 300ms;
// The pauses alone add up to 60 x 250 ms = 15 s; probes that use their full 300 ms add up to 18 s
// more.
constexpr int kStartAttempts = 60;
constexpr auto kStartPause = 250ms;
constexpr const char* kGitDownloadPage = "https://git-scm.com/download/win";

std::string missing_files_text() {
  return std::string(kProductName) +
         " is missing its engine files. Reinstall it from the installer.";
}

std::string not_started_text() {
  return "The " + std::string(kProductName) + " engine did not start. Details are in " +
         "%LOCALAPPDATA%\\" + std::string(kProgramFolderName) + "\\engine.log.";
}

void show_git_dialog(ShellHost& host) {
  const auto answer = host.show_message(
      {.title = std::string(kProductName) + " needs Git",
       .text = std::string(kProductName) +
               " keeps the history of every project with Git, which is not installed on this "
               "PC.\n\nInstall Git for Windows (free), then open " +
               std::string(kProductName) + " again. Open the download page now?",
       .kind = platform::MessageKind::Warning,
       .ok_label = "Open download page",
       .cancel_label = "Close"});
  // A browser that fails to open is ignored, since supervise_engine ends the program whichever
  // button was chosen.
  if (answer == platform::DialogAnswer::Ok) (void)open_git_download_page(host);
}

// engine.log under %LOCALAPPDATA%/VelmoQuillanthorpe, its folder made; none
// when that cannot be, and the engine's output is then discarded.
std::optional<std::filesystem::path> engine_log(platform::System& system) {
  const auto local = system.known_folder(platform::KnownFolder::LocalAppData);
  if (!local) return std::nullopt;
  const auto folder = *local / kProgramFolderName;
  if (!system.create_folders(folder)) return std::nullopt;
  return folder / "engine.log";
}

}  // namespace

bool probe_engine(platform::System& system, std::uint16_t port) {
  return system.probe_tcp(port, kProbeTimeout);
}

bool check_git(platform::System& system) {
  const auto exit_code = system.run_discarding_output({.program = "git",
                                                       .args = {"--version"},
                                                       .environment = std::nullopt,
                                                       .input = platform::StandardInput::Inherit});
  // No exit code at all counts the same as a failing one: Git is treated as missing.
  return exit_code && *exit_code == 0;
}

void init_data_root(ShellHost& host, platform::System& system, const EnginePaths& paths,
                    const std::filesystem::path& root) {
  auto command = engine_command(paths, root, system);
  // The root is passed twice, here as an argument and in the environment by engine_command; both
  // come from the same path.
  command.args.insert(command.args.end(),
                      {"init", "--root", platform::path_to_utf8(root), "--locator"});
  const auto run = system.run_captured(command);
  if (run && run->exit_code == 0) return;
  // A run that ended badly is explained by its own standard error, one that never ran by the
  // system's message. The bytes are repaired first, as a child may write text that is not UTF-8,
  // and the trimmed view is copied while the repaired string still exists.
  const std::string detail = run ? std::string(platform::trim_white_space(
                                       platform::replace_invalid_utf8(run->standard_error)))
                                 : run.error().message;
  // Nothing is returned to the caller, so after this box supervise_engine still tries to start the
  // engine.
  show_error_box(host, std::string(kProductName) + " could not set up its folder at " +
                           platform::replace_invalid_utf8(platform::path_to_utf8(root)) + ".\n\n" +
                           detail);
}

bool start_engine(ShellHost& host, platform::System& system, const EnginePaths& paths,
                  const std::filesystem::path& root, std::uint16_t port) {
  // An engine that came up during the Git check or init is used as it is, instead of starting a
  // second one on the same port.
  if (probe_engine(system, port)) return true;
  auto command = engine_command(paths, root, system);
  command.args.insert(command.args.end(), {"serve", "--port", std::to_string(port)});
  // A failed start skips the wait and goes straight to the box. Without a log path the engine is
  // still started.
  if (system.start_detached(command, engine_log(system))) {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
      // Probing before sleeping keeps a quick start quick: an engine that answers the fourth probe
      // has cost three pauses, 750 ms.
      if (probe_engine(system, port)) return true;
      system.sleep_for(kStartPause);
    }
  }
  show_error_box(host, not_started_text());
  return false;
}

EngineOutcome supervise_engine(ShellHost& host, platform::System& system, const ResolvedRoot& root,
                               std::uint16_t port) {
  // This comes before the probe, so missing files end the program even when an engine already
  // answers.
  const auto paths = find_engine_files(host, system);
  if (!paths) {
    show_error_box(host, missing_files_text());
    return EngineOutcome::EndProgram;
  }
  if (probe_engine(system, port)) return EngineOutcome::Running;
  if (!check_git(system)) {
    show_git_dialog(host);
    return EngineOutcome::EndProgram;
  }
  // A root the user named is never initialised here; only a Default one is.
  if (root.origin == RootOrigin::Default) init_data_root(host, system, *paths, root.root);
  return start_engine(host, system, *paths, root.root, port) ? EngineOutcome::Running
                                                             : EngineOutcome::NotStarted;
}

std::string foreign_listener_text(std::uint16_t port, ForeignListenerFound when) {
  return "Another program is using the Quillanthorpe engine's port " + std::to_string(port) +
         ", and it runs for another user of this PC. " + std::string(kProductName) +
         " does not show that program's pages or give it your access token" +
         (when == ForeignListenerFound::AtStart ? ", so it closes now." : ".") +
         "\n\nClose that program, or ask the user who started it to, then open " +
         std::string(kProductName) + " again.";
}

platform::Result<void> open_git_download_page(ShellHost& host) {
  return host.open_url(kGitDownloadPage);
}

}  // namespace velmo_quillanthorpe
