/*
 * Runs a program's AppSpec in memory, recording what it asks for and answering from the settings
 * in `script`. Spawned and main-thread work shares one queue, which moves only when run_tasks() is
 * called, so a test decides when deferred work happens. Page calls go through the real command
 * router with a responder that writes into a FakeAnswer. Some paths, such as run() and restart(),
 * end the whole process.
 */
#include "src/platform/fake/app.h"

#include <cstdlib>

#include "src/platform/bridge/command_router.h"
#include "src/platform/fatal.h"

namespace platform {
namespace {

class FakeResponder final : public Responder {
 public:
  explicit FakeResponder(std::shared_ptr<FakeAnswer> answer) : m_answer(std::move(answer)) {}
  void resolve(nlohmann::ordered_json value) override {
    // Counted without a guard, so a call answered twice shows up as 2 rather than hiding the
    // second answer.
    ++m_answer->answers;
    m_answer->resolved_text = value.dump();
    // Parsed back from the text, so `resolved` holds what the page would read, while
    // `resolved_text` keeps the member order.
    m_answer->resolved = nlohmann::json::parse(m_answer->resolved_text);
  }
  void reject(std::string message) override {
    ++m_answer->answers;
    m_answer->rejected = std::move(message);
  }

 private:
  std::shared_ptr<FakeAnswer> m_answer;
};

std::optional<Error> take(std::optional<Error>& slot) {
  auto error = std::move(slot);
  // Moving out of an optional leaves it engaged, so without the reset the one-time error would be
  // returned again.
  slot.reset();
  return error;
}

}  // namespace

// Makes the fake menu and tray objects, each creation first using up its scripted error. It keeps
// a plain reference to the app, so it must not be used after the app is gone.
class FakeTrayService final : public TrayService {
 public:
  explicit FakeTrayService(FakeApp& app) : m_app(app) {}

  Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemOptions& options) override {
    if (auto error = take(m_app.script.menu_item_error)) return *error;
    auto item = std::make_shared<FakeMenuItem>(options);
    // The app shares ownership, so fake_menu_item() can still find an item after its menu is
    // dropped.
    m_app.m_menu_items.push_back(item);
    return std::shared_ptr<MenuItem>(item);
  }
  Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items) override {
    if (auto error = take(m_app.script.menu_error)) return *error;
    return std::shared_ptr<Menu>(std::make_shared<FakeMenu>(std::move(items)));
  }
  Result<std::shared_ptr<Tray>> create_tray(App&, TrayOptions options) override {
    if (auto error = take(m_app.script.tray_error)) return *error;
    return std::shared_ptr<Tray>(std::make_shared<FakeTray>(std::move(options)));
  }

 private:
  FakeApp& m_app;
};

Result<void> FakeWindow::unminimize() {
  calls.push_back("unminimize");
  return {};
}
Result<void> FakeWindow::show() {
  calls.push_back("show");
  return {};
}
Result<void> FakeWindow::set_focus() {
  calls.push_back("set_focus");
  return {};
}

Result<void> FakeMenuItem::set_text(std::string_view text) {
  m_options.text = text;
  return {};
}

Result<void> FakeTray::set_tooltip(std::string_view text) {
  m_options.tooltip = text;
  return {};
}

FakeApp::FakeApp(AppSpec spec, AppContext context)
    : App(std::move(context), nullptr), m_spec(std::move(spec)) {
  // Installed in the body rather than passed to the base, because the service needs a reference to
  // this FakeApp.
  set_tray_service(std::make_unique<FakeTrayService>(*this));
}

Result<std::shared_ptr<Window>> FakeApp::create_window(const WindowOptions& options) {
  if (auto error = take(script.window_error)) return *error;
  // Recorded after the error check, so a failed creation leaves no entry.
  windows_made.push_back(options);
  auto window = std::make_shared<FakeWindow>(options);
  m_windows.push_back(window);
  return std::shared_ptr<Window>(window);
}

