#include "gtk/support/opener_recorder.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test_support {

OpenerRecorder::OpenerRecorder(const std::string& name)
    : m_home(std::filesystem::temp_directory_path() /
             ("vq-" + name + "-" + std::to_string(getpid()))) {
  std::filesystem::create_directories(m_home / "data/applications");
  std::filesystem::create_directories(m_home / "config");
  m_opened = m_home / "opened.txt";
  std::filesystem::path recorder = m_home / "record.sh";
  std::ofstream(recorder) << "#!/bin/sh\necho \"$1\" >> '" << m_opened.string() << "'\n";
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  std::ofstream(m_home / "data/applications/vq-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string()
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;inode/directory;\n";
  std::ofstream(m_home / "config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=vq-recorder.desktop\n"
      << "x-scheme-handler/https=vq-recorder.desktop\ninode/directory=vq-recorder.desktop\n";
  setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
}

OpenerRecorder::~OpenerRecorder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_home, ignored);
}

std::string OpenerRecorder::opened() const {
  std::ifstream file(m_opened);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace test_support
