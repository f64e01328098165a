#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a later launch hands to the running instance.
struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
};

// The message a later launch sends: one JSON object {"cwd": ..., "args": [...]}
// (text that is not UTF-8 is replaced). None when `text` is not such a message.
std::string encode_hand_over(const HandOver& hand_over);
std::optional<HandOver> decode_hand_over(const std::string& text);

}  // namespace platform
