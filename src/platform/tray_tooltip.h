#pragma once

#include <string>
#include <string_view>

namespace platform {

// The most a tray tooltip holds, in UTF-16 code units without the terminator
// (the Windows notification area's limit, kept on every platform alike).
inline constexpr std::size_t kTrayTooltipUnits = 127;

// The longest start of the UTF-8 text that fits in `units` UTF-16 code units;
// a character is never split.
std::string cut_to_utf16_units(std::string_view text, std::size_t units);

}  // namespace platform
