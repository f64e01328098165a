/*
 * Encodes bytes as Z85 text and uses that to turn random bytes into a printable key. The encoder
 * is a pure function; the key differs per call.
 */
#include "src/platform/bridge/z85.h"

#include <array>
#include <cstddef>

#include "src/platform/random_bytes.h"

namespace platform {
namespace {

// Written by hand: no installed library offers Z85 outside ZeroMQ itself.
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    std::array<char, 5> digits{};
    // Remainders come out lowest digit first, so the array is filled from the back: bytes 0, 0, 0,
    // 86 give 86 = 1 * 85 + 1, written "00011".
    for (int d = 4; d >= 0; --d) {
      digits[d] = kAlphabet[value % 85];
      value /= 85;
    }
    text.append(digits.data(), digits.size());
  }
  return text;
}

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random_bytes(bytes);
  // Sixteen is a multiple of four, so the result is never empty here.
  return *z85_encode(bytes);
}

}  // namespace platform
