// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "src/platform/windows/tray.h"

#include <mutex>
#include <optional>

#include "src/platform/tray_tooltip.h"
#include "src/platform/windows/icon.h"
#include "src/platform/windows/wide_text.h"
#include "src/platform/windows/window_class.h"

namespace platform::windows {
namespace {

// The shell tells icons apart by window and id together. Each tray has its own window, so one id
// serves them all.
constexpr UINT kIconId = 1;
// Commands start at 1 because TrackPopupMenu with TPM_RETURNCMD answers 0 when nothing was chosen.
constexpr UINT kFirstCommand = 1;

// Keeps the options behind a mutex, so a new text can be set on one thread while a menu is being
// built on another. The id is read without the lock because nothing changes it after construction.
class WindowsMenuItem final : public MenuItem {
 public:
  explicit WindowsMenuItem(MenuItemOptions options) : m_options(std::move(options)) {}
  std::string id() const override { return m_options.id; }
  Result<void> set_text(std::string_view text) override {
    std::lock_guard lock(m_mutex);
    m_options.text = std::string(text);
    return {};
  }
  // Gives a copy made under the lock, so the caller can read text and state together without
  // holding it.
  MenuItemOptions options() const {
    std::lock_guard lock(m_mutex);
    return m_options;
  }

 private:
  mutable std::mutex m_mutex;
  MenuItemOptions m_options;
};

class WindowsMenu final : public Menu {
 public:
  explicit WindowsMenu(std::vector<std::shared_ptr<WindowsMenuItem>> items)
      : m_items(std::move(items)) {}
  std::vector<std::shared_ptr<MenuItem>> items() const override {
    return {m_items.begin(), m_items.end()};
  }
  // The same items under their concrete type, so that choose_from reaches their options without a
  // cast.
  const std::vector<std::shared_ptr<WindowsMenuItem>>& entries() const { return m_items; }

 private:
  std::vector<std::shared_ptr<WindowsMenuItem>> m_items;
};

class WindowsTray final : public Tray {
 public:
  static Result<std::shared_ptr<WindowsTray>> create(App& app, TrayOptions options);
  ~WindowsTray() override;

  std::string id() const override { return m_options.id; }
  Result<void> set_tooltip(std::string_view text) override;

 private:
  WindowsTray(App& app, TrayOptions options) : m_app(app), m_options(std::move(options)) {}
  NOTIFYICONDATAW icon_data(UINT flags) const;
  bool add_icon();
  void open_menu();
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  App& m_app;
  TrayOptions m_options;
  HWND m_window = nullptr;
  HICON m_icon = nullptr;
  // The current tooltip in wide form, already cut to length. Every icon_data call copies it, so an
  // icon that is added again shows the latest text rather than the one in m_options.
  std::wstring m_tooltip;
};

// Shows the menu at `at` (screen pixels) for `owner` and waits until it
// closes; the id of the item chosen, if any.
std::optional<std::string> choose_from(const WindowsMenu& menu, HWND owner, POINT at) {
  HMENU popup = CreatePopupMenu();
  if (!popup) return std::nullopt;
  const auto& items = menu.entries();
  // The command is the position plus kFirstCommand: the third item, i = 2, gets command 3, and 3 -
  // 1 leads back to index 2 below.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemOptions item = items[i]->options();
    const UINT state = item.enabled == Enabled::Yes ? MF_ENABLED : MF_GRAYED;
    AppendMenuW(popup, MF_STRING | state, kFirstCommand + i, widen(item.text).c_str());
  }
  // The menu closes on a click elsewhere only while its owner is in front.
  SetForegroundWindow(owner);
  // TPM_RETURNCMD makes the call return the chosen command, where it would otherwise post
  // WM_COMMAND to the owner.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  // An empty message makes the owner's thread take its turn again; without it the next menu may
  // vanish as soon as it opens.
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(popup);
  // A dismissed menu gives 0. With three items the commands 1 to 3 pass, and 4 would already be
  // out of range.
  if (chosen < kFirstCommand || chosen - kFirstCommand >= items.size()) return std::nullopt;
  return items[chosen - kFirstCommand]->id();
}

// Registered once, on first use. The number is settled only at run time but is the same for every
// program in the session, so the taskbar's broadcast can be compared with it.
UINT taskbar_created() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

Result<std::shared_ptr<WindowsTray>> WindowsTray::create(App& app, TrayOptions options) {
  if (auto registered = register_window_class(kTrayWindowClass, window_procedure); !registered)
    return registered.error();
  // The constructor is private, so make_shared could not reach it. From here on, a failure drops
  // the tray and its destructor frees the icon.
  std::shared_ptr<WindowsTray> tray(new WindowsTray(app, std::move(options)));
  tray->m_tooltip = widen(cut_to_utf16_units(tray->m_options.tooltip, kTrayTooltipUnits));
  if (tray->m_options.icon) tray->m_icon = icon_from_image(*tray->m_options.icon);
  // A hidden top-level window: a message-only one would miss the
  // TaskbarCreated broadcast.
  tray->m_window =
      CreateWindowExW(WS_EX_TOOLWINDOW, kTrayWindowClass, widen(tray->m_options.id).c_str(),
                      WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tray->m_window)
    return fail(Error::Code::Internal, "the tray window: " + system_error_text(GetLastError()));
  // The window keeps a plain pointer and no share in the tray, so the destructor has to clear it.
  // Messages that arrive before this line find no tray and take the default path.
  SetWindowLongPtrW(tray->m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tray.get()));
  // Without a taskbar yet (early in a session), the icon comes with its
  // TaskbarCreated message.
  tray->add_icon();
  return tray;
}

