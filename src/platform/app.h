#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/asset_provider.h"
#include "src/platform/dialog.h"
#include "src/platform/image.h"
#include "src/platform/pending_command.h"
#include "src/platform/result.h"
#include "src/platform/state.h"
#include "src/platform/tray.h"
#include "src/platform/window.h"

namespace platform {

// What the application is built from: the program's build-time settings.
struct AppContext {
  std::string product_name;
  std::string version;
  // Reverse-domain application identifier; names the single-instance lock.
  std::string identifier;
  // Settings of the plugins by plugin name (the updater's under "updater").
  std::map<std::string, nlohmann::json> plugin_config;
  std::optional<RgbaImage> default_window_icon;
  // Served under SHELL_SCHEME.
  std::shared_ptr<AssetProvider> assets;
};

// The user's own folders that a page may ask for by kind.
enum class UserFolder {
  Audio,
  Cache,
  Config,
  Data,
  LocalData,
  Desktop,
  Document,
  Download,
  Executable,
  Font,
  Home,
  Picture,
  Public,
  Runtime,
  Template,
  Video,
};

// A watch on a path (App::watch_path); the watch ends with its last holder.
class PathWatch {
 public:
  virtual ~PathWatch() = default;
};

// The running application: the handle every hook, handler and command gets.
// All methods may be called from any thread unless noted; back ends carry
// window, tray and dialog work out on the main thread.
class App {
 public:
  explicit App(AppContext context, std::unique_ptr<TrayService> trays = nullptr);
  virtual ~App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppContext& context() const { return m_context; }

  // Managed state: one value per type, never replaced.
  template <typename T>
  bool manage(T value) {
    return m_state.manage(std::move(value));
  }
  template <typename T>
  T* try_state() const {
    return m_state.try_get<T>();
  }
  // A missing value is a fatal stop naming the type.
  template <typename T>
  T& state() const {
    return m_state.get<T>();
  }

  // Windows.
  virtual Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) = 0;
  virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;
  // The open windows in the order they were made.
  virtual std::vector<std::shared_ptr<Window>> windows();

  // The screens and the pointer on them; empty where the platform cannot tell.
  virtual std::vector<Monitor> monitors() const;
  virtual std::optional<Monitor> primary_monitor() const;
  virtual std::optional<PhysicalPosition> cursor_position() const;

  // Tray and menus (main thread). Every tray made is kept under its id.
  Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemOptions& options);
  Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items);
  Result<std::shared_ptr<Tray>> create_tray(TrayOptions options);
  std::shared_ptr<Tray> tray_by_id(std::string_view id) const;
  // Forgets the tray of that id, which goes when its last holder lets it go;
  // false when there was none.
  bool remove_tray(std::string_view id);

  // A blocking message dialog; returns the user's answer. The dialog runs on
  // the main thread (its loop goes on meanwhile); from another thread the
  // caller waits for it there.
  virtual DialogAnswer show_message(const MessageDialog& dialog) = 0;
  // Raises the message dialogs that are open, so that the user sees them.
  virtual void bring_dialogs_forward() {}

  // Calls `on_change` on the main thread whenever an entry is made, removed or
  // replaced at `path`, whose folder may not exist yet. The watch ends when
  // its handle goes. Fails where the platform cannot watch.
  virtual Result<std::shared_ptr<PathWatch>> watch_path(const std::filesystem::path& path,
                                                        std::function<void()> on_change);

  // Opens an address with the desktop's default handler.
  virtual Result<void> open_url(std::string_view url) = 0;
  // Shows the file or folder selected in the desktop's file manager.
  virtual Result<void> reveal_in_folder(const std::filesystem::path& path);

  // Reads an encoded image (PNG, JPEG, ICO and what else the platform reads).
  virtual Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) const;
  // One of the user's folders; nullopt when the platform has none of the kind.
  virtual std::optional<std::filesystem::path> user_folder(UserFolder kind) const;
  // How the program was installed ("appimage", ...), when that is known.
  virtual std::optional<std::string> bundle_type() const;

  // Asks the event loop to end; the process then exits with `code`.
  virtual void exit(int code) = 0;
  // Starts the program again with the same arguments and ends this process.
  [[noreturn]] virtual void restart() = 0;
  // What must happen before the process ends outside the event loop (the
  // single-instance lock is released, for one).
  virtual void cleanup_before_exit() = 0;
  // Undoes cleanup_before_exit when the process goes on after all (the new
  // program of an update could not start): takes the single-instance lock
  // back. Nothing to do when nothing was given up.
  virtual void resume_after_cleanup() {}

  // The async run time: `task` runs on a worker thread of a shared pool.
  virtual void spawn(std::function<void()> task) = 0;
  // Queues `task` to the main thread's event loop. Tasks run in the order
  // they were queued, also against the later launches handed over, which
  // arrive the same way.
  virtual void run_on_main_thread(std::function<void()> task) = 0;

  // The folder of the installed program's resources.
  virtual Result<std::filesystem::path> resource_dir() const = 0;

  // Hands the calling (main) thread to the event loop until an exit request.
  [[noreturn]] virtual void run() = 0;

 protected:
  void set_tray_service(std::unique_ptr<TrayService> trays) { m_tray_service = std::move(trays); }

 private:
  AppContext m_context;
  StateManager m_state;
  std::unique_ptr<TrayService> m_tray_service;
  mutable std::mutex m_trays_mutex;
  std::vector<std::shared_ptr<Tray>> m_trays;
};

// What an access check saw: which command, asked by which frame.
struct AccessRequest {
  std::string command;
  CallerInfo caller;
};

// A passed check: the scope that applies (for a plugin command, its plugin's
// scope). Each list holds JSON values whose meaning is the plugin's.
struct AccessGrant {
  nlohmann::json scope_allow = nlohmann::json::array();
  nlohmann::json scope_deny = nlohmann::json::array();
};

// Runs before any handler; an error refuses the call with the error's text.
using AccessCheck = std::function<Result<AccessGrant>(const AccessRequest&)>;
// The program's command dispatcher. False: not handled (the bridge then
// rejects the call with "Command <name> not found").
using InvokeHandler = std::function<bool(PendingCommand)>;
// Runs once on the main thread when the event loop is ready. An error is a
// fatal stop "Failed to setup app: <text>".
using SetupHook = std::function<Result<void>(App&)>;
// Runs on the first instance's main thread when another launch hands over.
using SecondInstanceCallback =
    std::function<void(App&, std::vector<std::string> args, std::string cwd)>;
// A plugin's command ("plugin:<plugin>|<operation>"), after the access check.
using PluginCommandHandler =
    std::function<void(PendingCommand, std::string_view operation, const AccessGrant&)>;

// The page-side key of a plugin operation: "plugin:<plugin>|<operation>".
std::string plugin_command_key(std::string_view plugin, std::string_view operation);

struct Plugin {
  std::string name;
  // Put into every page at document start, before the page's own scripts.
  std::string page_script;
  PluginCommandHandler on_command;
  // Set only by the single-instance plugin.
  SecondInstanceCallback on_second_instance;
};

// Everything the builder (bridge/builder.h) collected, handed to a back end.
struct AppSpec {
  std::string invoke_key;
  std::vector<Plugin> plugins;
  AccessCheck access_check;
  InvokeHandler invoke_handler;
  SetupHook setup;
};

// A platform's way of making the application.
class Backend {
 public:
  virtual ~Backend() = default;
  // A launch that finds another instance running hands over its arguments and
  // folder and ends the process with code 0 inside this call.
  virtual Result<std::unique_ptr<App>> build(AppSpec spec, AppContext context) = 0;
};

}  // namespace platform
