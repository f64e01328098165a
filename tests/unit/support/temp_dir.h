#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace test_support {

// Removes `path` with everything in it, also while another process (WebKit's
// storage, a program on its way out) removes or adds files there: a walk that
// met an entry that vanished, or a folder that filled again, starts over on
// what is left. Gives whether the path is gone.
inline bool remove_tree(const std::filesystem::path& path) {
  for (int walk = 0; walk < 100; ++walk) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (!error) return true;
    if (error != std::errc::no_such_file_or_directory && error != std::errc::directory_not_empty)
      return false;
  }
  return false;
}

}  // namespace test_support

// A new folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "vq-test-") {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    // A name no other folder there has, in this namespace or another:
    // create_directory is false for one that exists. (mkdtemp would do, but
    // the Windows build has none.)
    do {
      m_path = base / (prefix + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    test_support::remove_tree(m_path);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};
