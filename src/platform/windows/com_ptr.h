#pragma once

#include <objbase.h>

#include <string>
#include <utility>

namespace platform::windows {

// Holds one reference to a COM object: copying adds one, destruction and
// reset give it back. Interfaces name their identifier as `T::iid`.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already owns.
  static ComPtr adopt(T* object) {
    ComPtr held;
    held.m_object = object;
    return held;
  }
  // Adds a reference of its own.
  static ComPtr share(T* object) {
    if (object) object->AddRef();
    return adopt(object);
  }

  ComPtr(const ComPtr& other) : m_object(other.m_object) {
    if (m_object) m_object->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

  void reset() {
    if (m_object) std::exchange(m_object, nullptr)->Release();
  }
  // The slot an out-parameter fills; whatever was held goes first.
  T** put() {
    reset();
    return &m_object;
  }
  // Hands the reference to the caller.
  T* release() { return std::exchange(m_object, nullptr); }

  // The same object seen through another of its interfaces; empty when it has none.
  template <typename U>
  ComPtr<U> query() const {
    ComPtr<U> other;
    if (m_object) m_object->QueryInterface(U::iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* m_object = nullptr;
};

// A text the runtime allocated (an out-parameter LPWSTR): copied, then freed.
inline std::wstring take_co_text(LPWSTR text) {
  std::wstring copy = text ? text : L"";
  CoTaskMemFree(text);
  return copy;
}

// A copy the runtime may free with CoTaskMemFree, for an LPWSTR we hand out.
inline LPWSTR co_text_copy(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  text.copy(copy, text.size());
  copy[text.size()] = L'\0';
  return copy;
}

}  // namespace platform::windows
