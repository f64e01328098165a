#include "src/platform/windows/single_instance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "src/platform/system.h"
#include "tests/windows/support/helpers.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing_windows::helper;
using testing_windows::path_text;
using testing_windows::unique_name;

// What the first instance was handed, in order.
class Received {
 public:
  SingleInstance::Listener listener() {
    return [this](HandOver hand_over) {
      std::unique_lock lock(m_mutex);
      m_hand_overs.push_back(std::move(hand_over));
      m_changed.notify_all();
      // Holds the service while the test keeps it stuck.
      m_changed.wait(lock, [this] { return !m_stuck; });
    };
  }
  std::vector<HandOver> wait_for(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, 10s, [&] { return m_hand_overs.size() >= count; });
    return m_hand_overs;
  }
  void set_stuck(bool stuck) {
    std::lock_guard lock(m_mutex);
    m_stuck = stuck;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<HandOver> m_hand_overs;
  bool m_stuck = false;
};

std::unique_ptr<SingleInstance> primary(const std::string& identifier, Received& received) {
  auto acquired = SingleInstance::acquire(identifier, {}, received.listener());
  if (!acquired || !std::holds_alternative<SingleInstance::Primary>(*acquired)) return nullptr;
  return std::move(std::get<SingleInstance::Primary>(*acquired).instance);
}

TEST(WindowsSingleInstance, ALaterLaunchHandsOverItsArgumentsAndEnds) {
  const std::string identifier = unique_name("dev.velmo.test");
  Received received;
  auto first = primary(identifier, received);
  ASSERT_TRUE(first);

  const std::string accented = "caf\xC3\xA9 \xF0\x9F\x97\x82";
  const auto second =
      make_system()->run_captured(helper({"second", identifier, "--flag", "two words", accented}));
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->exit_code, 0);  // handed over, not a second primary

  const auto hand_overs = received.wait_for(1);
  ASSERT_EQ(hand_overs.size(), 1u);
  EXPECT_THAT(hand_overs[0].args, ElementsAre("--flag", "two words", accented));
  EXPECT_EQ(hand_overs[0].cwd, path_text(std::filesystem::current_path()));
}

TEST(WindowsSingleInstance, AHungInstanceHoldsALaterLaunchOnlyUntilTheTimeOut) {
  const std::string identifier = unique_name("dev.velmo.test");
  Received received;
  auto first = primary(identifier, received);
  ASSERT_TRUE(first);
  received.set_stuck(true);
  // The first hand-over is taken and leaves the service stuck in its
  // listener; the next one finds nobody answering.
  auto handed = SingleInstance::acquire(identifier, {{"one"}, ""}, {}, 300ms);
  ASSERT_TRUE(handed);
  ASSERT_EQ(received.wait_for(1).size(), 1u);

  const auto start = std::chrono::steady_clock::now();
  auto given_up = SingleInstance::acquire(identifier, {{"two"}, ""}, {}, 300ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(given_up);
  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(*given_up));
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 3s);
  received.set_stuck(false);
}

TEST(WindowsSingleInstance, AReleasedInstanceLetsTheNextLaunchBeFirst) {
  const std::string identifier = unique_name("dev.velmo.test");
  Received received;
  auto first = primary(identifier, received);
  ASSERT_TRUE(first);
  first->release();
  first.reset();
  Received again;
  EXPECT_TRUE(primary(identifier, again));
}

TEST(WindowsSingleInstance, AReleasedInstanceTakesItsPlaceBackUnlessAnotherTookIt) {
  const std::string identifier = unique_name("dev.velmo.test");
  Received received;
  auto first = primary(identifier, received);
  ASSERT_TRUE(first);
  first->release();
  ASSERT_TRUE(first->take_back());
  const auto second = make_system()->run_captured(helper({"second", identifier, "again"}));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->exit_code, 0);
  EXPECT_EQ(received.wait_for(1).size(), 1u);

  first->release();
  Received other;
  auto usurper = primary(identifier, other);
  ASSERT_TRUE(usurper);
  const auto taken = first->take_back();
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().code, Error::Code::Refused);
}

}  // namespace
}  // namespace platform
