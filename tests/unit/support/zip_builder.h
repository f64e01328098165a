#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A ZIP archive in memory holding the entries (name, content) in order,
// stored under exactly the names given.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// A file of an archive made on Linux, with its permissions (0755 for a
// program); a mode with a file type in it (0120777, a link) keeps it.
struct ZipFileEntry {
  std::string name;
  std::string content;
  unsigned mode = 0644;
};

// A ZIP archive in memory holding regular files with their Unix permissions,
// the way a zip tool on Linux stores them.
std::string make_unix_zip(const std::vector<ZipFileEntry>& entries);

}  // namespace test_support
