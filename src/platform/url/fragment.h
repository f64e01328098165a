#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the WHATWG URL parser makes of the text after "#" when that text ends
// the input: trailing C0 controls and spaces are stripped, ASCII tab and
// newline characters are removed, and the rest is percent-encoded with the
// fragment percent-encode set (C0 controls, space, '"', '<', '>', '`' and
// every byte above 0x7E; a space becomes "%20"). The text must be valid UTF-8.
//
// Written by hand: no installed library implements the WHATWG URL parser, and
// the shell only ever appends a fragment to a fixed, valid address.
std::string parse_url_fragment(std::string_view text);

// True for the bytes the fragment percent-encode set holds.
bool in_fragment_percent_encode_set(unsigned char byte);

}  // namespace platform
