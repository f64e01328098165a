// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "src/platform/windows/tray.h"

#include <gtest/gtest.h>

#include "src/platform/fake/app.h"
#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/helpers.h"
#include "tests/windows/support/menus.h"

namespace platform::windows {
namespace {

class WindowsTray : public testing::Test {
 protected:
  void SetUp() override {
    auto status = service->create_menu_item({"status", "No AI is working", Enabled::No});
    auto show = service->create_menu_item({"show", "Open Velmo Quillanthorpe", Enabled::Yes});
    auto quit = service->create_menu_item({"quit", "Quit", Enabled::Yes});
    ASSERT_TRUE(status && show && quit);
    m_status = *status;
    auto menu = service->create_menu({*status, *show, *quit});
    ASSERT_TRUE(menu);
    TrayOptions options;
    options.id = testing_windows::unique_name("main");
    options.icon = RgbaImage{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 200)};
    options.tooltip = "Velmo Quillanthorpe";
    options.menu = *menu;
    options.on_menu_event = [this](App&, const MenuEvent& event) { chosen.push_back(event.id); };
    auto made = service->create_tray(app, std::move(options));
    ASSERT_TRUE(made) << made.error().message;
    tray = *made;
    window = FindWindowW(kTrayWindowClass, widen(tray->id()).c_str());
    ASSERT_TRUE(window);
  }

  // Whether the notification area holds our icon: only a known icon can be
  // changed.
  bool icon_shown() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = NIF_TIP;
    wcscpy(data.szTip, L"probe");
    return Shell_NotifyIconW(NIM_MODIFY, &data);
  }

  // Clicks the icon, reads the menu that opens (a grayed entry in brackets),
  // types `keys` into it and runs the message loop until it has closed.
  std::vector<std::wstring> choose_with_keys(std::vector<WPARAM> keys) {
    // The menu's own loop runs inside this message's handler.
    return testing_windows::type_into_menu(
        [this] { SendMessageW(window, kTrayCallbackMessage, 0, WM_RBUTTONUP); }, keys);
  }

  FakeApp app{AppSpec{}, AppContext{}};
  std::unique_ptr<TrayService> service = make_tray_service();
  std::shared_ptr<Tray> tray;
  std::shared_ptr<MenuItem> m_status;
  HWND window = nullptr;
  std::vector<std::string> chosen;
};

TEST_F(WindowsTray, TheIconIsShownWithItsTooltipAndGoesWithTheTray) {
  EXPECT_TRUE(icon_shown());
  EXPECT_TRUE(tray->set_tooltip("Velmo Quillanthorpe: a, b working"));
  tray.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(icon_shown());
}

TEST_F(WindowsTray, TheMenuAnswersTheChosenItem) {
  const auto entries = choose_with_keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"[No AI is working]", L"Open Velmo Quillanthorpe",
                                                L"Quit"}));
  EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
}

TEST_F(WindowsTray, ADisabledItemCannotBeChosen) {
  ASSERT_TRUE(m_status->set_text("Working: a"));
  const auto entries = choose_with_keys({VK_DOWN, VK_RETURN, VK_ESCAPE});
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), L"[Working: a]");  // the new text, still grayed
  EXPECT_TRUE(chosen.empty());
}

TEST_F(WindowsTray, TheIconComesBackWithANewTaskbar) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));  // as a restarted Explorer loses it
  ASSERT_FALSE(icon_shown());
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(icon_shown());
}

}  // namespace
}  // namespace platform::windows
