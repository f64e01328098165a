#pragma once

#include <functional>

namespace fake_webview2 {

// The runtime's completions and host-started events arrive later from the UI
// thread's message loop, as the real runtime's do. The queue belongs to the
// thread that made the first environment.
void start_ui_queue();
void post_to_ui(std::function<void()> task);

}  // namespace fake_webview2
