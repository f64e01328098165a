/*
 * Packs a launch's directory and arguments into JSON and unpacks them, refusing a malformed
 * message as a whole.
 */
#include "src/platform/hand_over.h"

#include <nlohmann/json.hpp>

namespace platform {

std::string encode_hand_over(const HandOver& hand_over) {
  nlohmann::json message = {{"cwd", hand_over.cwd}, {"args", hand_over.args}};
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<HandOver> decode_hand_over(const std::string& text) {
  auto message = nlohmann::json::parse(text, nullptr, false);
  // The object test must come first, as a string key on an array throws; a missing key reads as
  // null and fails its type test.
  if (!message.is_object() || !message["cwd"].is_string() || !message["args"].is_array()) {
    return std::nullopt;
  }
  HandOver hand_over;
  hand_over.cwd = message["cwd"].get<std::string>();
  for (const auto& arg : message["args"]) {
    if (!arg.is_string()) return std::nullopt;
    hand_over.args.push_back(arg.get<std::string>());
  }
  return hand_over;
}

}  // namespace platform
