#include "src/platform/window.h"

namespace platform {

Result<WindowFacts> Window::facts() const {
  return fail(Error::Code::Unsupported, "this window cannot tell its state");
}

Result<void> Window::toggle_maximize() {
  return fail(Error::Code::Unsupported, "this window cannot be maximized");
}

Result<void> Window::toggle_devtools() {
  return fail(Error::Code::Unsupported, "this window has no developer tools");
}

Result<void> Window::popup_menu(std::shared_ptr<Menu>, MenuEventHandler,
                                std::optional<PhysicalPosition>) {
  return fail(Error::Code::Unsupported, "this window shows no pop-up menus");
}

void Window::deliver_to_page(std::uint64_t, const nlohmann::json&) {}

}  // namespace platform
