/*
 * Turns a request path into an ordered list of asset keys and answers with the first one the
 * provider holds. The path is trimmed and decoded once, before the keys are built, so each
 * candidate comes from the same text. The content type follows the key that matched, not the path
 * that was asked for.
 */
#include "src/platform/bridge/shell_scheme.h"

#include <array>
#include <utility>

namespace platform {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hex digits become that byte; anything else stays as written.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test needs two characters after the percent sign, so a cut-off "%4" at the end is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits so that they are not read again: "%2541" becomes "%41", not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string_view extension_of(std::string_view key) {
  auto slash = key.rfind('/');
  auto dot = key.rfind('.');
  // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot + 1);
}

std::string content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
  }};
  std::string_view ext = extension_of(key);
  for (const auto& [name, type] : kTypes) {
    // The comparison is case-sensitive, so "PNG" falls through to the general binary type.
    if (name == ext) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace

std::vector<std::string> scheme_lookup_keys(std::string_view request_path) {
  std::string_view raw = request_path;
  // Only one slash is dropped, and before decoding, so a trailing "%2F" still counts as part of
  // the path. "/docs/" leads to "/docs", "/docs.html", "/docs/index.html" and "/index.html"; "/"
  // alone becomes empty and asks for the index page.
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percent_decode(raw);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
}

SchemeResponse serve_scheme_path(const AssetProvider& assets, std::string_view request_path) {
  for (const auto& key : scheme_lookup_keys(request_path)) {
    if (auto body = assets.get(key)) return SchemeResponse{200, content_type_for(key), *body};
  }
  return SchemeResponse{500, "text/plain", {}};
}

}  // namespace platform
