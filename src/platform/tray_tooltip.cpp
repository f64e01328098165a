#include "src/platform/tray_tooltip.h"

#include <cstdint>

namespace platform {

std::string cut_to_utf16_units(std::string_view text, std::size_t units) {
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Four-byte sequences are outside the basic plane: a surrogate pair.
    const std::size_t cost = length == 4 ? 2 : 1;
    if (used + cost > units) break;
    used += cost;
    at += length;
  }
  return std::string(text.substr(0, at));
}

}  // namespace platform
