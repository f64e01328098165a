/*
 * Lays out a device folder and a user's setting for each case, runs choose_webkit_painting on
 * them, and compares what WEBKIT_DISABLE_DMABUF_RENDERER then holds. The variable belongs to the
 * whole process, so it is cleared before and after each case.
 */
#include "src/platform/gtk/painting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "unit/support/temp_dir.h"

namespace platform {
namespace {

struct PaintingCase {
  const char* name;
  std::vector<const char*> devices;  // files in the device folder; none: no folder
  // nullopt leaves the variable unset, which is not the same as setting it to an empty string.
  std::optional<std::string> user_value;
  std::optional<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the object's
// bytes.
void PrintTo(const PaintingCase& c, std::ostream* out) {
  *out << c.name;
}

class PaintingTest : public testing::TestWithParam<PaintingCase> {
 protected:
  void TearDown() override { unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER"); }
};

TEST_P(PaintingTest, CpuPaintingOnlyWithoutARenderNodeAndNoChoiceOfTheUser) {
  const PaintingCase& c = GetParam();
  TempDir dir;
  std::filesystem::path devices = dir.path() / "dri";
  if (!c.devices.empty()) {
    std::filesystem::create_directory(devices);
    for (const char* name : c.devices) std::ofstream(devices / name);
  }
  // A value inherited from the shell would otherwise pass for the user's choice.
  unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  if (c.user_value) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", c.user_value->c_str(), 1);

  choose_webkit_painting(devices);

  const char* value = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  EXPECT_EQ(value ? std::optional<std::string>(value) : std::nullopt, c.expected);
}

// With card0 alone the variable becomes "1", but a user's "0" over the same folder stays "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintingTest,
    testing::Values(
        PaintingCase{"render_node", {"card0", "renderD128"}, std::nullopt, std::nullopt},
        PaintingCase{"card_only", {"card0"}, std::nullopt, "1"},
        PaintingCase{"no_device_folder", {}, std::nullopt, "1"},
        PaintingCase{"user_wants_dmabuf", {"card0"}, "0", "0"},
        PaintingCase{"user_set_empty", {}, "", ""},
        PaintingCase{"user_disables_anyway", {"renderD128"}, "1", "1"}),
    [](const testing::TestParamInfo<PaintingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace platform