std::shared_ptr<Window> FakeApp::get_window(std::string_view label) {
  for (const auto& window : m_windows) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

DialogAnswer FakeApp::show_message(const MessageDialog& dialog) {
  dialogs_shown.push_back(dialog);
  // Runs before an answer is taken: the hook can still add one, and a dialog it opens itself takes
  // the first answer in the queue.
  if (script.while_dialog_open) script.while_dialog_open(dialog);
  if (script.dialog_answers.empty()) return DialogAnswer::Ok;
  DialogAnswer answer = script.dialog_answers.front();
  script.dialog_answers.pop_front();
  return answer;
}

Result<std::shared_ptr<PathWatch>> FakeApp::watch_path(const std::filesystem::path& path,
                                                       std::function<void()> on_change) {
  auto handle = std::make_shared<PathWatch>();
  // The stored handle is weak, so the caller's copy keeps the watch alive and letting go of it
  // ends the watch.
  m_watches.push_back({path, handle, std::move(on_change)});
  return handle;
}

void FakeApp::path_changed(const std::filesystem::path& path) {
  const auto watches = m_watches;  // a callback may watch again
  for (const auto& watch : watches) {
    // Expiry is checked just before each call, so a watch released by an earlier callback in this
    // round stays silent. Paths must be equal as written; nothing is normalized.
    if (watch.path == path && !watch.handle.expired()) watch.on_change();
  }
}

Result<void> FakeApp::open_url(std::string_view url) {
  // Recorded before the scripted error is looked at, so refused attempts are listed too.
  urls_opened.emplace_back(url);
  if (auto error = take(script.open_url_error)) return *error;
  return {};
}

void FakeApp::exit(int code) {
  // Only notes the code and returns; tasks already queued still run.
  exit_codes.push_back(code);
}

void FakeApp::restart() {
  cleanup_before_exit();
  std::exit(0);
}

void FakeApp::spawn(std::function<void()> task) {
  std::lock_guard lock(m_tasks_mutex);
  m_tasks.push_back(std::move(task));
}

void FakeApp::run_on_main_thread(std::function<void()> task) {
  spawn(std::move(task));
}

Result<std::filesystem::path> FakeApp::resource_dir() const {
  if (script.resource_dir) return *script.resource_dir;
  return fail(Error::Code::NotFound, "no resource folder");
}

void FakeApp::run() {
  if (auto done = run_setup(); !done) fatal_stop("Failed to setup app: " + done.error().message);
  run_tasks();
  // The first request wins: codes 3 and then 0 end the process with 3.
  std::exit(exit_codes.empty() ? 0 : exit_codes.front());
}

Result<void> FakeApp::run_setup() {
  if (!m_spec.setup) return {};
  return m_spec.setup(*this);
}

void FakeApp::run_tasks() {
  for (;;) {
    std::function<void()> task;
    {
      // The lock covers only taking the task out. A task may call spawn(), which locks the same
      // non-recursive mutex, and what it adds is run by this same loop.
      std::lock_guard lock(m_tasks_mutex);
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
  }
}

std::shared_ptr<FakeAnswer> FakeApp::invoke(std::string name, CommandArgs args, CallerInfo caller) {
  // Shared with the responder, so a command may answer after invoke() has returned. One that
  // queues its work leaves `answers` at 0 until run_tasks() is called.
  auto answer = std::make_shared<FakeAnswer>();
  auto reply = std::make_shared<Reply>(std::make_unique<FakeResponder>(answer));
  route_command(m_spec,
                PendingCommand(*this, std::move(name), std::move(args), std::move(caller), reply));
  return answer;
}

void FakeApp::second_instance(std::vector<std::string> args, std::string cwd) {
  for (const auto& plugin : m_spec.plugins) {
    // The arguments are passed without being moved, since several plugins may receive them.
    if (plugin.on_second_instance) plugin.on_second_instance(*this, args, cwd);
  }
}

void FakeApp::select_menu_item(std::string_view tray_id, std::string item_id) {
  FakeTray* tray = fake_tray(tray_id);
  if (tray && tray->options().on_menu_event) {
    tray->options().on_menu_event(*this, MenuEvent{std::move(item_id)});
  }
}

FakeWindow* FakeApp::fake_window(std::string_view label) const {
  for (const auto& window : m_windows) {
    if (window->label() == label) return window.get();
  }
  return nullptr;
}

FakeTray* FakeApp::fake_tray(std::string_view id) const {
  // The cast relies on the app's trays coming from FakeTrayService, which makes only FakeTray
  // objects; an unknown id stays null.
  return static_cast<FakeTray*>(tray_by_id(id).get());
}

FakeMenuItem* FakeApp::fake_menu_item(std::string_view id) const {
  for (const auto& item : m_menu_items) {
    if (item->id() == id) return item.get();
  }
  return nullptr;
}

Result<std::unique_ptr<App>> FakeBackend::build(AppSpec spec, AppContext context) {
  // Checked before `build_error`, so with both set the process ends instead of returning the
  // error.
  if (another_instance_running) std::exit(0);
  if (build_error) return *build_error;
  auto app = std::make_unique<FakeApp>(std::move(spec), std::move(context));
  // A borrowed pointer, valid only while the caller keeps the returned App.
  last_app = app.get();
  return std::unique_ptr<App>(std::move(app));
}

}  // namespace platform
