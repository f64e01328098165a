#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmo_quillanthorpe {

// The root named by a locator file's text: the first line of the form
// `root = "<JSON string>"` (white space optional around "="), decoded. Every
// other line is ignored; the file is not read as TOML. None when no line
// names a root or the text is not valid UTF-8.
std::optional<std::string> parse_locator(std::string_view text);

}  // namespace velmo_quillanthorpe
