#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "src/main/data_root.h"
#include "src/main/engine/files.h"
#include "src/main/shell_host.h"
#include "src/platform/system.h"

namespace velmo_quillanthorpe {

// How the engine step of start-up ended.
enum class EngineOutcome {
  Running,     // found running, or started and answering
  NotStarted,  // the box was shown; start-up goes on with the window
  EndProgram,  // engine files or Git missing: the program ends with exit code 1
};

// True when a TCP connection to 127.0.0.1:`port` is made within 300 ms.
bool probe_engine(platform::System& system, std::uint16_t port);

// `git --version`, found on the search path, started and exiting with 0.
bool check_git(platform::System& system);

// `init --root <root> --locator`; a failure shows the error box.
void init_data_root(ShellHost& host, platform::System& system, const EnginePaths& paths,
                    const std::filesystem::path& root);

// `serve --port <port>`, detached with its output appended to engine.log,
// then up to 60 probes 250 ms apart. False (after the box) when it never answered.
bool start_engine(ShellHost& host, platform::System& system, const EnginePaths& paths,
                  const std::filesystem::path& root, std::uint16_t port);

// Makes sure the engine runs before the window opens: finds its files, probes
// it, and when nothing answers checks for Git, has a default root set up and
// starts the engine. The engine is never watched or stopped afterwards.
EngineOutcome supervise_engine(ShellHost& host, platform::System& system, const ResolvedRoot& root,
                               std::uint16_t port);

// When a listener of another user on the engine's port is found.
enum class ForeignListenerFound {
  AtStart,  // the program closes after the box
  Later,    // the window keeps its page and stays away from that listener's
};

// The box text for a listener of another user on `port`. The shell never
// shows its pages or gives it the local token.
std::string foreign_listener_text(std::uint16_t port, ForeignListenerFound when);

// The Git for Windows download page in the default browser.
platform::Result<void> open_git_download_page(ShellHost& host);

}  // namespace velmo_quillanthorpe
