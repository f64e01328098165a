#pragma once

#include <string>

namespace test_support {

// `elf` (a program's bytes) marked as an AppImage of type 2: "AI" and 2 in
// the identification padding, which the kernel and the loader do not read,
// so the program still runs.
inline std::string as_appimage(std::string elf) {
  if (elf.size() > 10) elf.replace(8, 3, "AI\x02", 3);
  return elf;
}

}  // namespace test_support
