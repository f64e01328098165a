#pragma once

#include <functional>
#include <map>
#include <set>

#include "src/platform/system.h"

namespace platform {

// A scripted System for tests: variables, files and answers are set by the
// test, and every probe, sleep and process start is written to `events` in
// order ("probe 47821", "sleep 250", "run git --version", ...).
class FakeSystem final : public System {
 public:
  // Variables that read as valid Unicode; environment() lists them first.
  std::map<std::string, std::string> variables;
  // Further raw "NAME=value" entries of the inherited environment.
  std::vector<std::string> raw_environment;
  std::map<std::filesystem::path, std::string> files;
  // Entries that exist without content to read (folders, unreadable files).
  std::set<std::filesystem::path> entries;
  std::map<std::string, std::filesystem::path> programs;
  std::optional<std::filesystem::path> own_folder;
  bool folders_fail = false;

  std::function<bool(std::uint16_t port)> on_probe = [](std::uint16_t) { return false; };
  std::function<ListenerOwner(std::uint16_t port)> on_listener_owner = [](std::uint16_t) {
    return ListenerOwner::ThisUser;
  };
  std::function<Result<CapturedRun>(const ProcessCommand&)> on_run_captured =
      [](const ProcessCommand&) -> Result<CapturedRun> { return CapturedRun{}; };
  std::function<Result<int>(const ProcessCommand&)> on_run_discarding =
      [](const ProcessCommand&) -> Result<int> { return 0; };
  std::function<Result<void>(const ProcessCommand&)> on_start_detached =
      [](const ProcessCommand&) -> Result<void> { return {}; };

  std::vector<std::string> events;
  std::vector<ProcessCommand> commands;  // every process started, in order
  std::vector<std::optional<std::filesystem::path>> detached_logs;
  std::vector<std::filesystem::path> created_folders;
  std::chrono::milliseconds slept{0};

  std::optional<std::string> environment_variable(std::string_view name) const override;
  std::vector<std::string> environment() const override;
  bool exists(const std::filesystem::path& path) const override;
  Result<std::string> read_file(const std::filesystem::path& path) const override;
  Result<void> create_folders(const std::filesystem::path& path) override;
  Result<CapturedRun> run_captured(const ProcessCommand& command) override;
  Result<int> run_discarding_output(const ProcessCommand& command) override;
  Result<void> start_detached(const ProcessCommand& command,
                              const std::optional<std::filesystem::path>& log) override;
  bool probe_tcp(std::uint16_t port, std::chrono::milliseconds timeout) override;
  void sleep_for(std::chrono::milliseconds duration) override;
  ListenerOwner loopback_listener_owner(std::uint16_t port) const override;
  std::optional<std::filesystem::path> find_program(std::string_view name) const override;
  std::optional<std::filesystem::path> program_folder() const override;

 private:
  void record(std::string_view kind, const ProcessCommand& command);
};

}  // namespace platform
