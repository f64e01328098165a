#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "src/platform/gtk/glib_handles.h"

namespace test_support {

// Reads a StatusNotifierItem and its dbusmenu over the session bus, from a
// connection of the test's own; calls are answered while the main loop turns,
// so the item may live in this very process.
class TrayBus {
 public:
  // A private connection to the session bus; empty when there is none.
  TrayBus();
  bool connected() const { return m_bus != nullptr; }
  GDBusConnection* connection() const { return m_bus.get(); }

  // The reply, or null on an error or after two seconds.
  platform::GVariantPtr call(const std::string& name, const char* path, const char* interface,
                             const char* method, GVariant* parameters);

  // The item names "org.kde.StatusNotifierItem-<pid>-<n>" of that process.
  std::vector<std::string> item_names(pid_t pid);
  // An item of that process once a host can use it: its name is on the bus
  // and its menu answers (the menu's object goes on the bus a moment after
  // the name, when the menu server has its own handle on the bus). Empty
  // when there is none by `timeout`.
  std::string usable_item(pid_t pid, std::chrono::milliseconds timeout);
  std::string tooltip_title(const std::string& item);
  std::string menu_path(const std::string& item);

  struct Entry {
    int id;
    std::string label;
    bool enabled;
  };
  std::vector<Entry> menu(const std::string& item);
  // The host's click on a menu entry.
  void click(const std::string& item, int entry_id);

 private:
  platform::GVariantPtr item_property(const std::string& item, const char* property);

  platform::GObjectPtr<GDBusConnection> m_bus;
};

}  // namespace test_support
