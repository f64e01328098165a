#pragma once

#include <string_view>

namespace platform {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The text without the Unicode White_Space code points at either end. The text
// must be valid UTF-8. U+FEFF (the byte-order mark) is not white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace platform