// The icon is removed while its window still exists, because the window handle is part of the
// icon's identity. The pointer is cleared before DestroyWindow, so the messages sent during
// destruction no longer reach this tray.
WindowsTray::~WindowsTray() {
  if (m_window) {
    NOTIFYICONDATAW data = icon_data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
  if (m_icon) DestroyIcon(m_icon);
}

// Builds the record for adding, changing and deleting alike. The window and uID name the icon, and
// `flags` tells the shell which other fields count, so the rest can be filled in every time.
NOTIFYICONDATAW WindowsTray::icon_data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = m_window;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = m_icon;
  // std::wstring::copy writes no terminator. The record starts zeroed and one unit is held back,
  // so the text still ends in a zero.
  m_tooltip.copy(data.szTip, std::size(data.szTip) - 1);
  return data;
}

bool WindowsTray::add_icon() {
  NOTIFYICONDATAW data = icon_data(NIF_MESSAGE | NIF_TIP | (m_icon ? NIF_ICON : 0));
  return Shell_NotifyIconW(NIM_ADD, &data);
}

// The text is stored before the shell is asked. If there is no icon to change yet, the call fails,
// but the next add_icon still carries the new text.
Result<void> WindowsTray::set_tooltip(std::string_view text) {
  m_tooltip = widen(cut_to_utf16_units(text, kTrayTooltipUnits));
  NOTIFYICONDATAW data = icon_data(NIF_TIP);
  if (!Shell_NotifyIconW(NIM_MODIFY, &data))
    return fail(Error::Code::Io, "the notification area refused the tooltip");
  return {};
}

void WindowsTray::open_menu() {
  // A tray without a menu gives null here as well, and a click then does nothing.
  auto* menu = dynamic_cast<WindowsMenu*>(m_options.menu.get());
  if (!menu) return;
  POINT at{};
  GetCursorPos(&at);
  // The handler runs inside the click's own window message, after the menu has closed; a dismissed
  // menu calls nothing.
  if (auto chosen = choose_from(*menu, m_window, at); chosen && m_options.on_menu_event)
    m_options.on_menu_event(m_app, MenuEvent{*chosen});
}

LRESULT CALLBACK WindowsTray::window_procedure(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  auto* tray = reinterpret_cast<WindowsTray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (tray && message == kTrayCallbackMessage) {
    const auto event = static_cast<UINT>(lparam);
    if (event == WM_LBUTTONUP || event == WM_RBUTTONUP || event == WM_CONTEXTMENU)
      tray->open_menu();
    return 0;
  }
  // The message number is not a compile-time constant, so it could not be a case label.
  if (tray && message == taskbar_created()) {
    tray->add_icon();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class WindowsTrayService final : public TrayService {
 public:
  Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemOptions& options) override {
    return std::shared_ptr<MenuItem>(std::make_shared<WindowsMenuItem>(options));
  }

  Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items) override {
    std::vector<std::shared_ptr<WindowsMenuItem>> entries;
    for (auto& item : items) {
      // choose_from needs the concrete type. One null or foreign item fails the whole menu, so no
      // entry is silently left out.
      auto entry = std::dynamic_pointer_cast<WindowsMenuItem>(item);
      if (!entry) return fail(Error::Code::InvalidInput, "a menu item of another tray service");
      entries.push_back(std::move(entry));
    }
    return std::shared_ptr<Menu>(std::make_shared<WindowsMenu>(std::move(entries)));
  }

  Result<std::shared_ptr<Tray>> create_tray(App& app, TrayOptions options) override {
    auto tray = WindowsTray::create(app, std::move(options));
    if (!tray) return tray.error();
    return std::shared_ptr<Tray>(std::move(*tray));
  }
};

}  // namespace

bool is_service_menu(const Menu& menu) {
  return dynamic_cast<const WindowsMenu*>(&menu) != nullptr;
}

void show_popup_menu(App& app, HWND owner, const Menu& menu, const MenuEventHandler& on_menu_event,
                     POINT at) {
  const auto* entries = dynamic_cast<const WindowsMenu*>(&menu);
  // A menu from elsewhere shows nothing and calls no handler.
  if (!entries) return;
  if (auto chosen = choose_from(*entries, owner, at); chosen && on_menu_event)
    on_menu_event(app, MenuEvent{*chosen});
}

std::unique_ptr<TrayService> make_tray_service() {
  return std::make_unique<WindowsTrayService>();
}

}  // namespace platform::windows
