#include "src/platform/tray.h"

namespace platform {

Result<void> MenuItem::set_enabled(Enabled) {
  return fail(Error::Code::Unsupported, "this menu item cannot be disabled");
}

Result<void> Tray::set_icon(std::optional<RgbaImage>) {
  return fail(Error::Code::Unsupported, "this tray icon cannot change its image");
}

Result<void> Tray::set_menu(std::shared_ptr<Menu>, MenuEventHandler) {
  return fail(Error::Code::Unsupported, "this tray icon cannot change its menu");
}

Result<void> Tray::set_visible(Visible) {
  return fail(Error::Code::Unsupported, "this tray icon cannot be hidden");
}

}  // namespace platform
