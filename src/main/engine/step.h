#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "src/platform/app.h"

namespace velmo_quillanthorpe {

// The engine step (find, probe, Git, init, serve and wait) runs at most once
// at a time: at start-up, and again when a later launch or the page finds the
// engine stopped. Its boxes run the event loop, so a launch or a page call can
// arrive while it runs; they must wait for it, never start a second one.
// Safe to use from any thread.
class EngineStep {
 public:
  // Claims the step; false when it runs already.
  bool try_begin();
  // Ends the step; what waited for it runs now, on this thread.
  void end();
  bool running() const;
  // Runs `next` once no step runs: at once, or when the running one ends.
  void after(std::function<void()> next);

 private:
  struct Shared {
    std::mutex mutex;
    bool running = false;
    std::vector<std::function<void()>> waiting;
  };
  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// The application's one EngineStep.
EngineStep& engine_step(platform::App& app);

}  // namespace velmo_quillanthorpe
