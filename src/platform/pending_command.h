#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class App;

// The arguments of a page call: a JSON value (normally an object of named
// arguments) or, when the page passed an ArrayBuffer or typed array, raw bytes.
using CommandArgs = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Where a call came from. `frame_url` and `frame_origin` are the real address
// and origin of the document that called, as the isolated bridge world saw
// them, not what the page claims. The origin is "null" when it is opaque (a
// sandboxed frame, say), whatever the address; empty when it is not known.
struct CallerInfo {
  std::string window_label;
  std::string webview_label;
  std::string frame_url;
  std::string frame_origin;
};

// How an answer reaches the page; implemented by each back end. Both calls
// may come from any thread.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(nlohmann::ordered_json value) = 0;
  virtual void reject(std::string message) = 0;
};

// Guards one responder so that a call is answered at most once, whoever answers.
class Reply {
 public:
  explicit Reply(std::unique_ptr<Responder> responder) : m_responder(std::move(responder)) {}

  bool resolve(nlohmann::ordered_json value);
  bool reject(std::string message);
  bool answered() const { return m_answered.load(); }

 private:
  bool claim() { return !m_answered.exchange(true); }

  std::unique_ptr<Responder> m_responder;
  std::atomic<bool> m_answered{false};
};

// One page call on its way to the shell's handler. Move-only; whoever holds it
// answers it, once, with resolve or reject (later answers are ignored).
class PendingCommand {
 public:
  PendingCommand(App& app, std::string name, CommandArgs args, CallerInfo caller,
                 std::shared_ptr<Reply> reply)
      : m_app(&app),
        m_name(std::move(name)),
        m_args(std::move(args)),
        m_caller(std::move(caller)),
        m_reply(std::move(reply)) {}
  PendingCommand(PendingCommand&&) = default;
  PendingCommand& operator=(PendingCommand&&) = default;
  PendingCommand(const PendingCommand&) = delete;
  PendingCommand& operator=(const PendingCommand&) = delete;

  App& app() const { return *m_app; }
  const std::string& name() const { return m_name; }
  const CommandArgs& args() const { return m_args; }
  const CallerInfo& caller() const { return m_caller; }

  // The shared answer slot, for a bridge that must answer a dropped call.
  std::shared_ptr<Reply> reply() const { return m_reply; }

  // Objects keep their members in insertion order on the way to the page.
  void resolve(nlohmann::ordered_json value) { m_reply->resolve(std::move(value)); }
  void reject(std::string message) { m_reply->reject(std::move(message)); }

 private:
  App* m_app;
  std::string m_name;
  CommandArgs m_args;
  CallerInfo m_caller;
  std::shared_ptr<Reply> m_reply;
};

}  // namespace platform
