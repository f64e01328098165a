#include "src/platform/windows/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "src/platform/windows/wide_text.h"

namespace platform::windows {
namespace {

struct ButtonLabel {
  int id;
  std::wstring text;
};

// The labels for the box this thread is about to open; the hook reads them
// when the box is activated.
thread_local std::vector<ButtonLabel> t_labels;
thread_local HHOOK t_hook = nullptr;

int text_width(HWND control, const std::wstring& text) {
  HDC dc = GetDC(control);
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx + 2 * size.cy;  // room of one line height on either side
}

RECT client_rect_of(HWND control, HWND box) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Puts the labels on the buttons; when a label is wider than its button, the
// buttons grow and are laid out again from the right, keeping their gap and
// the right margin, and the box grows when they no longer fit.
void label_buttons(HWND box) {
  struct Button {
    HWND handle;
    RECT rect;
    int width;
  };
  std::vector<Button> buttons;
  bool grow = false;
  for (const auto& label : t_labels) {
    HWND handle = GetDlgItem(box, label.id);
    if (!handle) continue;
    SetWindowTextW(handle, label.text.c_str());
    RECT rect = client_rect_of(handle, box);
    const int width = std::max<int>(rect.right - rect.left, text_width(handle, label.text));
    grow = grow || width > rect.right - rect.left;
    buttons.push_back({handle, rect, width});
  }
  if (!grow || buttons.empty()) return;
  std::sort(buttons.begin(), buttons.end(),
            [](const Button& a, const Button& b) { return a.rect.left < b.rect.left; });
  RECT client{};
  GetClientRect(box, &client);
  const int right_margin = client.right - buttons.back().rect.right;
  const int gap = buttons.size() > 1 ? buttons[1].rect.left - buttons[0].rect.right : 0;
  int needed = 2 * right_margin;
  for (const auto& button : buttons) needed += button.width + gap;
  needed -= gap;
  if (needed > client.right) {
    RECT window{};
    GetWindowRect(box, &window);
    const int extra = needed - client.right;
    SetWindowPos(box, nullptr, window.left - extra / 2, window.top,
                 window.right - window.left + extra, window.bottom - window.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    client.right = needed;
  }
  int right = client.right - right_margin;
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    const int height = it->rect.bottom - it->rect.top;
    SetWindowPos(it->handle, nullptr, right - it->width, it->rect.top, it->width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    right -= it->width + gap;
  }
}

bool is_dialog_box(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return std::wstring_view(name) == L"#32770";
}

LRESULT CALLBACK on_box_event(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wparam);
    if (is_dialog_box(box)) {
      label_buttons(box);
      UnhookWindowsHookEx(t_hook);
      t_hook = nullptr;
      return 0;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

UINT icon_of(MessageKind kind) {
  switch (kind) {
    case MessageKind::Info:
      return MB_ICONINFORMATION;
    case MessageKind::Warning:
      return MB_ICONWARNING;
    case MessageKind::Error:
      return MB_ICONERROR;
  }
  return MB_ICONINFORMATION;
}

}  // namespace

DialogAnswer run_message_box(const MessageDialog& dialog, HWND owner) {
  const bool two_buttons = !dialog.ok_label.empty() || !dialog.cancel_label.empty();
  UINT flags = icon_of(dialog.kind) | MB_SETFOREGROUND | (owner ? MB_APPLMODAL : MB_TASKMODAL);
  flags |= two_buttons ? MB_OKCANCEL : MB_OK;
  t_labels.clear();
  if (!dialog.ok_label.empty()) t_labels.push_back({IDOK, widen(dialog.ok_label)});
  if (two_buttons && !dialog.cancel_label.empty())
    t_labels.push_back({IDCANCEL, widen(dialog.cancel_label)});
  if (!t_labels.empty())
    t_hook = SetWindowsHookExW(WH_CBT, on_box_event, nullptr, GetCurrentThreadId());

  const int answer =
      MessageBoxW(owner, widen(dialog.text).c_str(), widen(dialog.title).c_str(), flags);
  if (t_hook) {
    UnhookWindowsHookEx(t_hook);
    t_hook = nullptr;
  }
  t_labels.clear();
  return answer == IDOK ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

void bring_message_boxes_forward() {
  // The thread shows no other dialog boxes than its message boxes.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        if (is_dialog_box(window) && IsWindowVisible(window)) SetForegroundWindow(window);
        return TRUE;
      },
      0);
}

}  // namespace platform::windows
