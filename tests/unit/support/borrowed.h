#pragma once

#include <memory>

// A shared handle to an object the test owns and keeps alive, for code that
// holds on to what it is given.
template <typename T>
std::shared_ptr<T> borrowed(T& object) {
  return std::shared_ptr<T>(&object, [](T*) {});
}
