#include "src/main/shell_host.h"

#include "config/product.h"

namespace velmo_quillanthorpe {

std::optional<std::filesystem::path> AppShellHost::resource_dir() const {
  auto folder = m_app.resource_dir();
  if (!folder) return std::nullopt;
  return *folder;
}

platform::DialogAnswer AppShellHost::show_message(const platform::MessageDialog& dialog) {
  platform::MessageDialog owned = dialog;
  owned.parent_window = m_parent_window;
  return m_app.show_message(owned);
}

platform::Result<void> AppShellHost::open_url(std::string_view url) {
  return m_app.open_url(url);
}

void show_error_box(ShellHost& host, std::string text) {
  platform::MessageDialog box;
  box.title = kProductName;
  box.text = std::move(text);
  box.kind = platform::MessageKind::Error;
  (void)host.show_message(box);
}

}  // namespace velmo_quillanthorpe
