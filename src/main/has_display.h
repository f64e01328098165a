#pragma once

#include <cstdlib>

namespace velmo_quillanthorpe {

// Whether there is a display to open windows on (X11 or Wayland).
inline bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace velmo_quillanthorpe
