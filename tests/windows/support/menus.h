#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::testing_windows {

// Runs `open`, which shows a pop-up menu on this thread and returns once it
// has closed; meanwhile reads the menu's entries (a grayed one in brackets)
// and types `keys` into it. The entries; none when no menu showed, which
// then is closed with Escape so that `open` returns.
std::vector<std::wstring> type_into_menu(const std::function<void()>& open,
                                         const std::vector<WPARAM>& keys);

}  // namespace platform::testing_windows
