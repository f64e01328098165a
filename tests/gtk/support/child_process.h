#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A program the test starts, with extra environment entries, its output going
// to the test's own. Stopped (SIGTERM, then SIGKILL) when the object goes,
// unless it has ended.
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // The exit code once the process has ended within `timeout` (the main loop
  // turns meanwhile); none when it is still running or was killed.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  bool running();

 private:
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

// True once a TCP connection to 127.0.0.1:`port` succeeds.
bool port_open(int port);

}  // namespace test_support
