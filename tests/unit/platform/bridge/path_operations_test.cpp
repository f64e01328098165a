// The path component's text operations through the bridge's router, on the fake.
#include <gtest/gtest.h>

#include <variant>

#include "src/platform/fake/app.h"

namespace platform {
namespace {

using nlohmann::json;

struct Case {
  const char* operation;
  json args;
  // The resolved value, or the rejection when `rejected` is set.
  json answer;
  bool rejected = false;
};

TEST(PathOperations, AnswerAsTextOperationsOnSlashSeparatedPaths) {
  FakeApp app({}, {});
  const std::vector<Case> cases = {
      {"join", {{"paths", {"a", "", "b/", "../c"}}}, "a/c"},
      {"join", {{"paths", {"/a", "/b"}}}, "/a/b"},  // later absolute parts are appended
      {"join", {{"paths", json::array()}}, "."},
      {"normalize", {{"path", "a/./b/../../.."}}, ".."},
      {"normalize", {{"path", "/../x/"}}, "/x"},
      {"resolve", {{"paths", {"/a/b", "/c", "d"}}}, "/c/d"},
      {"dirname", {{"path", "/a/b/"}}, "/a"},
      {"dirname", {{"path", "/"}}, "the path has no parent folder", true},
      {"dirname", {{"path", "file"}}, "the path has no parent folder", true},
      {"extname", {{"path", "archive.tar.gz"}}, "gz"},
      {"extname", {{"path", ".profile"}}, "the path has no extension", true},
      {"extname", {{"path", "name."}}, "the path has no extension", true},
      {"basename", {{"path", "/a/b.txt/"}}, "b.txt"},
      {"basename", {{"path", "/a/b.txt"}, {"ext", "b.txt"}}, "b.txt"},  // never to nothing
      {"basename", {{"path", "/"}}, "the path has no last component", true},
      {"is_absolute", {{"path", "/x"}}, true},
      {"resolve_program",
       {{"program", "../sh"}},
       "invalid args `program` for command "
       "`resolve_program`: a program name without a "
       "folder is required",
       true},
      {"resolve_directory", {{"directory", "home"}}, "this system has no home folder", true},
      {"resolve_directory",
       {{"directory", "temp"}, {"path", "/etc"}},
       "invalid args `path` for command `resolve_directory`: a relative path is required",
       true},
  };
  for (const auto& c : cases) {
    auto answer = app.invoke(plugin_command_key("path", c.operation), c.args);
    ASSERT_EQ(answer->answers, 1) << c.operation << " " << c.args;
    if (c.rejected) {
      EXPECT_EQ(answer->rejected, c.answer.get<std::string>()) << c.operation << " " << c.args;
    } else {
      EXPECT_EQ(answer->resolved, c.answer) << c.operation << " " << c.args;
    }
  }
}

TEST(PathOperations, ArgumentsThatAreNoObjectAreRejected) {
  FakeApp app({}, {});
  auto bytes = app.invoke(plugin_command_key("path", "join"), std::vector<std::uint8_t>{1, 2});
  EXPECT_EQ(bytes->rejected,
            "invalid args `paths` for command `join`: a list of texts is required");
  auto list = app.invoke(plugin_command_key("path", "join"), json::array({"a"}));
  EXPECT_EQ(list->rejected,
            "invalid args for command `join`: an object of named arguments is required");
}

}  // namespace
}  // namespace platform
