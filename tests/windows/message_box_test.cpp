/*
 * Shows real message boxes and answers them from a second thread. run_message_box blocks the test
 * until the box closes, so answer_box must be started first; it finds the box by its title, reads
 * its buttons and posts the message that closes it. What it read comes back through a future and
 * is compared after the answer.
 */
#include "src/platform/windows/message_box.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "src/platform/windows/wide_text.h"
#include "tests/windows/support/helpers.h"

namespace platform::windows {
namespace {

using namespace std::chrono_literals;

struct ShownBox {
  std::wstring ok_text;
  std::wstring cancel_text;
  bool labels_fit = true;
};

std::wstring button_text(HWND box, int id) {
  wchar_t text[128] = {};
  // With no such button the text stays empty; a longer text is cut to 127 characters.
  GetDlgItemTextW(box, id, text, 128);
  return text;
}

// Whether the button is wide enough for its text in its own font.
bool text_fits(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  // A missing button counts as fitting, so a box with OK alone passes.
  if (!button) return true;
  const std::wstring text = button_text(box, id);
  HDC dc = GetDC(button);
  // A fresh DC has the system font selected, which could measure another width than the button
  // draws.
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ReleaseDC(button, dc);
  RECT rect{};
  GetClientRect(button, &rect);
  return rect.right > size.cx;
}

// Waits for the box titled `title`, reads it, then sends it `message`.
std::future<ShownBox> answer_box(const std::wstring& title, UINT message, WPARAM wparam) {
  // std::launch::async forces a thread of its own; a deferred task would start only at get(),
  // after the blocking call. Capturing by copy keeps the title valid once answer_box has returned.
  return std::async(std::launch::async, [=] {
    ShownBox shown;
    HWND box = nullptr;
    for (int i = 0; i < 200 && !box; ++i) {
      box = FindWindowW(L"#32770", title.c_str());
      if (!box) std::this_thread::sleep_for(25ms);
    }
    if (!box) return shown;
    shown.ok_text = button_text(box, IDOK);
    shown.cancel_text = button_text(box, IDCANCEL);
    shown.labels_fit = text_fits(box, IDOK) && text_fits(box, IDCANCEL);
    // Posted last, since the box may close as soon as it handles this and its buttons could no
    // longer be read.
    PostMessageW(box, message, wparam, 0);
    return shown;
  });
}

struct Case {
  const char* name;
  MessageDialog dialog;
  UINT message;
  WPARAM wparam;
  DialogAnswer answer;
  std::wstring ok_text;
  std::wstring cancel_text;
};

TEST(WindowsMessageBox, AnswersByItsButtons) {
  const MessageDialog git{"", "Velmo Quillanthorpe keeps the history of every project with Git.",
                          MessageKind::Warning, "Open download page", "Close"};
  const MessageDialog error{"", "The engine did not start.", MessageKind::Error, "", ""};
  // Under wine a closed box answers Cancel, as IDCANCEL does.
  const Case cases[] = {
      {"labelled OK", git, WM_COMMAND, IDOK, DialogAnswer::Ok, L"Open download page", L"Close"},
      {"labelled Cancel", git, WM_COMMAND, IDCANCEL, DialogAnswer::Cancel, L"Open download page",
       L"Close"},
      {"closed", git, WM_CLOSE, 0, DialogAnswer::Cancel, L"Open download page", L"Close"},
      {"one button", error, WM_COMMAND, IDOK, DialogAnswer::Ok, L"OK", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageDialog dialog = c.dialog;
    // A title of its own keeps FindWindowW from finding another box.
    dialog.title = testing_windows::unique_name("Velmo Quillanthorpe");
    auto shown = answer_box(widen(dialog.title), c.message, c.wparam);
    EXPECT_EQ(run_message_box(dialog), c.answer);
    const ShownBox box = shown.get();
    EXPECT_EQ(box.ok_text, c.ok_text);
    EXPECT_EQ(box.cancel_text, c.cancel_text);
    EXPECT_TRUE(box.labels_fit);
  }
}

}  // namespace
}  // namespace platform::windows
