/*
 * Turns Win32 monitor and window data into the platform's own position, size and scale values.
 */
#include "src/platform/windows/screen.h"

#include <shellscalingapi.h>

#include "src/platform/windows/wide_text.h"

namespace platform::windows {
namespace {

// Coordinates are those of the virtual screen, so a monitor left of the primary one has a negative
// x.
PhysicalPosition position_of(const RECT& rect) {
  return {rect.left, rect.top};
}

// Clamped before the cast: a width of -1 would otherwise become 4294967295.
PhysicalSize size_of(const RECT& rect) {
  return {static_cast<std::uint32_t>(std::max<LONG>(rect.right - rect.left, 0)),
          static_cast<std::uint32_t>(std::max<LONG>(rect.bottom - rect.top, 0))};
}

}  // namespace

Monitor describe_monitor(HMONITOR monitor) {
  Monitor out;
  MONITORINFOEXW info{};
  // The size tells GetMonitorInfoW that this is the extended structure, the one with room for
  // szDevice.
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    out.name = narrow(info.szDevice);
    out.position = position_of(info.rcMonitor);
    out.size = size_of(info.rcMonitor);
    out.work_area_position = position_of(info.rcWork);
    out.work_area_size = size_of(info.rcWork);
  }
  // 96 DPI is scale 1.0, and 144 gives 144 / 96 = 1.5.
  UINT x = 96;
  UINT y = 96;
  if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0)
    out.scale_factor = x / 96.0;
  return out;
}

double window_scale(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  // GetDpiForWindow gives 0 for an invalid window, which counts as scale 1.0.
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

}  // namespace platform::windows
