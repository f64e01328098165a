#pragma once

#include <string>
#include <string_view>

namespace platform {

// The bytes as UTF-8 text: each maximal invalid subsequence (as Unicode's
// "substitution of maximal subparts" defines it) becomes one U+FFFD.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace platform
