/*
 * Runs the GTK main loop, owns the windows and brings work from other threads onto the main
 * thread. A call made elsewhere is queued as a GLib source and waited for, while one made on the
 * main thread runs at once. The window list relies on this instead of a lock, so window_destroyed,
 * which reads it directly, has to be called on the main thread. Leaving goes through exit, which
 * stores a code and quits the loop; run then releases the single-instance lock and ends the
 * process.
 */
#include "src/platform/gtk/app.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <future>

#include "src/platform/fatal.h"
#include "src/platform/gtk/compat.h"
#include "src/platform/gtk/message_dialog.h"
#include "src/platform/gtk/web_window.h"
#include "src/platform/linux/program_folder.h"

namespace platform {
namespace {

constexpr unsigned kWorkerThreads = 4;

// Removing the source after one call makes each posted task run once.
gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

// GLib calls this when it destroys the source, whether or not the task ran, so the function object
// is freed in both cases.
void delete_task(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

// The constructing thread is recorded as the main thread, so the App has to be built on the thread
// that later calls run.
GtkApp::GtkApp(AppSpec spec, AppContext context, std::vector<std::string> args,
               std::unique_ptr<SingleInstance> single_instance)
    : App(std::move(context)),
      m_spec(std::move(spec)),
      m_args(std::move(args)),
      m_main_thread(std::this_thread::get_id()),
      m_single_instance(std::move(single_instance)),
      m_pool(kWorkerThreads) {}

GtkApp::~GtkApp() {
  cleanup_before_exit();
}

Result<std::shared_ptr<Window>> GtkApp::create_window(const WindowOptions& options) {
  Result<std::shared_ptr<Window>> made = fail(Error::Code::Internal, "the window was not created");
  run_on_main_and_wait([&] {
    // This nested call is already on the main thread, so it runs directly instead of waiting for
    // itself.
    if (get_window(options.label)) {
      made = fail(Error::Code::InvalidInput,
                  "a window with the label `" + options.label + "` already exists");
      return;
    }
    auto window = GtkWebWindow::create(*this, options);
    if (!window) {
      made = window.error();
      return;
    }
    m_windows.push_back(*window);
    made = std::shared_ptr<Window>(*window);
  });
  return made;
}

std::shared_ptr<Window> GtkApp::get_window(std::string_view label) {
  std::shared_ptr<Window> found;
  run_on_main_and_wait([&] {
    for (const auto& window : m_windows) {
      // The list can hold windows that are no longer alive. Skipping them lets a closed window's
      // label be used again.
      if (window->alive() && window->label() == label) found = window;
    }
  });
  return found;
}

DialogAnswer GtkApp::show_message(const MessageDialog& dialog) {
  DialogAnswer answer = DialogAnswer::Cancel;
  run_on_main_and_wait([&] {
    // Stays null when no live window has the requested label, and the dialog is then run without a
    // parent.
    GtkWindow* parent = nullptr;
    for (const auto& window : m_windows) {
      if (window->alive() && window->label() == dialog.parent_window) parent = window->gtk_window();
    }
    answer = run_message_dialog(dialog, parent);
  });
  return answer;
}

void GtkApp::bring_dialogs_forward() {
  run_on_main_and_wait(present_message_dialogs);
}

Result<void> GtkApp::open_url(std::string_view url) {
  Result<void> opened;
  // A string_view need not end in a zero byte, which the GLib call requires, hence the copy.
  std::string text(url);
  run_on_main_and_wait([&] {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
      opened = fail(Error::Code::Io, error ? error->message : "the address could not be opened");
      if (error) g_error_free(error);
    }
  });
  return opened;
}

void GtkApp::exit(int code) {
  // The first request wins: after exit(3), the exit(0) that follows the last window's closing
  // leaves the code at 3.
  if (!m_exit_requested.exchange(true)) m_exit_code = code;
  run_on_main_thread([] {
    // Before run there is no loop to quit; run_loop sees the flag instead and does not enter
    // gtk_main.
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

void GtkApp::restart() {
  // A successful execv runs no destructors, so the lock has to be released by hand first.
  cleanup_before_exit();
  std::vector<char*> argv;
  for (auto& arg : m_args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Buffered output would be lost when execv replaces the process image.
  std::fflush(nullptr);
  ::execv("/proc/self/exe", argv.data());
  // Reached only when execv fails. The lock has been given up by then, so the process ends instead
  // of going on.
  fatal_stop(std::string("the program could not start again: ") + std::strerror(errno));
}

void GtkApp::cleanup_before_exit() {
  std::lock_guard lock(m_single_instance_mutex);
  // The object is kept after the release so that resume_after_cleanup can take the lock back.
  if (m_single_instance) m_single_instance->release();
}

void GtkApp::resume_after_cleanup() {
  std::lock_guard lock(m_single_instance_mutex);
  if (!m_single_instance) return;
  // When another launch took the lock meanwhile, that one is the instance
  // now; this one goes on without answering later launches.
  if (auto taken = m_single_instance->take_back(); !taken)
    std::fprintf(stderr, "the single-instance lock could not be taken back: %s\n",
                 taken.error().message.c_str());
}

void GtkApp::spawn(std::function<void()> task) {
  m_pool.spawn(std::move(task));
}

void GtkApp::run_on_main_thread(std::function<void()> task) {
  // Default priority puts tasks level with ordinary events; the usual idle priority would leave
  // them behind redraws.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  delete_task);
}

Result<std::filesystem::path> GtkApp::resource_dir() const {
  auto folder = running_program_folder();
  if (!folder) return fail(Error::Code::NotFound, "the program's own path is unknown");
  return *folder;
}

void GtkApp::run() {
  int code = run_loop();
  cleanup_before_exit();
  std::fflush(nullptr);
  // This does not return to the caller, and a heap-allocated App is not destroyed by it, which is
  // why the clean-up above is called explicitly.
  std::exit(code);
}

int GtkApp::run_loop() {
  // Setup is queued so that it runs inside gtk_main, where an exit call made by it finds a loop to
  // quit.
  run_on_main_thread([this] {
    if (!m_spec.setup) return;
    if (auto done = m_spec.setup(*this); !done) {
      fatal_stop("Failed to setup app: " + done.error().message);
    }
  });
  if (!m_exit_requested) gtk_main();
  return m_exit_code;
}

void GtkApp::window_destroyed() {
  for (const auto& window : m_windows) {
    if (window->alive()) return;
  }
  exit(0);
}

void GtkApp::run_on_main_and_wait(const std::function<void()>& task) {
  // Queuing and waiting here would block the very loop that has to run the task.
  if (on_main_thread()) {
    task();
    return;
  }
  std::promise<void> done;
  // Capturing by reference works because this frame stays until the promise is set. The caller
  // must not hold a lock that the task or the main thread needs, or both would wait forever.
  run_on_main_thread([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace platform
