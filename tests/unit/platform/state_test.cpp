/*
 * Checks a store that keeps one value for each type, found again by that type alone, and what
 * happens when a value is added twice or is missing.
 */
#include "src/platform/state.h"

#include <gtest/gtest.h>

namespace velmo_quillanthorpe {
struct SampleRoot {
  std::string path;
};
}  // namespace velmo_quillanthorpe

namespace platform {
namespace {

using velmo_quillanthorpe::SampleRoot;

TEST(StateManager, KeepsTheFirstValueOfAType) {
  StateManager state;
  EXPECT_EQ(state.try_get<SampleRoot>(), nullptr);
  EXPECT_TRUE(state.manage(SampleRoot{"first"}));
  SampleRoot* kept = state.try_get<SampleRoot>();
  // The second value is refused, not swapped in, so the pointer taken before stays the same.
  EXPECT_FALSE(state.manage(SampleRoot{"second"}));
  EXPECT_EQ(state.get<SampleRoot>().path, "first");
  EXPECT_EQ(state.try_get<SampleRoot>(), kept);
  EXPECT_TRUE(state.manage(42));
  EXPECT_EQ(state.get<int>(), 42);
}

TEST(StateManagerDeathTest, AMissingValueStopsNamingItsType) {
  StateManager state;
  // The statement runs in a child process, so its exit with 101 does not end the test program.
  EXPECT_EXIT(state.get<SampleRoot>(), testing::ExitedWithCode(101),
              "no managed value of type velmo_quillanthorpe::SampleRoot");
}

}  // namespace
}  // namespace platform
