/*
 * Base64 and whole-file helpers for tests; the strings carry raw bytes, zeros included.
 */
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

std::string base64(std::string_view bytes);
std::string base64_decode(std::string_view text);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace test_support
