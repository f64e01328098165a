#include "src/main/locator.h"

#include <nlohmann/json.hpp>

#include "src/platform/unicode_text.h"

namespace velmo_quillanthorpe {
namespace {

// Exactly one JSON string and nothing after it. The check for the opening quote
// comes first because the JSON reader would skip a leading byte-order mark.
std::optional<std::string> parse_json_string(std::string_view value) {
  if (value.empty() || value.front() != '"') return std::nullopt;
  const auto parsed = nlohmann::json::parse(value, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_string()) return std::nullopt;
  return parsed.get<std::string>();
}

std::optional<std::string> root_of_line(std::string_view line) {
  constexpr std::string_view kKey = "root";
  line = platform::trim_white_space(line);
  if (!line.starts_with(kKey)) return std::nullopt;
  line = platform::trim_white_space(line.substr(kKey.size()));
  if (!line.starts_with('=')) return std::nullopt;
  return parse_json_string(platform::trim_white_space(line.substr(1)));
}

}  // namespace

std::optional<std::string> parse_locator(std::string_view text) {
  if (!platform::is_valid_utf8(text)) return std::nullopt;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Trimming also drops the carriage return of a CR LF ending.
    if (auto root = root_of_line(text.substr(0, end))) return root;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace velmo_quillanthorpe
