#pragma once

#include <string_view>

namespace platform {

// Whether `pattern` (where "*" stands for any run of characters, none
// included) matches the whole of `text`.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace platform
