#include "src/platform/worker_pool.h"

#include <cstdio>
#include <exception>

namespace platform {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_tasks.clear();
  }
  m_wake.notify_all();
  for (auto& thread : m_threads) thread.join();
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
      if (m_stopping) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    // A task answers for its own failures; one that throws all the same
    // must not end the program or stop this worker.
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "a background task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "a background task failed\n");
    }
  }
}

}  // namespace platform
