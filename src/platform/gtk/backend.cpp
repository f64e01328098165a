/*
 * Builds the App in a fixed order: single-instance lock, GTK, the App itself, trays, and last the
 * link to later launches. A relay shared with the lock's listener bridges the time between taking
 * the lock and having an App. Hand-overs that arrive early are stored in it; afterwards they are
 * posted to the main thread, where the plugin's callback runs.
 */
#include "src/platform/gtk/backend.h"

#include <cstdlib>

#include "src/platform/gtk/app.h"
#include "src/platform/gtk/compat.h"
#include "src/platform/gtk/painting.h"
#include "src/platform/linux/single_instance.h"

namespace platform {
namespace {

// Later launches can arrive before the App exists; they wait here and are
// delivered on the main thread once it does.
struct SecondInstanceRelay {
  std::mutex mutex;
  GtkApp* app = nullptr;
  SecondInstanceCallback callback;
  std::vector<HandOver> waiting;

  // Checking `app` and storing the hand-over happen under one lock, so attach cannot empty the
  // list in between and leave an entry behind. The callback itself runs later, without the mutex.
  void deliver(HandOver hand_over) {
    std::lock_guard lock(mutex);
    if (!app) {
      waiting.push_back(std::move(hand_over));
      return;
    }
    GtkApp* target = app;
    // The task carries plain pointers to the relay and the App, so both have to outlive it.
    app->run_on_main_thread([this, target, hand_over = std::move(hand_over)] {
      callback(*target, hand_over.args, hand_over.cwd);
    });
  }

  void attach(GtkApp& to) {
    std::vector<HandOver> early;
    {
      std::lock_guard lock(mutex);
      app = &to;
      early.swap(waiting);
    }
    // Delivered after the lock is released, because deliver takes the same non-recursive mutex.
    for (auto& hand_over : early) deliver(std::move(hand_over));
  }
};

class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(GtkBackendOptions options) : m_options(std::move(options)) {}

  Result<std::unique_ptr<App>> build(AppSpec spec, AppContext context) override {
    std::unique_ptr<SingleInstance> single_instance;
    std::shared_ptr<SecondInstanceRelay> relay;
    for (const auto& plugin : spec.plugins) {
      if (!plugin.on_second_instance) continue;
      relay = std::make_shared<SecondInstanceRelay>();
      relay->callback = plugin.on_second_instance;
      // The callback is set before this call because hand-overs can arrive as soon as the lock is
      // held. Doing it ahead of GTK also lets a later launch end without opening the display.
      auto held = hold_single_instance(context.identifier, relay);
      if (!held) return held.error();
      single_instance = std::move(*held);
    }

    choose_webkit_painting();
    if (!gtk_init_check(nullptr, nullptr)) {
      return fail(Error::Code::Unsupported, "GTK could not open the display");
    }
    // `spec` and `context` are moved from here on, so the plugins and the identifier have to be
    // read earlier.
    auto app = std::make_unique<GtkApp>(std::move(spec), std::move(context), m_options.args,
                                        std::move(single_instance));
    if (m_options.make_trays) app->set_trays(m_options.make_trays());
    // Attaching comes last so that the callback meets an App that already has its trays.
    if (relay) relay->attach(*app);
    return std::unique_ptr<App>(std::move(app));
  }

 private:
  // The first launch keeps the lock; a later one hands over and ends here.
  Result<std::unique_ptr<SingleInstance>> hold_single_instance(
      const std::string& identifier, const std::shared_ptr<SecondInstanceRelay>& relay) {
    // A folder given in the options wins; the per-user one is looked up only when that is empty.
    std::filesystem::path folder = m_options.single_instance_folder;
    if (folder.empty()) {
      auto found = single_instance_folder(identifier);
      if (!found) return found.error();
      folder = *found;
    }
    // The listener holds a share of the relay, which keeps it alive after build has returned.
    SingleInstance::Listener listener = [relay](HandOver hand_over) {
      relay->deliver(std::move(hand_over));
    };
    // The launcher took the lock before the GUI libraries were loaded.
    if (auto passed = SingleInstance::take_passed(folder, identifier)) {
      return SingleInstance::serve(std::move(*passed), std::move(listener));
    }
    auto acquired = SingleInstance::acquire(folder, identifier, this_launch(m_options.args),
                                            std::move(listener));
    if (!acquired) return acquired.error();
    if (std::holds_alternative<SingleInstance::HandedOver>(*acquired)) std::exit(0);
    return std::move(std::get<SingleInstance::Primary>(*acquired).instance);
  }

  GtkBackendOptions m_options;
};

}  // namespace

std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options) {
  return std::make_unique<GtkBackend>(std::move(options));
}

}  // namespace platform
