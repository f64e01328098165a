#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/unit/support/bytes.h"

namespace test_support {

// A throwaway key pair made by the real minisign tool.
struct MinisignKeys {
  std::filesystem::path secret_key;
  // The base64 text of the whole public-key file, as the updater settings
  // hold it.
  std::string public_key_base64;
};

enum class MinisignMode { Prehashed, Legacy };

MinisignKeys minisign_generate(const std::filesystem::path& folder, const std::string& name);

// The base64 text of the signature file minisign writes for `file`.
std::string minisign_sign(const MinisignKeys& keys, const std::filesystem::path& file,
                          MinisignMode mode, const std::string& trusted_comment = "release");

}  // namespace test_support
