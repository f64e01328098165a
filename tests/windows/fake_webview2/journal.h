#pragma once

#include <string>
#include <vector>

namespace fake_webview2 {

// Every call and event of the fake runtime, one line each, in order.
void record(std::wstring line);
std::vector<std::wstring> journal();
void clear_journal();

}  // namespace fake_webview2
