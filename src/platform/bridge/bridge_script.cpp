/*
 * Builds the scripts that carry a page's calls to the shell, and reads and writes the messages
 * they exchange. The page script keeps a promise under an id and posts the call as a window
 * message; the isolated or the host-message script picks it up, adds address and origin and sends
 * it on natively. parse_bridge_call turns that into a BridgeCall, and bridge_resolution or
 * bridge_rejection forms the outcome that settles the promise. The scripts ignore window messages
 * carrying another key, so both scripts of a page must be built with the same invoke key.
 */
#include "src/platform/bridge/bridge_script.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A JSON string is also a JavaScript string literal, so the result goes into a script with its
// quotes and escapes in place. The text must be valid UTF-8: dump() without an error handler
// throws on anything else.
std::string quoted(std::string_view text) {
  return nlohmann::json(std::string(text)).dump();
}

// `from` must not be empty, or the search would match at every position and never end.
std::string replace_all(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Continues behind the inserted text, so a replacement that contains `from` is not replaced
    // again. A three-character value put in at 10 resumes the search at 13.
    at += to.size();
  }
  return text;
}

// Typed arrays and ArrayBuffers go as bytes; everything else as JSON.
constexpr const char* kPageBridge = R"js((function () {
  if (window.shellBridge) return;
  var KEY = __KEY__;
  var pending = new Map();
  var nextId = 1;
  // Ids start anywhere, so that one left over from an earlier page of the
  // window is unlikely to name a function of this one.
  var callbacks = new Map();
  var nextCallback = 1 + Math.floor(Math.random() * 0x3fffffff);
  window.addEventListener('message', function (event) {
    var data = event.data;
    if (event.source !== window || !data) return;
    if (data.shellBridgeCallback === KEY) {
      var callback = callbacks.get(data.id);
      if (callback) callback(data.payload);
      return;
    }
    if (data.shellBridgeReply !== KEY) return;
    var entry = pending.get(data.id);
    if (!entry) return;
    pending.delete(data.id);
    if (data.ok) entry.resolve(data.value); else entry.reject(data.error);
  });
  function encode(args) {
    if (args instanceof ArrayBuffer) args = new Uint8Array(args);
    if (ArrayBuffer.isView(args)) {
      var view = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      return { bytes: Array.prototype.slice.call(view) };
    }
    return { json: args === undefined ? {} : args };
  }
  var bridge = {
    os: __OS__,
    invoke: function (command, args) {
      return new Promise(function (resolve, reject) {
        var id = nextId++;
        pending.set(id, { resolve: resolve, reject: reject });
        window.postMessage({ shellBridgeCall: KEY, id: id, command: String(command),
                             payload: encode(args) }, '*');
      });
    },
    // A function the shell may call later (an event listener, a menu
    // selection); its id goes to the shell as a command argument.
    callback: function (fn) {
      if (typeof fn !== 'function') throw new TypeError('shellBridge.callback needs a function');
      var id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    dropCallback: function (id) { callbacks.delete(id); }
  };
  Object.defineProperty(window, 'shellBridge', { value: Object.freeze(bridge) });
})();
)js";

// Runs in its own script world: the page cannot reach this listener's scope,
// its `location` or the native handler, and only messages the frame sent to
// itself are taken.
constexpr const char* kIsolatedBridge = R"js((function () {
  var KEY = __KEY__;
  var handler = window.webkit.messageHandlers.__HANDLER__;
  function answer(id, outcome) {
    window.postMessage({ shellBridgeReply: KEY, id: id, ok: outcome.ok, value: outcome.value,
                         error: outcome.error }, '*');
  }
  window.addEventListener('message', function (event) {
    var data = event.data;
    if (event.source !== window || !data || data.shellBridgeCall !== KEY) return;
    var id = data.id;
    var call;
    try {
      // The document's own origin: "null" in a sandboxed frame, whose
      // address still names the server it came from.
      call = { key: KEY, command: String(data.command), url: location.href,
               origin: String(self.origin), payload: JSON.stringify(data.payload) };
    } catch (error) {
      answer(id, { ok: false, error: 'the arguments cannot be sent: ' + error });
      return;
    }
    handler.postMessage(call).then(function (text) {
      answer(id, JSON.parse(text));
    }, function (error) {
      answer(id, { ok: false, error: String(error && error.message !== undefined ? error.message : error) });
    });
  });
})();
)js";

