// The shell's own paths on Windows: the data root and the engine's command
// keep every character of the Unicode text they are formed from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "src/main/data_root.h"
#include "src/main/engine/command.h"
#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/helpers.h"

namespace velmo_quillanthorpe {
namespace {

using platform::testing_windows::helper;
using platform::testing_windows::path_text;
using platform::testing_windows::TempFolder;
using platform::windows::widen;

constexpr char kZoe[] = "Zo\xC3\xAB \xE6\x96\x87\xE4\xBB\xB6 \xF0\x9F\x97\x82";

// Sets (or, with none, removes) a variable of this process until the end of
// the scope.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, std::optional<std::string> value) : m_name(name) {
    wchar_t saved[32767];
    const DWORD length = GetEnvironmentVariableW(name, saved, 32767);
    if (length > 0) m_saved = std::wstring(saved, length);
    SetEnvironmentVariableW(name, value ? widen(*value).c_str() : nullptr);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(m_name, m_saved ? m_saved->c_str() : nullptr); }

 private:
  const wchar_t* m_name;
  std::optional<std::wstring> m_saved;
};

class WindowsShellPaths : public testing::Test {
 protected:
  std::unique_ptr<platform::System> system = platform::make_system();
  TempFolder temp;
  ScopedVariable root{L"QUILLANTHORPE_ROOT", std::nullopt};
  ScopedVariable locator{L"QUILLANTHORPE_LOCATOR", std::nullopt};
  ScopedVariable default_root{L"QUILLANTHORPE_DEFAULT_ROOT", path_text(temp.path() / "none")};
};

TEST_F(WindowsShellPaths, TheDataRootKeepsEveryCharacterOfItsSource) {
  {
    ScopedVariable named{L"QUILLANTHORPE_ROOT", std::string("D:\\") + kZoe};
    const auto resolved = resolve_data_root(*system);
    EXPECT_EQ(resolved.root.wstring(), L"D:\\" + widen(kZoe));
    EXPECT_EQ(resolved.origin, RootOrigin::Explicit);
  }
  {
    // The default locator, under a LOCALAPPDATA of non-ASCII name.
    const auto local = temp.path() / widen(kZoe);
    std::filesystem::create_directories(local / "VelmoQuillanthorpe");
    std::ofstream(local / "VelmoQuillanthorpe" / "locator.toml")
        << "root = \"E:\\\\" << kZoe << "\"\n";
    ScopedVariable appdata{L"LOCALAPPDATA", path_text(local)};
    const auto resolved = resolve_data_root(*system);
    EXPECT_EQ(resolved.root.wstring(), L"E:\\" + widen(kZoe));
    EXPECT_EQ(resolved.origin, RootOrigin::Explicit);
  }
  {
    ScopedVariable appdata{L"LOCALAPPDATA", std::nullopt};
    ScopedVariable profile{L"USERPROFILE", std::string("C:\\users\\") + kZoe};
    const auto resolved = resolve_data_root(*system);
    EXPECT_EQ(resolved.root.wstring(), L"C:\\users\\" + widen(kZoe) + L"\\Quillanthorpe");
    EXPECT_EQ(resolved.origin, RootOrigin::Default);
  }
}

TEST_F(WindowsShellPaths, TheEngineIsToldItsRootWhole) {
  // Inherited in another letter case: replaced, not doubled.
  ScopedVariable inherited{L"Quillanthorpe_Root", "C:\\old"};
  const std::filesystem::path data_root = temp.path() / widen(kZoe);
  // This test program stands in for node; its first argument, the "script",
  // makes it a helper that prints the variable.
  auto command = engine_command({helper({}).program, "--helper"}, data_root, *system);
  command.args.insert(command.args.end(), {"env", "QUILLANTHORPE_ROOT"});
  const auto run = system->run_captured(command);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->standard_output, path_text(data_root));
}

}  // namespace
}  // namespace velmo_quillanthorpe
