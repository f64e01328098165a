#include "src/platform/bridge/components/resource_table.h"

namespace platform {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(m_mutex);
  std::uint32_t rid = m_next++;
  m_resources.emplace(rid, std::move(resource));
  return rid;
}

std::shared_ptr<Resource> ResourceTable::find(std::uint32_t rid) const {
  std::lock_guard lock(m_mutex);
  auto it = m_resources.find(rid);
  return it == m_resources.end() ? nullptr : it->second;
}

bool ResourceTable::close(std::uint32_t rid) {
  std::shared_ptr<Resource> closed;  // let go outside the lock
  std::lock_guard lock(m_mutex);
  auto it = m_resources.find(rid);
  if (it == m_resources.end()) return false;
  closed = std::move(it->second);
  m_resources.erase(it);
  return true;
}

namespace {

// Managed state holds values that move; the components' state stays put.
struct ComponentStateHolder {
  std::shared_ptr<ComponentState> state;
};

nlohmann::ordered_json close(const ComponentCall& call) {
  std::uint32_t rid = call.args.rid("rid");
  if (!component_state(call.app).resources.close(rid)) {
    throw ComponentError("resource id " + std::to_string(rid) + " is not open");
  }
  return nullptr;
}

constexpr OperationEntry kOperations[] = {{"close", close}};

}  // namespace

ComponentState& component_state(App& app) {
  if (auto* holder = app.try_state<ComponentStateHolder>()) return *holder->state;
  // Of two first callers one value is kept; both then read that one.
  app.manage(ComponentStateHolder{std::make_shared<ComponentState>()});
  return *app.state<ComponentStateHolder>().state;
}

std::span<const OperationEntry> resources_operations() {
  return kOperations;
}

}  // namespace platform
