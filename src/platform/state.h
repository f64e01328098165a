#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "src/platform/fatal.h"

namespace platform {

// The readable name of a type, with its namespaces ("velmo_quillanthorpe::RootState").
std::string demangled_type_name(const std::type_info& type);

template <typename T>
std::string type_name() {
  return demangled_type_name(typeid(T));
}

// The text a state lookup gives when no value of the type is managed.
std::string missing_state_text(std::string_view type);
// The text a command is rejected with when one of its managed arguments is missing.
std::string missing_command_state_text(std::string_view type, std::string_view field,
                                       std::string_view command);

// One value per type, kept for the life of the application. A second manage
// of the same type keeps the first value; a value, once managed, never moves.
// Safe to use from any thread.
class StateManager {
 public:
  // False when a value of this type was managed already (the new one is dropped).
  template <typename T>
  bool manage(T value) {
    std::lock_guard lock(m_mutex);
    auto [it, inserted] = m_values.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::move(value));
    return inserted;
  }

  template <typename T>
  T* try_get() const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(std::type_index(typeid(T)));
    return it == m_values.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The managed value; a missing one is a fatal stop naming the type.
  template <typename T>
  T& get() const {
    if (T* value = try_get<T>()) return *value;
    fatal_stop(missing_state_text(type_name<T>()));
  }

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

}  // namespace platform
