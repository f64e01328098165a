/*
 * Chains a shell script, a desktop entry that runs it and a mimeapps.list naming that entry as
 * default, so that opening an address or folder adds a line to a text file.
 */
#include "gtk/support/url_recorder.h"

#include <fstream>

namespace test_support {

std::filesystem::path install_url_recorder(const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "data/applications");
  std::filesystem::create_directories(home / "config");
  const std::filesystem::path opened = home / "opened.txt";
  const std::filesystem::path recorder = home / "record.sh";
  std::ofstream(recorder) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  // The temporary stream above closes at the end of its statement, so the script is fully written
  // before it becomes executable.
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  std::ofstream(home / "data/applications/vq-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\n";
  std::ofstream(home / "config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=vq-recorder.desktop\n"
      << "x-scheme-handler/https=vq-recorder.desktop\ninode/directory=vq-recorder.desktop\n";
  // Nothing here creates this file; the script's first append does, so a reader may find it
  // absent.
  return opened;
}

}  // namespace test_support
