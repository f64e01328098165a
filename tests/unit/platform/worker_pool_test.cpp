#include "src/platform/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

namespace platform {
namespace {

// Two tasks that each wait for the other finish only on two threads at once.
TEST(WorkerPool, RunsTasksSideBySide) {
  WorkerPool pool(2);
  std::promise<void> first_started, second_started;
  std::promise<bool> first_done, second_done;
  pool.spawn([&] {
    first_started.set_value();
    first_done.set_value(second_started.get_future().wait_for(std::chrono::seconds(5)) ==
                         std::future_status::ready);
  });
  pool.spawn([&] {
    second_started.set_value();
    second_done.set_value(true);
  });
  EXPECT_TRUE(first_done.get_future().get());
  EXPECT_TRUE(second_done.get_future().get());
}

// A task that throws ends neither the program nor its worker.
TEST(WorkerPool, AThrowingTaskLeavesTheWorkerRunning) {
  WorkerPool pool(1);
  std::promise<void> after;
  pool.spawn([] { throw std::runtime_error("broken"); });
  pool.spawn([] { throw 7; });
  pool.spawn([&] { after.set_value(); });
  EXPECT_EQ(after.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
}  // namespace platform
