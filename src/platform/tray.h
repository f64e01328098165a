#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/image.h"
#include "src/platform/result.h"

namespace platform {

class App;

enum class Enabled { No, Yes };
enum class Visible { No, Yes };

struct MenuItemOptions {
  std::string id;
  std::string text;
  Enabled enabled = Enabled::Yes;
};

// A plain menu entry. Its handle may be shared and stays valid while the
// menu holding it lives.
class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual std::string id() const = 0;
  virtual Result<void> set_text(std::string_view text) = 0;
  // A back end without these answers Unsupported.
  virtual Result<void> set_enabled(Enabled enabled);
};

class Menu {
 public:
  virtual ~Menu() = default;
  virtual std::vector<std::shared_ptr<MenuItem>> items() const = 0;
};

// A selection in a tray menu.
struct MenuEvent {
  std::string id;
};

// Called on the main thread for every selection in the tray's menu.
using MenuEventHandler = std::function<void(App&, const MenuEvent&)>;

struct TrayOptions {
  std::string id;
  std::optional<RgbaImage> icon;
  std::string tooltip;
  std::shared_ptr<Menu> menu;
  MenuEventHandler on_menu_event;
};

// A notification-area icon.
class Tray {
 public:
  virtual ~Tray() = default;
  virtual std::string id() const = 0;
  virtual Result<void> set_tooltip(std::string_view text) = 0;
  // A back end without these answers Unsupported.
  virtual Result<void> set_icon(std::optional<RgbaImage> icon);
  // Replaces the menu; selections go to `on_menu_event`.
  virtual Result<void> set_menu(std::shared_ptr<Menu> menu, MenuEventHandler on_menu_event);
  virtual Result<void> set_visible(Visible visible);
};

// What a back end's tray support provides. The App keeps every tray it made
// under its id for the life of the process.
class TrayService {
 public:
  virtual ~TrayService() = default;
  virtual Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemOptions& options) = 0;
  virtual Result<std::shared_ptr<Menu>> create_menu(
      std::vector<std::shared_ptr<MenuItem>> items) = 0;
  // `app` is what the menu-event handler is called with.
  virtual Result<std::shared_ptr<Tray>> create_tray(App& app, TrayOptions options) = 0;
};

}  // namespace platform
