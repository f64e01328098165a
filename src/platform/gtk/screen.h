#pragma once

#include <optional>

#include "src/platform/gtk/compat.h"
#include "src/platform/window.h"

namespace platform {

// A GDK monitor in physical pixels; `index` names a monitor without a model.
Monitor describe_monitor(GdkMonitor* monitor, int index);
std::optional<Monitor> describe_monitor_of(GdkDisplay* display, GdkMonitor* monitor);

}  // namespace platform
