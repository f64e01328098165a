/*
 * Checks the update log's line format, size limit, choice of folder and behaviour under several
 * threads. Each test appends through append_update_log with a fake system whose variables lead
 * into a temporary folder, then reads the file back. Passing the time in makes the expected lines
 * exact. Where no log can be written, the call must simply return.
 */
#include "src/main/update_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "src/platform/fake/system.h"
#include "support/minisign_tool.h"
#include "support/temp_dir.h"

namespace velmo_quillanthorpe {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;
using test_support::read_file;

class UpdateLogTest : public ::testing::Test {
 protected:
  void SetUp() override { system.variables["LOCALAPPDATA"] = dir.path().string(); }
  std::filesystem::path log() const { return dir.path() / "Velmo Quillanthorpe" / "update.log"; }

  TempDir dir;
  platform::FakeSystem system;
};

TEST_F(UpdateLogTest, AppendsSecondsASpaceTheMessageAndALineFeed) {
  append_update_log(system, "check: up to date", system_clock::time_point(seconds(1736937000)));
  // The fraction is cut, not rounded: 999 milliseconds past 1736937001 still give 1736937001.
  append_update_log(system, "check failed: boom",
                    system_clock::time_point(seconds(1736937001)) + std::chrono::milliseconds(999));
  // Times before the epoch are written as 0, so the number never has a minus sign.
  append_update_log(system, "before 1970", system_clock::time_point(seconds(-5)));
  EXPECT_EQ(read_file(log()),
            "1736937000 check: up to date\n1736937001 check failed: boom\n0 before 1970\n");
}

TEST_F(UpdateLogTest, DeletesTheFileOnlyAbove65536Bytes) {
  std::filesystem::create_directories(log().parent_path());
  const std::string line = "1 new line\n";
  const auto now = system_clock::time_point(seconds(1));

  // Exactly at the limit the file is kept, and the 11-byte line takes it to 65,547 bytes: the size
  // is looked at before the append.
  test_support::write_file(log(), std::string(65'536, 'a'));
  append_update_log(system, "new line", now);
  EXPECT_EQ(std::filesystem::file_size(log()), 65'536 + line.size());

  // One byte more and the old contents go, leaving just the new line.
  test_support::write_file(log(), std::string(65'537, 'a'));
  append_update_log(system, "new line", now);
  EXPECT_EQ(read_file(log()), line);
}

TEST_F(UpdateLogTest, FindsItsFolderWithoutLocalAppData) {
  system.variables.erase("LOCALAPPDATA");
  system.variables["XDG_DATA_HOME"] = (dir.path() / "xdg").string();
  // Both variables are set, so the first append shows that XDG_DATA_HOME comes before HOME.
  system.variables["HOME"] = (dir.path() / "home").string();
  append_update_log(system, "via xdg", system_clock::time_point(seconds(2)));
  EXPECT_EQ(read_file(dir.path() / "xdg/Velmo Quillanthorpe/update.log"), "2 via xdg\n");

  system.variables.erase("XDG_DATA_HOME");
  append_update_log(system, "via home", system_clock::time_point(seconds(3)));
  EXPECT_EQ(read_file(dir.path() / "home/.local/share/Velmo Quillanthorpe/update.log"),
            "3 via home\n");

  system.variables.clear();
  EXPECT_FALSE(update_log_path(system));
  append_update_log(system, "lost");  // nothing to write to, and nothing fails
}

TEST_F(UpdateLogTest, TakesLocalAppDataAsTheSystemHoldsItUnicodeOrNot) {
  system.variables.erase("LOCALAPPDATA");
  system.variables["XDG_DATA_HOME"] = (dir.path() / "xdg").string();
  // The byte E9 on its own is not valid UTF-8, so the folder is found only if the value is taken
  // as raw bytes.
  const std::filesystem::path base = dir.path().string() + "/caf\xE9";
  system.raw_environment = {"LOCALAPPDATA=" + base.string()};
  append_update_log(system, "raw bytes", system_clock::time_point(seconds(4)));
  EXPECT_EQ(read_file(base / "Velmo Quillanthorpe" / "update.log"), "4 raw bytes\n");
  // XDG_DATA_HOME was set as a second choice; its folder would appear if the raw value had been
  // passed over.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "xdg"));
}

TEST_F(UpdateLogTest, LosesTheLineWhenTheFolderCannotBeMade) {
  // A plain file stands where the folder should be, so no folder can be made below it.
  test_support::write_file(dir.path() / "a-file", "");
  system.variables["LOCALAPPDATA"] = (dir.path() / "a-file").string();
  append_update_log(system, "lost");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a-file" / "Velmo Quillanthorpe"));
}

TEST_F(UpdateLogTest, LinesWrittenAtOnceStayWhole) {
  const std::string message(300, 'm');
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 20; ++i)
        append_update_log(system, message, system_clock::time_point(seconds(7)));
    });
  }
  for (auto& w : writers) w.join();
  std::istringstream lines(read_file(log()));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    // Two writes mixed into each other would give a line of another length or content.
    EXPECT_EQ(line, "7 " + message);
    ++count;
  }
  // They come to 48,480 bytes; above 65,536 the file would be deleted on the way and the count
  // would fall short.
  EXPECT_EQ(count, 8 * 20);  // 160 lines of 303 bytes stay below the size limit
}

}  // namespace
}  // namespace velmo_quillanthorpe
