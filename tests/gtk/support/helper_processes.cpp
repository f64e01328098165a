#include "gtk/support/helper_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gtk/support/gtk_loop.h"

namespace test_support {
namespace {

// Set before main: a program under test that exits leaves its own children
// (WebKit's processes, an engine it started) to this process, not to init.
const bool g_subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;

struct Child {
  pid_t pid = 0;
  std::string name;
};

struct ProcessState {
  std::string name;
  char state = 0;
  pid_t parent = 0;
};

// From /proc/<pid>/stat: "pid (name) state parent ..."; the name may hold
// blanks and parentheses, so the fields are read after its last ")". Read
// with plain system calls: the process may go while it is read.
bool read_state(pid_t pid, ProcessState& out) {
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (length <= 0) return false;
  const std::string text(buffer, static_cast<std::size_t>(length));
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 >= text.size())
    return false;
  out.name = text.substr(open + 1, close - open - 1);
  out.state = text[close + 2];
  out.parent = static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
  return true;
}

// A zombie holds no files any more: it counts as gone.
bool running(pid_t pid) {
  ProcessState state;
  return read_state(pid, state) && state.state != 'Z';
}

std::vector<Child> running_children() {
  std::vector<Child> children;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    ProcessState state;
    if (read_state(pid, state) && state.parent == ::getpid() && state.state != 'Z')
      children.push_back({pid, state.name});
  }
  return children;
}

// The kernel keeps 15 characters of a process's name.
bool web_process(const Child& child) {
  return child.name.rfind("WebKitWebProces", 0) == 0;
}

bool all_gone(const std::vector<Child>& children) {
  for (const Child& child : children)
    if (running(child.pid)) return false;
  return true;
}

void end(const std::vector<Child>& children) {
  for (const Child& child : children) ::kill(child.pid, SIGTERM);
  if (run_until([&] { return all_gone(children); }, std::chrono::seconds(10))) return;
  for (const Child& child : children) ::kill(child.pid, SIGKILL);
  run_until([&] { return all_gone(children); }, std::chrono::seconds(10));
}

}  // namespace

void end_helper_processes() {
  (void)g_subreaper;
  // A web process ends by itself once its pages are gone; one that is still
  // starting must not be killed before it has told WebKit its id, so it is
  // given that time.
  run_until(
      [] {
        for (const Child& child : running_children())
          if (web_process(child)) return false;
        return true;
      },
      std::chrono::seconds(10));
  // The network process, an engine left running, and whatever those leave
  // behind: a few rounds, for a tree two or three deep.
  for (int round = 0; round < 5; ++round) {
    const std::vector<Child> children = running_children();
    if (children.empty()) return;
    end(children);
  }
}

}  // namespace test_support
