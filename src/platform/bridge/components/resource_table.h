#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/platform/app.h"
#include "src/platform/bridge/components/component.h"

namespace platform {

// Something a page holds by resource id: an image, a menu, a menu item, a tray.
class Resource {
 public:
  virtual ~Resource() = default;
};

// The App's resources that pages hold, by id. Ids start at 1 and are never
// given out twice. Safe to use from any thread.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource);
  std::shared_ptr<Resource> find(std::uint32_t rid) const;
  // False when nothing had that id.
  bool close(std::uint32_t rid);

  // The resource of that id as a T, else a ComponentError naming `kind`.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t rid, std::string_view kind) const {
    auto typed = std::dynamic_pointer_cast<T>(find(rid));
    if (!typed) {
      throw ComponentError("resource id " + std::to_string(rid) + " is not " + std::string(kind));
    }
    return typed;
  }

 private:
  mutable std::mutex m_mutex;
  std::uint32_t m_next = 1;
  std::map<std::uint32_t, std::shared_ptr<Resource>> m_resources;
};

// One member of a resource read or written under the resource's own lock;
// a write answers the page with null.
template <typename Holder, typename Member>
nlohmann::ordered_json read_locked(const std::shared_ptr<Holder>& holder, Member Holder::*member) {
  std::lock_guard lock(holder->mutex);
  return (*holder).*member;
}
template <typename Holder, typename Member, typename Value>
nlohmann::ordered_json write_locked(const std::shared_ptr<Holder>& holder, Member Holder::*member,
                                    Value value) {
  std::lock_guard lock(holder->mutex);
  (*holder).*member = std::move(value);
  return nullptr;
}

// Where the page asked to hear an event, and which of its functions hears it.
struct EventTarget {
  // "Any", "AnyLabel", "App", "Window", "Webview" or "WebviewWindow".
  std::string kind = "Any";
  std::string label;
};

struct EventListener {
  std::uint32_t id = 0;
  std::string event;
  EventTarget target;
  std::string window_label;  // the page's window
  std::uint64_t callback = 0;
};

// The state the components keep for the life of the App.
struct ComponentState {
  ResourceTable resources;
  std::mutex mutex;  // guards what follows
  std::uint32_t next_listener = 1;
  std::vector<EventListener> listeners;
  // Listeners of application events, which this platform never raises.
  std::vector<std::pair<std::string, std::uint64_t>> app_listeners;
};

ComponentState& component_state(App& app);

}  // namespace platform
