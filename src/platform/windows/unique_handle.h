/*
 * Closes a kernel handle when its single owner goes; moving hands it on and empties the source,
 * and copying is ruled out so that no handle is closed twice.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace platform::windows {

// Owns a kernel handle; both null and INVALID_HANDLE_VALUE mean none.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Moving onto itself keeps the handle, since release empties it before reset looks for one to
    // close.
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  // Turns INVALID_HANDLE_VALUE into null.
  HANDLE get() const { return valid() ? m_handle : nullptr; }
  HANDLE release() { return std::exchange(m_handle, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (valid()) CloseHandle(m_handle);
    m_handle = handle;
  }

 private:
  HANDLE m_handle = nullptr;
};

}  // namespace platform::windows
