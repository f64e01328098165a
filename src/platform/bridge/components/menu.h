#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/bridge/components/resource_table.h"
#include "src/platform/image.h"

namespace platform {

// A menu, submenu or menu item that a page made, held on the resource table.
// Menus and submenus hold entries; the others are items. The platform's own
// menu is made from it when a tray shows it.
class MenuNode final : public Resource {
 public:
  // "Menu", "Submenu", "MenuItem", "Check", "Icon" or "Predefined".
  std::string kind;
  std::string id;
  std::uint32_t rid = 0;
  // Whom a selection of this item is told: a page function in a window.
  std::optional<std::uint64_t> handler;
  std::string handler_window;

  bool container() const { return kind == "Menu" || kind == "Submenu"; }

  // Everything below is read and written under the node's own lock.
  mutable std::mutex mutex;
  std::string text;
  bool enabled = true;
  std::optional<bool> checked;  // check items only
  std::optional<std::string> accelerator;
  std::optional<RgbaImage> icon;  // icon items only
  std::string predefined;         // "Separator", "Quit", ... for predefined items
  std::vector<std::shared_ptr<MenuNode>> entries;
  // The platform's items that show this one in a tray menu.
  std::vector<std::weak_ptr<MenuItem>> shown;

  // The text a platform item shows: a check item's check mark goes in front.
  std::string shown_text() const { return checked.value_or(false) ? "✓ " + text : text; }
};

// Carries the node's text and state over to the platform items that show it.
void refresh_shown(MenuNode& node);

// A page menu made into the platform's, as the tray service makes menus.
struct PlatformMenu {
  std::shared_ptr<Menu> menu;
  // Tells each item's page function of its selection.
  MenuEventHandler on_menu_event;
};
PlatformMenu platform_menu(App& app, const MenuNode& menu);

// The menu or submenu of the resource id under `key`, or a ComponentError.
std::shared_ptr<MenuNode> menu_arg(const ComponentCall& call, const char* key);

}  // namespace platform
