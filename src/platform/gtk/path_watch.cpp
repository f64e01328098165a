// Watching a path for the App: a GIO file monitor, which also notices the
// path's folder being made later.
#include "src/platform/gtk/app.h"
#include "src/platform/gtk/compat.h"

namespace platform {
namespace {

class GtkPathWatch final : public PathWatch {
 public:
  GtkPathWatch(GtkApp& app, GFileMonitor* monitor, std::function<void()> on_change)
      : m_app(app), m_monitor(monitor), m_on_change(std::move(on_change)) {
    g_signal_connect(m_monitor, "changed", G_CALLBACK(on_event), this);
  }
  ~GtkPathWatch() override {
    // The monitor is GIO's and goes on the main thread.
    GFileMonitor* monitor = m_monitor;
    auto release = [monitor, this] {
      g_signal_handlers_disconnect_by_data(monitor, this);
      g_file_monitor_cancel(monitor);
      g_object_unref(monitor);
    };
    m_app.run_on_main_and_wait(release);
  }

 private:
  static void on_event(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self) {
    static_cast<GtkPathWatch*>(self)->m_on_change();
  }

  GtkApp& m_app;
  GFileMonitor* m_monitor;
  std::function<void()> m_on_change;
};

}  // namespace

Result<std::shared_ptr<PathWatch>> GtkApp::watch_path(const std::filesystem::path& path,
                                                      std::function<void()> on_change) {
  Result<std::shared_ptr<PathWatch>> made = fail(Error::Code::Internal, "no watch was made");
  // Made on the main thread, so that its events arrive there.
  run_on_main_and_wait([&] {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, &error);
    g_object_unref(file);
    if (!monitor) {
      made = fail(Error::Code::Io, error ? error->message : "the path cannot be watched");
      if (error) g_error_free(error);
      return;
    }
    made = std::shared_ptr<PathWatch>(
        std::make_shared<GtkPathWatch>(*this, monitor, std::move(on_change)));
  });
  return made;
}

}  // namespace platform
