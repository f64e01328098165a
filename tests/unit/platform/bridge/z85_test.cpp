/*
 * Pins the Z85 text form of byte strings, with the lengths it accepts, and the length, characters
 * and uniqueness of generated invoke keys.
 */
#include "src/platform/bridge/z85.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

TEST(Z85, EncodesTheReferenceVector) {
  // Four bytes are read as one big-endian number and give five characters, so 864FD26F becomes
  // "Hello" and B559F75B "World".
  constexpr std::array<std::uint8_t, 8> kHelloWorld = {0x86, 0x4F, 0xD2, 0x6F,
                                                       0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(kHelloWorld), "HelloWorld");
}

TEST(Z85, EncodesTheExtremesOfAGroup) {
  constexpr std::array<std::uint8_t, 8> kBytes = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  // 2^32 - 1 = 84 * 85^4 + ... : the largest group is "%nSc0".
  EXPECT_EQ(z85_encode(kBytes), "00000%nSc0");
}

TEST(Z85, RefusesALengthThatIsNotAMultipleOfFour) {
  constexpr std::array<std::uint8_t, 5> kBytes = {1, 2, 3, 4, 5};
  EXPECT_EQ(z85_encode(kBytes), std::nullopt);
  // Zero is a multiple of four, so empty input gives a present but empty string, not nullopt.
  EXPECT_EQ(z85_encode(std::span<const std::uint8_t>()), "");
}

TEST(InvokeKey, IsTwentyCharactersOfTheAlphabetAndNewEachTime) {
  std::set<std::string> keys;
  for (int i = 0; i < 50; ++i) {
    std::string key = make_invoke_key();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) EXPECT_NE(kAlphabet.find(c), std::string_view::npos) << key;
    keys.insert(key);
  }
  // The set drops repeats, so 50 entries mean that no two calls gave the same key.
  EXPECT_EQ(keys.size(), 50u);
}

}  // namespace
}  // namespace platform
