#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace velmo_quillanthorpe {

// Texts built from other constants while compiling, so a fixed name such as
// an address keeps its one source (the standard library joins texts only at
// run time). Written here because no library we use does this.

// The decimal digits of `Value`.
template <unsigned Value>
inline constexpr auto kDecimalChars = [] {
  std::size_t width = 1;
  for (unsigned rest = Value; rest >= 10; rest /= 10) ++width;
  std::array<char, 10> digits{};
  unsigned rest = Value;
  for (std::size_t i = width; i-- > 0; rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
  return std::pair{digits, width};
}();

template <unsigned Value>
inline constexpr std::string_view kDecimal{kDecimalChars<Value>.first.data(),
                                           kDecimalChars<Value>.second};

// The parts end to end.
template <const std::string_view&... Parts>
inline constexpr auto kJoinedChars = [] {
  std::array<char, (Parts.size() + ... + 0)> joined{};
  auto at = joined.begin();
  ((at = std::copy(Parts.begin(), Parts.end(), at)), ...);
  return joined;
}();

template <const std::string_view&... Parts>
inline constexpr std::string_view kJoined{kJoinedChars<Parts...>.data(),
                                          kJoinedChars<Parts...>.size()};

}  // namespace velmo_quillanthorpe
