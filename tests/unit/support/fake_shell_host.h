#pragma once

#include <string>
#include <vector>

#include "src/main/shell_host.h"

// Records the dialogs and opened addresses of the start-up steps and answers
// every dialog with `answer`.
class FakeShellHost final : public velmo_quillanthorpe::ShellHost {
 public:
  std::optional<std::filesystem::path> resources;
  platform::DialogAnswer answer = platform::DialogAnswer::Cancel;
  std::vector<platform::MessageDialog> dialogs;
  std::vector<std::string> opened;

  std::optional<std::filesystem::path> resource_dir() const override { return resources; }
  platform::DialogAnswer show_message(const platform::MessageDialog& dialog) override {
    dialogs.push_back(dialog);
    return answer;
  }
  platform::Result<void> open_url(std::string_view url) override {
    opened.emplace_back(url);
    return platform::fail(platform::Error::Code::Unsupported, "no browser");
  }
};
