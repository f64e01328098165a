#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/result.h"

namespace platform {

// The eight components of an absolute URL as the URL API names them, without
// their delimiters (protocol without ":", search without "?", hash without "#").
struct UrlComponents {
  std::string protocol;
  std::string username;
  std::string password;
  std::string hostname;
  std::string port;
  std::string pathname;
  std::string search;
  std::string hash;
};

// Splits a serialized absolute URL (as a browser reports location.href) into
// its components; none when the text is not of that form.
Result<UrlComponents> split_url(std::string_view url);

// A URL pattern in the constructor-string form of the URL Pattern standard,
// for the subset the shell uses: each component is literal text and "*" full
// wildcards ("\" escapes the next character), and a component the string
// leaves out matches anything. Named groups, regular-expression groups,
// "{...}" groups and modifiers are refused as unsupported; a relative pattern
// is refused, since there is no base URL.
//
// Written by hand: no installed library implements URL Pattern.
class UrlPattern {
 public:
  static Result<UrlPattern> parse(std::string_view constructor_string);

  // True when the absolute URL matches every component of the pattern.
  bool test(std::string_view url) const;
  bool test(const UrlComponents& url) const;

  const std::string& text() const { return m_text; }

 private:
  // One run of literal text or one full wildcard.
  struct Segment {
    enum class Kind { Literal, Wildcard };
    Kind kind;
    std::string text;
  };
  using Component = std::vector<Segment>;

  static Result<Component> compile(std::string_view pattern, bool lower_case);
  static bool matches(const Component& component, std::string_view value);

  std::string m_text;
  // protocol, username, password, hostname, port, pathname, search, hash
  std::array<Component, 8> m_components;
};

}  // namespace platform
