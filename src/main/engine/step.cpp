/*
 * Serialises the engine step with a flag and a queue under one mutex; copies of an EngineStep
 * share both.
 */
#include "src/main/engine/step.h"

namespace velmo_quillanthorpe {

bool EngineStep::try_begin() {
  std::lock_guard lock(m_shared->mutex);
  if (m_shared->running) return false;
  m_shared->running = true;
  return true;
}

void EngineStep::end() {
  std::vector<std::function<void()>> waiting;
  {
    std::lock_guard lock(m_shared->mutex);
    m_shared->running = false;
    waiting.swap(m_shared->waiting);
  }
  // Called with the mutex released, because a callback that uses this step would lock it again and
  // deadlock.
  for (auto& next : waiting) next();
}

bool EngineStep::running() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->running;
}

void EngineStep::after(std::function<void()> next) {
  {
    std::lock_guard lock(m_shared->mutex);
    // Test and push share one lock, so end() cannot empty the queue in between and strand `next`.
    if (m_shared->running) {
      m_shared->waiting.push_back(std::move(next));
      return;
    }
  }
  next();
}

EngineStep& engine_step(platform::App& app) {
  // Managing twice keeps the first value.
  app.manage(EngineStep{});
  return app.state<EngineStep>();
}

}  // namespace velmo_quillanthorpe
