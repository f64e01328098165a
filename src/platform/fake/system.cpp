/*
 * Answers platform queries from in-memory tables and logs side effects instead of carrying them
 * out. Lookups read the maps a test filled, while process starts, probes and sleeps append to one
 * shared event log. Where a start or probe needs an answer, a replaceable callback gives it after
 * the entry is logged, so the callback can already see its own call there.
 */
#include "src/platform/fake/system.h"

namespace platform {

std::optional<std::string> FakeSystem::environment_variable(std::string_view name) const {
  const auto found = variables.find(std::string(name));
  if (found == variables.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> FakeSystem::environment() const {
  std::vector<std::string> entries;
  // The map is sorted by name, so the order is repeatable. Raw entries follow unparsed: a name
  // present in both appears twice, and environment_variable does not find one that is only raw.
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  entries.insert(entries.end(), raw_environment.begin(), raw_environment.end());
  return entries;
}

bool FakeSystem::exists(const std::filesystem::path& path) const {
  // Paths are compared as given and parents are not implied: after create_folders("/a/b"), "/a/b"
  // exists but "/a" does not.
  return files.contains(path) || entries.contains(path);
}

Result<std::string> FakeSystem::read_file(const std::filesystem::path& path) const {
  const auto found = files.find(path);
  if (found == files.end()) return fail(Error::Code::NotFound, "no file " + path.string());
  return found->second;
}

Result<void> FakeSystem::create_folders(const std::filesystem::path& path) {
  // A scripted failure returns before either list changes, so the folder does not exist
  // afterwards.
  if (folders_fail) return fail(Error::Code::Io, "cannot create " + path.string());
  created_folders.push_back(path);
  entries.insert(path);
  return {};
}

void FakeSystem::record(std::string_view kind, const ProcessCommand& command) {
  std::string line(kind);
  line += " " + command.program.string();
  // Arguments are joined without quoting, so "a b" reads like two arguments here; `commands` keeps
  // them apart.
  for (const auto& arg : command.args) line += " " + arg;
  events.push_back(line);
  commands.push_back(command);
}

Result<CapturedRun> FakeSystem::run_captured(const ProcessCommand& command) {
  record("capture", command);
  return on_run_captured(command);
}

Result<int> FakeSystem::run_discarding_output(const ProcessCommand& command) {
  record("run", command);
  return on_run_discarding(command);
}

Result<void> FakeSystem::start_detached(const ProcessCommand& command,
                                        const std::optional<std::filesystem::path>& log) {
  record("detach", command);
  // An entry is added even when there is no log, so index n belongs to the nth detached start, not
  // to the nth entry of `commands`.
  detached_logs.push_back(log);
  return on_start_detached(command);
}

bool FakeSystem::probe_tcp(std::uint16_t port, std::chrono::milliseconds timeout) {
  // The timeout is only logged; the callback decides from the port alone.
  events.push_back("probe " + std::to_string(port) + " " + std::to_string(timeout.count()));
  return on_probe(port);
}

void FakeSystem::sleep_for(std::chrono::milliseconds duration) {
  events.push_back("sleep " + std::to_string(duration.count()));
  slept += duration;
}

ListenerOwner FakeSystem::loopback_listener_owner(std::uint16_t port) const {
  return on_listener_owner(port);
}

std::optional<std::filesystem::path> FakeSystem::find_program(std::string_view name) const {
  const auto found = programs.find(std::string(name));
  if (found == programs.end()) return std::nullopt;
  return found->second;
}

std::optional<std::filesystem::path> FakeSystem::program_folder() const {
  return own_folder;
}

}  // namespace platform
