#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "src/platform/pending_command.h"
#include "src/platform/result.h"

namespace platform {

// The script-message handler the isolated bridge world posts to.
inline constexpr std::string_view kBridgeHandlerName = "shellBridgeCall";

// The page's side of the bridge: `window.shellBridge.invoke(command, args)`
// returning a promise. Calls and answers travel as window messages to and
// from the isolated world of the same frame. `shellBridge.callback(fn)` keeps
// a function under an id that the shell can call later with one value.
std::string page_bridge_script(std::string_view invoke_key, std::string_view os_name);

// The isolated world's side: takes the page's calls from its own frame only,
// adds the frame's real address and origin and posts them to the native handler.
std::string isolated_bridge_script(std::string_view invoke_key);

// The relay for a webview that has no isolated script world but a message
// channel to the host (`window.chrome.webview`): takes the page's calls from
// its own frame only and posts them to the host with this document's id; the
// host's answers (host_message_answer) go back to the page's promises. The
// host reads the caller's address from the channel itself, never from the call.
std::string host_message_bridge_script(std::string_view invoke_key);

// The message the host posts back for one call of host_message_bridge_script:
// `outcome` is bridge_resolution or bridge_rejection, `id` and `document`
// those the call carried.
std::string host_message_answer(std::string_view invoke_key, const nlohmann::json& id,
                                std::string_view document, std::string_view outcome);

// One call as the isolated world posted it.
struct BridgeCall {
  std::string command;
  CommandArgs args;
  std::string frame_url;
  std::string frame_origin;
};

// How deep a call's arguments may nest. What a page sends is a few levels
// deep; the limit keeps every later copy, comparison and dump of the
// arguments (which recurse) far from the end of the stack.
inline constexpr std::size_t kMaxArgumentDepth = 128;

// Reads a posted call. Fails with "malformed bridge call" when it is
// malformed or carries another key, and with a text naming the command when
// its arguments nest deeper than kMaxArgumentDepth.
Result<BridgeCall> parse_bridge_call(const nlohmann::json& message, std::string_view invoke_key);

// The script that, run in the isolated world, calls the page's function
// `callback` with `payload`.
std::string bridge_callback_script(std::string_view invoke_key, std::uint64_t callback,
                                   const nlohmann::json& payload);

// The text the native handler answers a call with, which the isolated world
// turns into the page promise's outcome.
std::string bridge_resolution(const nlohmann::ordered_json& value);
std::string bridge_rejection(std::string_view message);

}  // namespace platform
