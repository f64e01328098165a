#include "src/platform/utf8_repair.h"

#include <cstdint>

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The range the second byte of a sequence may take after `lead` (Unicode
// Table 3-7); the later bytes are plain continuation bytes.
struct SecondByte {
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
};

SecondByte second_byte_range(std::uint8_t lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {};
  }
}

std::size_t sequence_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

// Written by hand: the standard library has no UTF-8 decoder left (codecvt is
// deprecated) and the program links no Unicode library outside the GTK side.
std::string replace_invalid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    const std::size_t length = sequence_length(lead);
    // How many bytes from `i` form a well-formed start of a sequence.
    std::size_t good = length == 0 ? 0 : 1;
    const SecondByte second = second_byte_range(lead);
    while (good < length && i + good < bytes.size()) {
      const auto byte = static_cast<std::uint8_t>(bytes[i + good]);
      const bool fits =
          good == 1 ? byte >= second.low && byte <= second.high : byte >= 0x80 && byte <= 0xBF;
      if (!fits) break;
      ++good;
    }
    if (length != 0 && good == length) {
      text.append(bytes.substr(i, length));
    } else {
      text.append(kReplacement);
      good = good == 0 ? 1 : good;
    }
    i += good;
  }
  return text;
}

}  // namespace platform
