#pragma once

#include <objbase.h>

#include <atomic>
#include <functional>
#include <utility>

#include "src/platform/windows/com_ptr.h"

namespace platform::windows {

// IUnknown for an object of ours that implements the listed interfaces: a
// reference count from one, deletion at zero, and QueryInterface over
// IUnknown, each interface's `iid` and those of the interfaces it extends.
template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<First*>(this);
    } else {
      find<First, Rest...>(iid, object);
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  template <typename Interface, typename... Others>
  void find(REFIID iid, void** object) {
    if (answers<Interface>(iid)) {
      *object = static_cast<Interface*>(this);
      return;
    }
    if constexpr (sizeof...(Others) > 0) find<Others...>(iid, object);
  }

  template <typename Interface>
  static bool answers(REFIID iid) {
    if (IsEqualIID(iid, Interface::iid)) return true;
    if constexpr (requires { typename Interface::Extended; }) {
      return answers<typename Interface::Extended>(iid);
    }
    return false;
  }

  std::atomic<ULONG> m_references{1};
};

// A handler or completion callback of the runtime that forwards its one
// Invoke to a function. Nothing thrown reaches the runtime: an exception
// becomes E_FAIL.
template <typename Interface, typename... Args>
class Callback final : public ComObject<Interface> {
 public:
  using Function = std::function<HRESULT(Args...)>;

  static ComPtr<Interface> make(Function function) {
    return ComPtr<Interface>::adopt(new Callback(std::move(function)));
  }

  STDMETHODIMP Invoke(Args... args) override {
    try {
      return m_function(args...);
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  explicit Callback(Function function) : m_function(std::move(function)) {}
  Function m_function;
};

}  // namespace platform::windows