// The levels of arrays and objects in `value` (a scalar is one), walked
// with a stack of its own so that any depth can be measured.
std::size_t nesting_depth(const nlohmann::json& value) {
  std::size_t deepest = 0;
  // Each entry pairs a node with its level, the root being 1. For [[1]] the outer array is 1, the
  // inner one 2 and the number 3, so the result is 3; an empty array or object adds no level below
  // itself. The pointers stay valid because `value` is not changed during the walk.
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    // Copies the entry before it is popped; a reference would dangle after pop_back and the pushes
    // below.
    auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (!node->is_structured()) continue;
    for (const auto& child : *node) pending.push_back({&child, depth + 1});
  }
  return deepest;
}

// Runs in the page's own world, in every frame. Outside the top document the
// channel does not reach the shell's bridge, and a frame without the channel
// is answered at once with the refusal the shell would give.
constexpr const char* kHostMessageBridge = R"js((function () {
  var KEY = __KEY__;
  var host = window.chrome && window.chrome.webview;
  // Answers meant for an earlier page of the window are dropped by this id.
  var DOCUMENT = Math.random().toString(36).slice(2) + Date.now().toString(36);
  function answer(id, outcome) {
    window.postMessage({ shellBridgeReply: KEY, id: id, ok: outcome.ok, value: outcome.value,
                         error: outcome.error }, '*');
  }
  window.addEventListener('message', function (event) {
    var data = event.data;
    if (event.source !== window || !data || data.shellBridgeCall !== KEY) return;
    var command = String(data.command);
    if (!host) {
      answer(data.id, { ok: false, error: 'Command ' + command + ' not allowed by ACL' });
      return;
    }
    var call;
    try {
      call = { key: KEY, id: data.id, document: DOCUMENT, command: command, url: location.href,
               origin: self.origin, payload: JSON.stringify(data.payload) };
    } catch (error) {
      answer(data.id, { ok: false, error: 'the arguments cannot be sent: ' + error });
      return;
    }
    host.postMessage(call);
  });
  if (host) {
    host.addEventListener('message', function (event) {
      var data = event.data;
      if (!data || data.shellBridgeAnswer !== KEY || data.document !== DOCUMENT) return;
      answer(data.id, data.outcome);
    });
  }
})();
)js";

}  // namespace

// The second pass also scans the key put in by the first, so the key must not contain "__OS__".
std::string page_bridge_script(std::string_view invoke_key, std::string_view os_name) {
  return replace_all(replace_all(kPageBridge, "__KEY__", quoted(invoke_key)), "__OS__",
                     quoted(os_name));
}

// The handler name goes in without quotes because it follows a dot in the script;
// kBridgeHandlerName must therefore stay a valid JavaScript identifier.
std::string isolated_bridge_script(std::string_view invoke_key) {
  return replace_all(replace_all(kIsolatedBridge, "__KEY__", quoted(invoke_key)), "__HANDLER__",
                     std::string(kBridgeHandlerName));
}

std::string host_message_bridge_script(std::string_view invoke_key) {
  return replace_all(kHostMessageBridge, "__KEY__", quoted(invoke_key));
}

// Joined as text, which spares parsing the outcome again, so `outcome` must be one complete JSON
// value or the whole message becomes unreadable. With key "k", document "d", id 7 and a null
// result it reads
// {"shellBridgeAnswer":"k","document":"d","id":7,"outcome":{"ok":true,"value":null}}.
std::string host_message_answer(std::string_view invoke_key, const nlohmann::json& id,
                                std::string_view document, std::string_view outcome) {
  // The outcome is JSON already; it goes in as it is.
  return R"({"shellBridgeAnswer":)" + quoted(invoke_key) + R"(,"document":)" + quoted(document) +
         R"(,"id":)" + id.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         R"(,"outcome":)" + std::string(outcome) + "}";
}

