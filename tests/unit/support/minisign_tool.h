#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

std::string base64(std::string_view bytes);
std::string base64_decode(std::string_view text);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace test_support
