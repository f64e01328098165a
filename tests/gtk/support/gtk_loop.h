#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Runs the default main context until `done` holds or `timeout` passes;
// gives whether it held. WebKit's first page load can take seconds under Xvfb.
bool run_until(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace test_support
