#include "src/main/no_display.h"

#include "config/engine_port.h"
#include "config/product.h"
#include "src/main/app_url.h"
#include "src/main/data_root.h"
#include "src/main/engine/supervisor.h"
#include "src/main/shell_host.h"

namespace velmo_quillanthorpe {
namespace {

// The dialogs become lines on the terminal; every question is answered "no".
class TerminalHost final : public ShellHost {
 public:
  TerminalHost(const platform::System& system, std::ostream& err) : m_system(system), m_err(err) {}

  std::optional<std::filesystem::path> resource_dir() const override {
    return m_system.program_folder();
  }
  platform::DialogAnswer show_message(const platform::MessageDialog& dialog) override {
    m_err << dialog.title << ": " << dialog.text << "\n";
    return platform::DialogAnswer::Cancel;
  }
  platform::Result<void> open_url(std::string_view) override {
    return platform::fail(platform::Error::Code::Unsupported, "no display");
  }

 private:
  const platform::System& m_system;
  std::ostream& m_err;
};

}  // namespace

int run_without_display(platform::System& system, std::ostream& out, std::ostream& err) {
  const ResolvedRoot root = resolve_data_root(system);
  TerminalHost host(system, err);
  if (supervise_engine(host, system, root, ENGINE_PORT) == EngineOutcome::EndProgram) return 1;
  std::string url = engine_page_url();
  switch (system.loopback_listener_owner(ENGINE_PORT)) {
    case platform::ListenerOwner::ThisUser:
      // The address carries the local token, as a notebook server prints its
      // own: it goes to the user's terminal only, and only for an engine of
      // this user's.
      url = app_url(root.root);
      break;
    case platform::ListenerOwner::OtherUser:
      // Its page would read what the user's browser keeps for the engine's origin.
      show_error_box(host, foreign_listener_text(ENGINE_PORT, ForeignListenerFound::AtStart));
      return 1;
    case platform::ListenerOwner::Unknown:
      break;
  }
  out << kProductName << " found no display; open " << url << " in a browser." << std::endl;
  return 0;
}

}  // namespace velmo_quillanthorpe
