#include "src/platform/url/fragment.h"

namespace platform {

bool in_fragment_percent_encode_set(unsigned char byte) {
  return byte <= 0x1F || byte > 0x7E || byte == ' ' || byte == '"' || byte == '<' || byte == '>' ||
         byte == '`';
}

std::string parse_url_fragment(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\t' || byte == '\n' || byte == '\r') continue;
    if (in_fragment_percent_encode_set(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace platform
