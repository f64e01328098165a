#include "src/platform/bridge/plugins.h"

#include <deque>
#include <filesystem>

#include "src/platform/bridge/opener_scope.h"

namespace platform {
namespace {

// A click on a link that asks for a new window (target _blank, or Ctrl- or
// Shift-click) with a web, mail or phone address opens it in the default
// browser instead; every other click is left to the page.
constexpr const char* kUrlOpenerScript = R"js((function () {
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var anchor = null;
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      if (path[i] instanceof HTMLAnchorElement) { anchor = path[i]; break; }
    }
    if (!anchor || !anchor.href) return;
    var target = anchor.getAttribute('target');
    if (!target) {
      var base = document.querySelector('base[target]');
      target = base ? base.getAttribute('target') : null;
    }
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try { url = new URL(anchor.href); } catch (error) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    window.shellBridge.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
)js";

// alert returns at once; confirm answers through a promise that is true only
// for the OK button and rejects when the command is refused.
constexpr const char* kMessageDialogScript = R"js((function () {
  function message(text, buttons) {
    var args = { message: text === undefined ? '' : String(text) };
    if (buttons) args.buttons = buttons;
    return window.shellBridge.invoke('plugin:dialog|message', args);
  }
  window.alert = function (text) { message(text).catch(function () {}); };
  window.confirm = function (text) {
    return message(text, 'OkCancel').then(function (answer) { return answer === 'Ok'; });
  };
})();
)js";

std::string text_arg(const CommandArgs& args, const char* key) {
  const auto* json = std::get_if<nlohmann::json>(&args);
  if (!json || !json->is_object()) return {};
  auto it = json->find(key);
  return it != json->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Shows one existing file or folder, given by its absolute path, selected in
// the file manager.
void reveal_command(PendingCommand command) {
  const auto* json = std::get_if<nlohmann::json>(&command.args());
  const nlohmann::json* path = nullptr;
  if (json && json->is_object() && json->contains("path")) path = &(*json)["path"];
  if (!path || !path->is_string() ||
      !std::filesystem::path(path->get<std::string>()).is_absolute()) {
    command.reject(
        "invalid args `path` for command `reveal_item_in_dir`: an absolute path is required");
    return;
  }
  std::filesystem::path item = path->get<std::string>();
  std::error_code error;
  if (!std::filesystem::exists(item, error)) {
    command.reject("no file or folder at " + item.string());
    return;
  }
  auto shown = command.app().reveal_in_folder(item);
  if (shown) {
    command.resolve(nullptr);
  } else {
    command.reject(shown.error().message);
  }
}

void open_url_command(PendingCommand command, std::string_view operation,
                      const AccessGrant& grant) {
  if (operation == "reveal_item_in_dir") {
    reveal_command(std::move(command));
    return;
  }
  if (operation != "open_url") {
    command.reject("Command " + command.name() + " not found");
    return;
  }
  const auto* json = std::get_if<nlohmann::json>(&command.args());
  if (!json || !json->is_object() || !json->contains("url") || !(*json)["url"].is_string()) {
    command.reject("invalid args `url` for command `open_url`: a text is required");
    return;
  }
  std::string url = (*json)["url"].get<std::string>();
  if (!url_in_scope(url, grant)) {
    command.reject("Not allowed to open url " + url);
    return;
  }
  auto opened = command.app().open_url(url);
  if (opened) {
    command.resolve(nullptr);
  } else {
    command.reject(opened.error().message);
  }
}

// Message dialogs one at a time: a call that arrives while a dialog is up
// (its loop keeps the page running) waits for it to close. Main thread only.
struct DialogQueue {
  bool showing = false;
  std::deque<std::function<void()>> waiting;

  void submit(std::function<void()> show) {
    waiting.push_back(std::move(show));
    if (showing) return;
    showing = true;
    while (!waiting.empty()) {
      auto next = std::move(waiting.front());
      waiting.pop_front();
      next();
    }
    showing = false;
  }
};

void message_command(const std::shared_ptr<DialogQueue>& queue, PendingCommand command,
                     std::string_view operation) {
  if (operation != "message") {
    command.reject("Command " + command.name() + " not found");
    return;
  }
  App& app = command.app();
  MessageDialog dialog;
  dialog.title = text_arg(command.args(), "title");
  if (dialog.title.empty()) dialog.title = app.context().product_name;
  dialog.text = text_arg(command.args(), "message");
  std::string kind = text_arg(command.args(), "kind");
  dialog.kind = kind == "warning" ? MessageKind::Warning
                : kind == "error" ? MessageKind::Error
                                  : MessageKind::Info;
  bool ok_cancel = text_arg(command.args(), "buttons") == "OkCancel";
  if (ok_cancel) {
    dialog.ok_label = "OK";
    dialog.cancel_label = "Cancel";
  }
  // The dialog blocks, so it is shown from the loop rather than inside the
  // bridge's message callback.
  auto shared = std::make_shared<PendingCommand>(std::move(command));
  app.run_on_main_thread([queue, shared, dialog, ok_cancel] {
    queue->submit([shared, dialog, ok_cancel] {
      DialogAnswer answer = shared->app().show_message(dialog);
      shared->resolve(ok_cancel && answer == DialogAnswer::Cancel ? "Cancel" : "Ok");
    });
  });
}

}  // namespace

Plugin single_instance_plugin(SecondInstanceCallback on_second_instance) {
  return Plugin{"single-instance", {}, {}, std::move(on_second_instance)};
}

Plugin url_opener_plugin() {
  return Plugin{"opener", kUrlOpenerScript, open_url_command, {}};
}

Plugin message_dialog_plugin() {
  auto queue = std::make_shared<DialogQueue>();
  return Plugin{"dialog",
                kMessageDialogScript,
                [queue](PendingCommand command, std::string_view operation, const AccessGrant&) {
                  message_command(queue, std::move(command), operation);
                },
                {}};
}

Plugin updater_plugin() {
  return Plugin{"updater", {}, {}, {}};
}

Plugin process_plugin() {
  return Plugin{"process", {}, {}, {}};
}

}  // namespace platform