// Checks the envelope first, then parses the payload text, measures its depth and only then takes
// the arguments out. A wrong key gives the same error as a missing field, so the answer does not
// tell which it was.
Result<BridgeCall> parse_bridge_call(const nlohmann::json& message, std::string_view invoke_key) {
  const Error malformed = fail(Error::Code::InvalidInput, "malformed bridge call");
  if (!message.is_object()) return malformed;
  // Yields null for a field that is absent or not a string, so one test below covers both cases
  // for all five fields.
  auto text = [&](const char* key) -> const std::string* {
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* key = text("key");
  const std::string* command = text("command");
  const std::string* url = text("url");
  const std::string* origin = text("origin");
  const std::string* payload_text = text("payload");
  if (!key || *key != invoke_key || !command || !url || !origin || !payload_text) return malformed;
  // The parser and the value's destruction keep their own stacks; the
  // depth is checked before anything recursive touches the value.
  auto payload = nlohmann::json::parse(*payload_text, nullptr, false);
  // Text that is not JSON ends here too: with exceptions turned off the parser returns a discarded
  // value, which is not an object.
  if (!payload.is_object()) return malformed;
  // The extra level is the payload's own wrapper object. Arguments 128 levels deep measure 129
  // with it and pass; 129 levels measure 130 and are refused.
  if (nesting_depth(payload) > kMaxArgumentDepth + 1) {
    return fail(Error::Code::InvalidInput, "the arguments of `" + *command +
                                               "` are nested more than " +
                                               std::to_string(kMaxArgumentDepth) + " levels deep");
  }

  // The arguments start as an empty object, which stays when the payload has neither "bytes" nor
  // "json". When it has both, "bytes" wins.
  BridgeCall call{*command, nlohmann::json::object(), *url, *origin};
  if (auto bytes = payload.find("bytes"); bytes != payload.end()) {
    if (!bytes->is_array()) return malformed;
    std::vector<std::uint8_t> data;
    for (const auto& byte : *bytes) {
      // One bad element refuses the whole call: -1 and 1.5 are not unsigned integers, and 256 is
      // out of range for a byte.
      if (!byte.is_number_unsigned() || byte.get<unsigned>() > 255) return malformed;
      data.push_back(static_cast<std::uint8_t>(byte.get<unsigned>()));
    }
    call.args = std::move(data);
  } else if (auto json = payload.find("json"); json != payload.end()) {
    call.args = std::move(*json);
  }
  return call;
}

// The page script looks `callback` up among the functions it registered and ignores an id it does
// not know, so a function dropped in the meantime does no harm. The payload stands in the script
// as a JSON literal.
std::string bridge_callback_script(std::string_view invoke_key, std::uint64_t callback,
                                   const nlohmann::json& payload) {
  nlohmann::ordered_json message = {
      {"shellBridgeCallback", std::string(invoke_key)}, {"id", callback}, {"payload", payload}};
  return "window.postMessage(" +
         message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ", '*');";
}

// The isolated script parses this text, while host_message_answer embeds it unparsed, so it must
// remain a complete JSON object with the fields "ok" and "value". Invalid UTF-8 in the value is
// replaced instead of throwing, so the call still gets its answer.
std::string bridge_resolution(const nlohmann::ordered_json& value) {
  nlohmann::ordered_json outcome = {{"ok", true}, {"value", value}};
  return outcome.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The page's promise is rejected with the plain message string, not with an Error object. Broken
// UTF-8 in it is replaced here as well.
std::string bridge_rejection(std::string_view message) {
  nlohmann::ordered_json outcome = {{"ok", false}, {"error", std::string(message)}};
  return outcome.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
