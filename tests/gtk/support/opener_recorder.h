#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A private desktop for this process: the default handler of web addresses
// and folders is a script that writes down each address it was asked to open.
// Sets XDG_DATA_HOME and XDG_CONFIG_HOME; the folder goes with the recorder.
class OpenerRecorder {
 public:
  explicit OpenerRecorder(const std::string& name);
  ~OpenerRecorder();
  OpenerRecorder(const OpenerRecorder&) = delete;
  OpenerRecorder& operator=(const OpenerRecorder&) = delete;

  const std::filesystem::path& home() const { return m_home; }
  // One line per address opened so far.
  std::string opened() const;

 private:
  std::filesystem::path m_home;
  std::filesystem::path m_opened;
};

}  // namespace test_support
