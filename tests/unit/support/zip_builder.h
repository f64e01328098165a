#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A ZIP archive in memory holding the entries (name, content) in order,
// stored under exactly the names given.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace test_support
