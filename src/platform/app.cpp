/*
 * Holds what back ends share: the tray list, and fallback answers for what a platform lacks. Menu
 * and tray creation passes to the tray service, which may be given at construction or later
 * through set_tray_service; until then those calls fail as Unsupported. The virtual defaults here
 * return an empty list, nullopt or an Unsupported error, so a back end overrides just what it can
 * do.
 */
#include "src/platform/app.h"

#include <algorithm>

namespace platform {

App::App(AppContext context, std::unique_ptr<TrayService> trays)
    : m_context(std::move(context)), m_tray_service(std::move(trays)) {}

Result<std::shared_ptr<MenuItem>> App::create_menu_item(const MenuItemOptions& options) {
  if (!m_tray_service) return fail(Error::Code::Unsupported, "no tray support on this platform");
  return m_tray_service->create_menu_item(options);
}

Result<std::shared_ptr<Menu>> App::create_menu(std::vector<std::shared_ptr<MenuItem>> items) {
  if (!m_tray_service) return fail(Error::Code::Unsupported, "no tray support on this platform");
  return m_tray_service->create_menu(std::move(items));
}

// A failed creation is returned as it is and nothing is kept. The lock is taken after the service
// has returned, because the service receives this App and the mutex is not recursive: a lookup by
// id from inside the call would otherwise deadlock.
Result<std::shared_ptr<Tray>> App::create_tray(TrayOptions options) {
  if (!m_tray_service) return fail(Error::Code::Unsupported, "no tray support on this platform");
  auto tray = m_tray_service->create_tray(*this, std::move(options));
  if (tray) {
    std::lock_guard lock(m_trays_mutex);
    m_trays.push_back(*tray);
  }
  return tray;
}

// Ids are not checked for duplicates when trays are added; the earliest one made wins.
std::shared_ptr<Tray> App::tray_by_id(std::string_view id) const {
  std::lock_guard lock(m_trays_mutex);
  for (const auto& tray : m_trays) {
    if (tray && tray->id() == id) return tray;
  }
  return nullptr;
}

// Erases one entry, so a later tray with the same id becomes the one tray_by_id finds.
bool App::remove_tray(std::string_view id) {
  std::lock_guard lock(m_trays_mutex);
  auto it = std::find_if(m_trays.begin(), m_trays.end(),
                         [&](const auto& tray) { return tray && tray->id() == id; });
  if (it == m_trays.end()) return false;
  m_trays.erase(it);
  return true;
}

std::vector<std::shared_ptr<Window>> App::windows() {
  return {};
}

std::vector<Monitor> App::monitors() const {
  return {};
}

std::optional<Monitor> App::primary_monitor() const {
  return std::nullopt;
}

std::optional<PhysicalPosition> App::cursor_position() const {
  return std::nullopt;
}

Result<void> App::reveal_in_folder(const std::filesystem::path&) {
  return fail(Error::Code::Unsupported, "this platform has no file manager to show items in");
}

Result<std::shared_ptr<PathWatch>> App::watch_path(const std::filesystem::path&,
                                                   std::function<void()>) {
  return fail(Error::Code::Unsupported, "this platform watches no files");
}

Result<RgbaImage> App::decode_image(std::span<const std::uint8_t>) const {
  return fail(Error::Code::Unsupported, "this platform reads no encoded images");
}

std::optional<std::filesystem::path> App::user_folder(UserFolder) const {
  return std::nullopt;
}

std::optional<std::string> App::bundle_type() const {
  return std::nullopt;
}

// For example, "dialog" and "open" give "plugin:dialog|open". route_command splits at the first
// bar, so the plugin name must not contain one.
std::string plugin_command_key(std::string_view plugin, std::string_view operation) {
  return "plugin:" + std::string(plugin) + "|" + std::string(operation);
}

}  // namespace platform
